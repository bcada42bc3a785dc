#pragma once
// A recording of what a painter drew, kept in memory as the painter's own commands and the state
// changes between them, and played onto another painter under that painter's transform. It stands
// in for Qt's picture format, which writes every command out and checksums the whole recording
// when it ends and again before it is measured or played: a part figure of thousands of lines cost
// that twice over. Platform-private; includes Qt.

#include <QPaintDevice>
#include <QPolygonF>
#include <QRect>

#include <memory>
#include <optional>

class QPainter;
class RecordingEngine;

class Recording : public QPaintDevice {
public:
    Recording();
    ~Recording() override;
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    QPaintEngine* paintEngine() const override;
    // The device pixels of all that was drawn but text, pens widened by half their width and each
    // cut to its clip; empty when nothing was.
    QRect BoundingRect() const;
    // Plays every command onto the painter, each transform after the painter's own and each clip
    // within the painter's; the painter's state is as it was afterwards.
    void Play(QPainter& painter) const;
    // The region of a polygon (as raster::PolyPolygonRegion finds it, shifted into `area`) filled
    // by the painter, which draws on this recording with its pen and brush set: kept as the polygon,
    // the bounds grown by the region's. A replay scans only the rows that can reach what it paints,
    // and a recording that keeps bounds only scans none but those near the region's sides.
    void FillPolygonRegion(QPainter& painter, const QPolygonF& polygon, Qt::FillRule rule,
                           const std::optional<QRect>& limit, QPoint shift, const QRect& area);
    // From here on only the bounds grow: what was kept is let go, and nothing more is.
    void KeepBoundsOnly();
    bool KeepsBoundsOnly() const;
    // Off, a replay strokes every line, also those that cannot touch the image it paints (the
    // reference for the tests).
    static void PassOverUnseenLines(bool on);
    // Off, round-capped pens magnified to thousands of pixels are stroked by Qt, which flattens their
    // caps at that size (the reference for the tests).
    static void FillMagnifiedRoundPens(bool on);
    // Off, a replay fills every row of a polygon's region (the reference for the tests).
    static void ScanOnlyShownRows(bool on);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class RecordingEngine; // a replay into another recording hands it its region fills
    std::unique_ptr<RecordingEngine> engine_;
};
