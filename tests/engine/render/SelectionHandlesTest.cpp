/*
 * Draws the selection handles of one serialized record onto a small white page and checks them by
 * probing and counting pixels. The helper does the whole run in its constructor, so a test builds
 * it and then reads three results: the returned answer, the file position reached and the page.
 * Blue comes from the pen the helper selects and marks the handle squares, while red and grey are
 * colours the drawing function brings itself, for markers and guides. The last test calls the
 * function directly, to feed it a header and a stream that do not fit.
 */
#include "engine/render/SelectionHandles.h"
#include "support/RenderedStream.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGrey = RGB(150, 150, 150);
// One handle square in a 1-pixel pen: four sides of 13 steps.
constexpr int kSquarePixels = 52;

// Draws the handles of one record with a thin blue pen on a white page.
struct Handles {
    RenderPage page{320, 220, true};
    bool answer = false;
    ULONGLONG endPosition = 0;
    ULONGLONG expectedEnd = 0;

    // The record must begin with its ElementHeader, because the header is copied from its first
    // bytes and passed separately while the file stands at the record's offset.
    Handles(const Bytes& record, double zoom) {
        StreamBuilder builder(ExampleHead());
        builder.Add(record);
        auto store = builder.File();
        // Comparing this with the position reached catches a kind that reads too few or too many
        // bytes even when its pixels are right.
        expectedEnd = builder.EndOffset();
        CPen pen(PS_SOLID, 1, kBlue);
        CPen* previous = page.dc.SelectObject(&pen);
        store->Seek(static_cast<LONGLONG>(builder.RecordOffset(0)), CFile::begin);
        ElementHeader header;
        std::memcpy(&header, record.data(), sizeof(header));
        answer = DrawSelectionHandles(&page.dc, store.get(), zoom, header);
        endPosition = store->GetPosition();
        // The pen dies with this constructor while the page lives on, so it must leave the device
        // context first.
        page.dc.SelectObject(previous);
    }
    int Blue() const { return page.Count(kBlue, 0, 0, page.Width(), page.Height()); }
    int Red(int left, int top, int right, int bottom) const {
        return page.Count(kRed, left, top, right, bottom);
    }
};

TEST(SelectionHandles, LineAtZoomTwoShowsSquaresAroundTheDoubledPoints) {
    const Handles h(LineBytes({10, 10}, {60, 40}, StateSelected), 2.0);
    EXPECT_TRUE(h.answer);
    EXPECT_EQ(h.endPosition, h.expectedEnd);
    // At zoom 2 the point (10, 10) lands on (20, 20), and its square runs from 6 pixels before it
    // to 7 after it, 14 to 27.
    for (POINT corner : {POINT{14, 14}, POINT{14, 27}, POINT{27, 27}, POINT{27, 14}}) {
        EXPECT_EQ(h.page.At(corner.x, corner.y), kBlue) << corner.x << "," << corner.y;
    }
    // One pixel outside either side, and the centre: the square is a hollow outline one pixel
    // thick.
    EXPECT_NE(h.page.At(13, 20), kBlue);
    EXPECT_NE(h.page.At(28, 20), kBlue);
    EXPECT_NE(h.page.At(20, 20), kBlue);
    // The second point (60, 40) doubles to (120, 80), less 6 on each axis.
    EXPECT_EQ(h.page.At(114, 74), kBlue);
    EXPECT_EQ(h.Blue(), 2 * kSquarePixels);
}

TEST(SelectionHandles, SquaresPerKind) {
    // The three points lie at least 30 pixels apart on some axis, so their squares share no pixels
    // and the blue count divides evenly by the square size.
    auto rays = [](uint8_t subtype) {
        RayFigureRecord r{};
        r.subtype = subtype;
        r.rayCount = 6;
        r.centre = {100, 100};
        r.radius1 = {160, 100};
        r.radius2 = {130, 60};
        return RecordBytes(ElementRayFigure, r, {}, StateSelected);
    };
    struct Case {
        const char* name;
        Bytes record;
        int squares;
    } cases[] = {
        {"freehand of one point", PointListBytes(ElementFreehand, {{50, 50}}, StateSelected), 1},
        {"freehand", PointListBytes(ElementFreehand, {{50, 50}, {90, 60}, {150, 80}}, StateSelected), 2},
        {"freehand without points", PointListBytes(ElementFreehand, {}, StateSelected), 0},
        {"spline", PointListBytes(ElementSpline, {{50, 50}, {90, 60}, {150, 80}}, StateSelected), 3},
        {"fill", PointListBytes(ElementFill, {{10, 10}, {90, 10}, {90, 90}, FillContourBreak}, StateSelected),
         0},
        {"polygon", rays(RegularPolygon), 2},
        {"rays between circles", rays(RaysBetweenCircles), 3},
        {"star", rays(StarPolygon), 3},
        {"text", TextBytes({60, 60}, "AB", 120, StateSelected), 1},
    };
    for (const Case& c : cases) {
        const Handles h(c.record, 1.0);
        EXPECT_TRUE(h.answer) << c.name;
        // Holds for kinds without squares too: they must still read their record to its end.
        EXPECT_EQ(h.endPosition, h.expectedEnd) << c.name;
        EXPECT_EQ(h.Blue(), c.squares * kSquarePixels) << c.name;
    }
}

