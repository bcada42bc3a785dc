// A polygon's region found a part at a time: its rows scanned alone, its bounds from the rows near
// its sides, and a recording that keeps the polygon and scans, when played, only the rows that can
// show, with the pixels of the recording that fills every row.

#include "platform/gdi/Raster.h"
#include "platform/gdi/Recording.h"
#include "platform/gdiplus/GdiPlus.h"
#include "support/MemorySurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

QPolygonF Circle(double cx, double cy, double r, int corners, bool wholePixels) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const double a = 2.0 * M_PI * i / corners;
        QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
        if (wholePixels) {
            p = QPointF(std::trunc(p.x()), std::trunc(p.y()));
        }
        polygon << p;
    }
    return polygon;
}

struct Shape {
    std::string name;
    QPolygonF polygon;
    std::optional<QRect> limit;
};

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes = {
        {"large circle", Circle(500.5, -300.25, 90000.0, 20000, true), std::nullopt},
        {"large circle cut by a limit", Circle(0, 0, 60000.0, 9000, true),
         QRect(-70000, -20000, 140000, 50000)},
        {"circle beyond the device limit", Circle(100000, 0, 80000.0, 12000, false), std::nullopt},
        {"coarse circle", Circle(10, 20, 20000.0, 7, false), std::nullopt},
        {"small circle", Circle(3, 4, 40.0, 100, true), std::nullopt},
        {"tall sliver between centres", QPolygonF({{10.6, 0}, {10.9, 0}, {10.9, 5000}, {10.6, 5000}}),
         std::nullopt},
        {"tall sliver over a centre", QPolygonF({{10.2, 0}, {10.6, 0}, {10.6, 5000}, {10.2, 5000}}),
         std::nullopt},
        {"whole-pixel rectangle", QPolygonF({{-5, -4000}, {300, -4000}, {300, 9000}, {-5, 9000}}),
         QRect(0, 0, 100, 100)},
        {"star", QPolygonF({{0, -3000}, {700, 2500}, {-2800, -900}, {2800, -900}, {-700, 2500}}),
         std::nullopt},
        {"far off the limit", Circle(0, 0, 1000.0, 300, true), QRect(5000, 5000, 10, 10)},
    };
    // A spike far to the left between two rows of centres: the leftmost span lies rows away from
    // the leftmost corner, and so does the rightmost, left of a spike to the right.
    QPolygonF spiked = Circle(0.0, 0.0, 3000.0, 4000, false);
    spiked.insert(3000, QPointF(0.0, -3000.1));
    spiked.insert(3000, QPointF(-6000.0, -3000.2));
    spiked.insert(3000, QPointF(0.0, -3000.3));
    spiked.insert(1000, QPointF(0.0, 3000.1));
    spiked.insert(1000, QPointF(9000.0, 3000.2));
    spiked.insert(1000, QPointF(0.0, 3000.3));
    shapes.push_back({"spiked between centres", spiked, std::nullopt});
    // Jagged outlines whose leftmost and rightmost spans lie in rows away from their corners.
    std::mt19937 random(2612);
    for (int k = 0; k < 6; ++k) {
        QPolygonF polygon;
        for (int i = 0; i < 400; ++i) {
            const double a = 2.0 * M_PI * i / 400;
            const double r = 3000.0 + std::uniform_real_distribution<double>(-900.0, 900.0)(random);
            polygon << QPointF(r * std::cos(a) * (k % 2 ? 0.3 : 1.0), r * std::sin(a) * 2.0);
        }
        shapes.push_back({"jagged " + std::to_string(k), polygon,
                          k >= 4 ? std::optional<QRect>(QRect(-2000, -5000, 3500, 9000)) : std::nullopt});
    }
    return shapes;
}

