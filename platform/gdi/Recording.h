#pragma once
// A recording of what a painter drew, kept in memory as the painter's own commands and the state
// changes between them, and played onto another painter under that painter's transform. It stands
// in for Qt's picture format, which writes every command out and checksums the whole recording
// when it ends and again before it is measured or played: a part figure of thousands of lines cost
// that twice over. Platform-private; includes Qt.

#include <QPaintDevice>
#include <QRect>

#include <memory>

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
    // From here on only the bounds grow: what was kept is let go, and nothing more is.
    void KeepBoundsOnly();
    bool KeepsBoundsOnly() const;
    // Off, a replay strokes every line, also those that cannot touch the image it paints (the
    // reference for the tests).
    static void PassOverUnseenLines(bool on);
    // Off, round-capped pens magnified to thousands of pixels are stroked by Qt, which flattens their
    // caps at that size (the reference for the tests).
    static void FillMagnifiedRoundPens(bool on);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<RecordingEngine> engine_;
};
