// Round-capped pens that a transform magnifies thousands of times: their strokes filled row by row
// against Qt's own stroking of the same lines, and a recording's replay taking that way.

#include "platform/gdi/MagnifiedRoundStroke.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The strokes are thousands of pixels wide, so an image this small sees only a piece of one edge.
constexpr int kSide = 64;

QImage Blank() {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Whether a device point lies within the stroke: within half the width of the line in the plane.
bool Covers(const QTransform& toDevice, const QLineF& line, double radius, QPointF device) {
    // Measured in the plane, where the pen is a true circle; on the device a stretching or
    // shearing transform turns it into an ellipse.
    const QPointF p = toDevice.inverted().map(device);
    const QPointF d = line.p2() - line.p1();
    const double squared = QPointF::dotProduct(d, d);
    // Clamping keeps the nearest point on the segment, which gives the round caps. For a line from
    // (0, 0) to (2, 0) and a point (3, 1), 6 / 4 = 1.5 becomes 1, so the distance is taken from
    // (2, 0). A line of no length uses t = 0 and avoids dividing by zero.
    const double t =
        squared > 0.0 ? std::clamp(QPointF::dotProduct(p - line.p1(), d) / squared, 0.0, 1.0) : 0.0;
    const QPointF nearest = line.p1() + t * d;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y()) <= radius;
}

TEST(MagnifiedStroke, FillsThePixelsQtStrokesButWhereItsCapsStrayFromTheCircle) {
    struct Case {
        std::string name;
        QTransform transform;
        double penWidth;
        QLineF line;
    };
    // Each transform is chosen to bring an edge into the image. In the first, device (32, 32) is
    // the plane's origin, exactly 1.0 from the line's end at (-0.8, -0.6), which is the radius of
    // a pen 2.0 wide; the cap's edge therefore crosses the middle.
    const Case cases[] = {
        {"magnified evenly, a cap's edge across the image", QTransform(3000, 0, 0, 3000, 32, 32), 2.0,
         QLineF(-1.8, -1.6, -0.8, -0.6)},
        {"magnified evenly, a side's edge", QTransform(3000, 0, 0, 3000, -1000, -2968), 2.0,
         QLineF(0.0, 0.0, 2.0, 0.001)},
        {"turned and magnified", QTransform(2400, 1800, -1800, 2400, -2218, 32), 1.5,
         QLineF(-2.4, 1.8, 0.0, 0.0)},
        {"stretched one way, squeezed the other", QTransform(32230.8, -202.098, 0.0, -2.29068e-05, 0, 19.67),
         2.0, QLineF(0.0, -700000.0, 0.0, -710000.0)},
        {"sheared and stretched across the image", QTransform(0.5, 9000, 2, 0, 20.3, 0), 1.0,
         QLineF(0.0, 0.0, 0.007, 0.0)},
    };
    for (const Case& c : cases) {
        QImage byQt = Blank(), byRows = Blank();
        QPen pen(QColor(200, 0, 0), c.penWidth, Qt::SolidLine, Qt::RoundCap);
        {
            // The painter gets its own block so that it has finished before the pixels are read.
            QPainter painter(&byQt);
            painter.setTransform(c.transform);
            painter.setPen(pen);
            painter.drawLine(c.line);
        }
        {
            QPainter painter(&byRows);
            painter.setTransform(c.transform);
            painter.setPen(pen);
            // For judges the painter's current state, so transform and pen must be set before it.
            const auto stroke = MagnifiedRoundStroke::For(painter);
            ASSERT_TRUE(stroke.has_value()) << c.name;
            stroke->Fill(painter, c.line);
        }
        // Qt's caps are cubic curves, off the circle by up to three ten-thousandths of its radius.
        const double radius = c.penWidth / 2;
        // The two hypots are how far a unit circle reaches across and down on the device, so this
        // is the stroke's larger half-extent in pixels.
        const double largest = radius * std::max(std::hypot(c.transform.m11(), c.transform.m21()),
                                                 std::hypot(c.transform.m12(), c.transform.m22()));
        // For the first case that is 3e-4 * 3000 + 0.05 = 0.95 pixel.
        const double stray = 3e-4 * largest + 0.05;
        int ink = 0, blank = 0, differing = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const bool filled = byRows.pixel(x, y) != QColor(Qt::white).rgb();
                ink += filled;
                blank += !filled;
                if (byRows.pixel(x, y) == byQt.pixel(x, y)) {
                    continue;
                }
                ++differing;
                // Coverage is tested at the pixel's centre, hence the halves.
                const QPointF centre(x + 0.5, y + 0.5);
                bool nearEdge = false;
                // If moving the centre by the stray in one of four directions changes whether it
                // is covered, an edge runs close by and the difference is allowed.
                for (const QPointF shift :
                     {QPointF(stray, 0), QPointF(-stray, 0), QPointF(0, stray), QPointF(0, -stray)}) {
                    nearEdge |= Covers(c.transform, c.line, radius, centre + shift) !=
                                Covers(c.transform, c.line, radius, centre);
                }
                EXPECT_TRUE(nearEdge) << c.name << ": pixel " << x << ", " << y;
            }
        }
        // Ink and blank must both occur; otherwise no edge crosses the image and agreement would
        // prove little.
        EXPECT_GT(ink, 0) << c.name;
        EXPECT_GT(blank, 0) << c.name;
        // This also caps the number of allowed differences: with 2000 inked pixels, at most 208
        // may differ.
        EXPECT_LE(differing, ink / 10 + 8) << c.name;
    }
}

