#pragma once
// A round-capped line of a pen that the painter's transform makes thousands of pixels wide, filled
// at the pixel centres its stroke covers, as an aliased raster fill picks them. Qt flattens such a
// pen's caps at their full size, thousands of points for each line whatever shows of it; here each
// row of the image within the stroke costs two intersections. Platform-private; includes Qt.

#include <QLineF>
#include <QRect>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;

class MagnifiedRoundStroke {
public:
    // The stroke for the painter's state, when it is one this stands in for: an image device, an
    // invertible affine transform, no antialiasing, and a solid round-capped pen wider after the
    // transform than the smallest width worth it.
    static std::optional<MagnifiedRoundStroke> For(const QPainter& painter);

    // Fills the line's stroke with the pen's brush, within the painter's clip and composition.
    void Fill(QPainter& painter, const QLineF& line) const;

    // The device pixels whose centres the line's stroke covers, as runs of rows; rows with the same
    // run are one rectangle.
    std::vector<QRect> Spans(const QLineF& line) const;

    // The smallest pen width after the transform, in pixels, stroked this way.
    static constexpr double kSmallestWidth = 2048.0;

private:
    MagnifiedRoundStroke() = default;

    QTransform toDevice_, toLogical_;
    double radius_ = 0.0;
    int width_ = 0, height_ = 0;
};