// Only the first corner can be rounded; the other radii stay zero.
RectangleRecord Rectangle(float radius0) {
    RectangleRecord r{};
    r.corners[0] = {50, 50};
    r.corners[1] = {50, 150};
    r.corners[2] = {250, 150};
    r.corners[3] = {250, 50};
    r.radii[0] = radius0;
    return r;
}

TEST(SelectionHandles, SharpRectangleShowsCornerSquaresCrossedMarkersAndTheNinthBeyond) {
    const Handles h(RecordBytes(ElementRectangle, Rectangle(0), {}, StateSelected), 1.0);
    EXPECT_TRUE(h.answer);
    EXPECT_EQ(h.Blue(), 4 * kSquarePixels);
    // Thin crossed markers 20 pixels right of every corner: their diagonals.
    for (POINT corner : {POINT{50, 50}, POINT{50, 150}, POINT{250, 150}, POINT{250, 50}}) {
        EXPECT_EQ(h.page.At(corner.x + 20 - 3, corner.y - 3), kRed) << corner.x << "," << corner.y;
        EXPECT_EQ(h.page.At(corner.x + 20 + 3, corner.y - 3), kRed) << corner.x << "," << corner.y;
    }
    // The ninth marker, in the thicker pen, 40 pixels right of the first corner.
    EXPECT_EQ(h.page.At(90 - 3, 50 - 3), kRed);
    // Both boxes are 20 by 20 around a marker centre, at x 90 and x 70, so the larger count can
    // only come from the thicker pen.
    EXPECT_GT(h.Red(80, 40, 100, 60), h.Red(60, 40, 80, 60));
    EXPECT_EQ(h.page.Count(kGrey, 0, 0, 320, 220), 0);
}

TEST(SelectionHandles, RoundedCornerShowsGuidesRadiusCircleAndTheNinthMarkerNext) {
    const Handles h(RecordBytes(ElementRectangle, Rectangle(30), {}, StateSelected), 1.0);
    EXPECT_TRUE(h.answer);
    // Guide lines from the arc centre (80, 80) and a red circle about the arc middle.
    EXPECT_GT(h.page.Count(kGrey, 50, 50, 85, 85), 20);
    // 30 / 1.414 truncates to 21, so the arc middle is taken at 59 on both axes, on the diagonal
    // between the corner and the arc centre.
    const int arcMiddle = 80 - int(30 / 1.41421356);
    EXPECT_GT(h.Red(arcMiddle - 7, arcMiddle - 7, arcMiddle + 7, arcMiddle + 7), 20);
    // The ninth marker sits 20 pixels right of the corner itself.
    EXPECT_EQ(h.page.At(70 - 3, 50 - 3), kRed);
    // With a sharp corner the ninth marker would stand here, around x 90.
    EXPECT_EQ(h.Red(86, 40, 100, 60), 0);
}

TEST(SelectionHandles, UnknownKindsAndCutRecordsStopTheWalk) {
    StreamBuilder builder(ExampleHead());
    builder.Add(LineBytes({10, 10}, {60, 40}, StateSelected));
    Bytes stream = builder.Build();
    RenderPage page(100, 100, true);
    ElementHeader header{};
    // The stream still holds a valid line, so the refusal can only come from the kind in the
    // header passed in.
    header.kind = 40000;
    auto store = MemFileOf(stream);
    store->Seek(static_cast<LONGLONG>(builder.RecordOffset(0)), CFile::begin);
    EXPECT_FALSE(DrawSelectionHandles(&page.dc, store.get(), 1.0, header));

    stream.resize(builder.RecordOffset(0) + 30);
    auto cut = MemFileOf(stream);
    cut->Seek(static_cast<LONGLONG>(builder.RecordOffset(0)), CFile::begin);
    // Back to a known kind, so that only the record cut after 30 bytes can make the call fail.
    header.kind = ElementLine;
    EXPECT_FALSE(DrawSelectionHandles(&page.dc, cut.get(), 1.0, header));
}

} // namespace