TEST(MagnifiedStroke, ALineOfNoLengthFillsNothingAsQtStrokesNothing) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setTransform(QTransform(5000, 0, 0, 5000, 0, 0));
    painter.setPen(QPen(Qt::red, 1.0, Qt::SolidLine, Qt::RoundCap));
    const auto stroke = MagnifiedRoundStroke::For(painter);
    ASSERT_TRUE(stroke.has_value());
    EXPECT_TRUE(stroke->Spans(QLineF(0.008, 0.004, 0.008, 0.004)).empty());
    // The line is 0.0001 * 5000 = half a pixel long on the device, so being tiny is not enough to
    // yield nothing; only zero length is.
    EXPECT_FALSE(stroke->Spans(QLineF(0.008, 0.004, 0.008, 0.0041)).empty());
}

TEST(MagnifiedStroke, StandsInOnlyForAliasedSolidRoundPensOnImagesMagnifiedPastItsWidth) {
    QImage image = Blank();
    const QTransform magnified(4000, 0, 0, 4000, 0, 0);
    struct Case {
        const char* name;
        QTransform transform;
        QPen pen;
        bool antialiased;
        bool expected;
    };
    // The later cases each break one condition of the first. A pen 1000 pixels wide on the device
    // is refused and one of 4000 accepted; the exact limit between them is not tested.
    const Case cases[] = {
        {"round and magnified", magnified, QPen(Qt::red, 1.0, Qt::SolidLine, Qt::RoundCap), false, true},
        {"below the width", QTransform(1000, 0, 0, 1000, 0, 0),
         QPen(Qt::red, 1.0, Qt::SolidLine, Qt::RoundCap), false, false},
        {"square caps", magnified, QPen(Qt::red, 1.0, Qt::SolidLine, Qt::SquareCap), false, false},
        {"dashed", magnified, QPen(Qt::red, 1.0, Qt::DashLine, Qt::RoundCap), false, false},
        {"cosmetic", magnified,
         [] {
             // A cosmetic pen's width is already in device pixels, so however wide it is, the
             // transform doesn't magnify it.
             QPen p(Qt::red, 3000.0, Qt::SolidLine, Qt::RoundCap);
             p.setCosmetic(true);
             return p;
         }(),
         false, false},
        {"antialiased", magnified, QPen(Qt::red, 1.0, Qt::SolidLine, Qt::RoundCap), true, false},
        {"squeezed to nothing", QTransform(4000, 0, 0, 0, 0, 0),
         QPen(Qt::red, 1.0, Qt::SolidLine, Qt::RoundCap), false, false},
    };
    for (const Case& c : cases) {
        // A new painter for each case keeps the pen, transform and hints of one from reaching the
        // next.
        QPainter painter(&image);
        painter.setTransform(c.transform);
        painter.setPen(c.pen);
        painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
        EXPECT_EQ(MagnifiedRoundStroke::For(painter).has_value(), c.expected) << c.name;
    }
}

} // namespace