std::string Text(const QRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(RegionScan, TheBoundsFromTheRowsNearTheSidesAreThoseOfTheWholeRegion) {
    for (const Shape& shape : Shapes()) {
        for (const Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            const QRect* limit = shape.limit ? &*shape.limit : nullptr;
            const QRect whole = raster::PolyPolygonRegion(&shape.polygon, 1, rule, limit).boundingRect();
            const QRect bounds = raster::PolyPolygonBounds(&shape.polygon, 1, rule, limit);
            EXPECT_EQ(Text(bounds), Text(whole)) << shape.name << (rule == Qt::WindingFill ? " winding" : "");
        }
    }
}

TEST(RegionScan, RowsScannedAloneAreThoseOfTheWholeRegion) {
    for (const Shape& shape : Shapes()) {
        const QRect* limit = shape.limit ? &*shape.limit : nullptr;
        const QRegion whole = raster::PolyPolygonRegion(&shape.polygon, 1, Qt::OddEvenFill, limit);
        const QRect box = whole.boundingRect();
        for (const auto& [from, to] : {std::pair{box.top() - 5, box.top() + 3},
                                       std::pair{box.center().y() - 40, box.center().y() + 40},
                                       std::pair{box.bottom() - 2, box.bottom() + 9}}) {
            const QRegion rows =
                raster::PolyPolygonRegionRows(&shape.polygon, 1, Qt::OddEvenFill, limit, from, to);
            const QRegion expected =
                whole.intersected(QRect(box.left(), from, std::max(box.width(), 1), to - from + 1));
            EXPECT_EQ(rows, expected) << shape.name << " rows " << from << " to " << to;
        }
    }
}

// A fill recorded as a part figure's recording takes it: the polygon's points in a shifted world.
void FillInto(CDC& dc, const QPolygonF& polygon, const RECT* limit, int hatch, POINT shift) {
    dc.SetGraphicsMode(GM_ADVANCED);
    const XFORM move{1.0f, 0.0f, 0.0f, 1.0f, float(shift.x), float(shift.y)};
    dc.SetWorldTransform(&move);
    std::vector<POINT> points;
    for (const QPointF& p : polygon) {
        points.push_back({LONG(p.x()), LONG(p.y())});
    }
    CBrush brush;
    if (hatch < 0) {
        brush.CreateSolidBrush(RGB(0, 120, 200));
    } else {
        brush.CreateHatchBrush(hatch, RGB(200, 0, 0));
    }
    ASSERT_TRUE(dc.FillPolygonRgn(points.data(), int(points.size()), ALTERNATE, limit, &brush));
}

TEST(RegionScan, ARecordedFillPlayedScansTheRowsThatShowWithThePixelsOfEveryRow) {
    using namespace Gdiplus;
    struct Figure {
        std::string name;
        QPolygonF polygon;
        std::optional<RECT> limit;
        int hatch;
        POINT shift;
        std::optional<QPointF> focus; // the outline's point a third round unless given
    };
    const Figure figures[] = {
        {"large circle", Circle(20, 20, 70000.0, 20000, true), std::nullopt, -1, {0, 0}, std::nullopt},
        {"large circle hatched, shifted",
         Circle(-3000, 900, 50000.0, 15000, true),
         std::nullopt,
         HS_DIAGCROSS,
         {3013, -887},
         std::nullopt},
        {"large circle limited",
         Circle(0, 0, 60000.0, 9000, true),
         RECT{-100, -50, 500, 700},
         HS_HORIZONTAL,
         {7, 9},
         QPointF(-93, 309)},
        {"jagged", Shapes().back().polygon, std::nullopt, -1, {20, 20}, std::nullopt},
    };
    // Placements of the frame that bring a point of the outline (and the fill on one side of it) to
    // the middle of the surface: as recorded, magnified, shrunk, turned, mirrored, squeezed.
    struct Placement {
        double scaleX, scaleY, turn;
    };
    const Placement placements[] = {{1, 1, 0},   {7.5, 7.5, 0},  {0.37, 0.37, 0},
                                    {1, 1, 0.3}, {-1.6, 1.6, 0}, {2.5, 0.0004, 0}};
    const auto place = [](const RECT& frame, const QPointF& focus, const Placement& p, PointF(&points)[3]) {
        const double w = frame.right - frame.left, h = frame.bottom - frame.top;
        const double c = std::cos(p.turn), s = std::sin(p.turn);
        const QPointF across(p.scaleX * w * c, p.scaleX * w * s), down(-p.scaleY * h * s, p.scaleY * h * c);
        const double u = (focus.x() - frame.left) / w, v = (focus.y() - frame.top) / h;
        const QPointF origin = QPointF(20.3, 19.6) - across * u - down * v;
        points[0] = PointF(float(origin.x()), float(origin.y()));
        points[1] = PointF(float(origin.x() + across.x()), float(origin.y() + across.y()));
        points[2] = PointF(float(origin.x() + down.x()), float(origin.y() + down.y()));
    };
    for (const Figure& figure : figures) {
        for (const bool nested : {false, true}) {
            MemorySurface reference;
            CMetaFileDC recorder;
            ASSERT_TRUE(recorder.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
            FillInto(recorder, figure.polygon, figure.limit ? &*figure.limit : nullptr, figure.hatch,
                     figure.shift);
            HENHMETAFILE recorded = recorder.CloseEnhanced();
            RECT frame{};
            ASSERT_TRUE(GetEnhMetaFileBounds(recorded, &frame));
            if (nested) {
                // Played into another recording, the fill goes on as the polygon.
                CMetaFileDC outer;
                ASSERT_TRUE(outer.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
                ASSERT_TRUE(outer.PlayMetaFile(recorded, &frame));
                DeleteEnhMetaFile(recorded);
                recorded = outer.CloseEnhanced();
            }
            Metafile image(recorded, TRUE);
            for (const Placement& placement : placements) {
                const QPointF focus = figure.focus.value_or(figure.polygon[figure.polygon.size() / 3] +
                                                            QPointF(figure.shift.x, figure.shift.y));
                PointF points[3];
                place(frame, focus, placement, points);
                MemorySurface scanning, filling;
                ASSERT_EQ(Graphics(scanning.dc.m_hDC).DrawImage(&image, points, 3), Ok);
                Recording::ScanOnlyShownRows(false);
                ASSERT_EQ(Graphics(filling.dc.m_hDC).DrawImage(&image, points, 3), Ok);
                Recording::ScanOnlyShownRows(true);
                const int differing = scanning.Differing(filling), ink = filling.Ink();
                const std::string where = figure.name + (nested ? " nested" : "") + " at scale " +
                                          std::to_string(placement.scaleX) + " turned " +
                                          std::to_string(placement.turn);
                EXPECT_EQ(differing, 0) << where;
                if (placement.scaleY > 0.01) { // squeezed, a small frame can fall between two rows of centres
                    EXPECT_GT(ink, 40) << where;
                    EXPECT_LT(ink, 40 * 40 - 40) << where;
                }
            }
        }
    }
}

} // namespace
