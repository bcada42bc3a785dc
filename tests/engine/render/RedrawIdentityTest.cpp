// The redraw's shortcuts (arc steps jumped over where they stay in one pixel, runs of lines handed
// to the device together) must leave every pixel as drawing each piece on its own does: random
// drawings of every kind, drawn both ways into the same kind of page, compared byte for byte.

#include "engine/render/CurveFlattening.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/StyledPrimitives.h"
#include "platform/gdi/GdiInternal.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Page size at zoom 1. Draw multiplies it by the zoom and cuts off the fraction, so 0.37 gives a
// bitmap of 236 by 155 pixels.
constexpr int kPageWidth = 640;
constexpr int kPageHeight = 420;

// One random engine feeds every method, so a seed fixes a whole drawing and each draw moves the
// sequence on. Adding, removing or reordering a draw anywhere shifts what comes after it.
class RandomDrawing {
public:
    explicit RandomDrawing(uint32_t seed) : random_(seed) {}

    float Coordinate(float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random_);
    }
    int Integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // The margin of 20 on each side puts some points off the page, so clipping at the edges is
    // drawn too. Braces evaluate left to right, so x is drawn before y.
    tagPOINTF Point() { return {Coordinate(-20, kPageWidth + 20), Coordinate(-20, kPageHeight + 20)}; }
    tagPOINTF Near(tagPOINTF p, float reach) {
        return {p.x + Coordinate(-reach, reach), p.y + Coordinate(-reach, reach)};
    }
    // Every line style, the undrawn one (7) too; colour 16 has no entry and falls back.
    PenStyle Pen() { return {uint8_t(Integer(0, 7)), uint8_t(Integer(0, 16))}; }
    // Every pattern, 9 standing for the values above 7.
    FillStyle Fill() {
        const int pattern = Integer(0, 8);
        return {uint8_t(pattern == 8 ? 9 : pattern), uint8_t(Integer(0, 16))};
    }
    uint8_t State() {
        const int roll = Integer(0, 19);
        return roll < 5 ? StateSelected : roll == 5 ? StateDeleted : StateNormal;
    }
    FontBlock Font() {
        FontBlock font{};
        std::strcpy(font.face, "Sans");
        font.size = uint32_t(Integer(60, 240));
        font.colour = uint32_t(Integer(0, 16));
        // The last entry is drawn while the array is built, so each font uses up that random
        // number even when a fixed angle is picked.
        const int angles[] = {0, 0, 900, 450, -300, 1800, Integer(-3600, 3600)};
        font.angle = angles[Integer(0, 6)];
        font.bold = uint8_t(Integer(0, 1));
        font.italic = uint8_t(Integer(0, 1));
        return font;
    }
    std::string Text() {
        std::string text = "P" + std::to_string(Integer(0, 999));
        for (int lines = Integer(0, 2); lines > 0; --lines) {
            text += "\r\nDN" + std::to_string(Integer(10, 400));
        }
        return text;
    }
    std::vector<tagPOINTF> Walk(int count, float reach) {
        // The first point is placed before the count is looked at, so the result is never empty
        // and callers may use back(). Each later point starts from the one before it, so the path
        // wanders.
        std::vector<tagPOINTF> points{Point()};
        while (int(points.size()) < count) {
            points.push_back(Near(points.back(), reach));
        }
        return points;
    }

    Bytes Record(uint32_t kind);

private:
    std::mt19937 random_;
};

// Copies at most one byte less than the field holds and cuts a longer label. strncpy adds no
// terminator when it cuts, so r must come in zeroed, as the r{} in Record makes it.
template <class Body> void Label(Body& r, const std::string& label) {
    std::strncpy(r.label, label.c_str(), sizeof r.label - 1);
}

Bytes RandomDrawing::Record(uint32_t kind) {
    const uint8_t state = State();
    // One record in ten is large. State and size are drawn ahead of the switch, so they use up
    // random numbers even for kinds that ignore size, such as text.
    const float size = Integer(0, 9) == 0 ? 400.0f : 90.0f;
    switch (kind) {
    case ElementLine: {
        LineRecord r{};
        r.pen = Pen();
        r.from = Point();
        // Short, long, axis-parallel and zero-length lines.
        const int shape = Integer(0, 4);
        r.to = shape == 0 ? r.from : shape == 1 ? tagPOINTF{r.from.x, r.from.y + 60} : Near(r.from, size);
        return RecordBytes(kind, r, {}, state);
    }
    case ElementFreehand:
    case ElementSpline: {
        PointListRecord r{};
        r.pen = Pen();
        const std::vector<tagPOINTF> points = Walk(Integer(1, 9), size / 3);
        r.pointCount = uint32_t(points.size());
        return RecordBytes(kind, r, PointBytes(points), state);
    }
    case ElementCircle: {
        CircleRecord r{};
        r.pen = Pen();
        r.fill = Fill();
        r.centre = Point();
        // The x offset runs from 0.2 to 45, or to 200 for a large record, so the rim never falls
        // on the centre and yet very small circles occur.
        r.rim = {r.centre.x + Coordinate(0.2f, size / 2), r.centre.y + Coordinate(-3, 3)};
        return RecordBytes(kind, r, {}, state);
    }
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse: {
        ThreePointRecord r{};
        r.pen = Pen();
        r.fill = Fill();
        r.points[0] = Point();
        r.points[1] = Near(r.points[0], size);
        r.points[2] = Near(r.points[0], size);
        return RecordBytes(kind, r, {}, state);
    }
    case ElementRectangle: {
        RectangleRecord r{};
        r.pen = Pen();
        r.fill = Fill();
        const tagPOINTF a = Point(), b = Near(a, size);
        r.corners[0] = a;
        r.corners[1] = {a.x, b.y};
        r.corners[2] = b;
        r.corners[3] = {b.x, a.y};
        // Each corner decides alone, with one chance in three of a radius up to 30, so rounded and
        // square corners mix in one rectangle and a radius can exceed the side it sits on.
        for (float& radius : r.radii) {
            radius = Integer(0, 2) == 0 ? Coordinate(0, 30) : 0.0f;
        }
        return RecordBytes(kind, r, {}, state);
    }
    case ElementBezier: {
        BezierRecord r{};
        r.pen = Pen();
        r.points[0] = Point();
        for (int k = 1; k < 4; ++k) {
            r.points[k] = Near(r.points[0], size);
        }
        return RecordBytes(kind, r, {}, state);
    }
    case ElementText: {
        TextRecord r{};
        r.font = Font();
        r.flip = uint8_t(Integer(0, 3));
        r.anchor = Point();
        const std::string text = Integer(0, 9) == 0 ? std::string() : Text();
        r.textLength = uint32_t(text.size());
        return RecordBytes(kind, r, text, state);
    }
    case ElementFill: {
        FillRecord r{};
        r.fill = Fill();
        std::vector<tagPOINTF> points;
        const tagPOINTF centre = Point();
        for (int contour = Integer(1, 2); contour > 0; --contour) {
            for (int k = Integer(3, 6); k > 0; --k) {
                points.push_back(Near(centre, size / 2));
            }
            // The break closes each contour and counts in pointCount: two triangles make 8
            // entries. Both contours scatter round the same centre, so they can overlap.
            points.push_back(FillContourBreak);
        }
        r.pointCount = uint32_t(points.size());
        return RecordBytes(kind, r, PointBytes(points), state);
    }
    case ElementAnnotation: {
        AnnotationRecord r{};
        r.pen = Pen();
        r.font = Font();
        const std::vector<tagPOINTF> points = Walk(Integer(1, 4), size / 2);
        r.pointCount = uint32_t(points.size());
        r.displayNumber = uint32_t(Integer(0, 9999));
        r.decimals = uint8_t(Integer(0, 2));
        r.flip = uint8_t(Integer(0, 3));
        r.labelAnchor = Near(points.back(), 20);
        Label(r, Integer(0, 4) == 0 ? "" : "A$");
        return RecordBytes(kind, r, PointBytes(points), state);
    }
    case ElementDimension: {
        DimensionRecord r{};
        r.pen = Pen();
        r.font = Font();
        const tagPOINTF a = Point(), b = Near(a, size);
        // One lift moves both ends, which keeps points 0-1 and 2-3 parallel. With a at (100, 100)
        // and a lift of (0, -20), points 1 and 4 are both (100, 80).
        const tagPOINTF lift{Coordinate(-20, 20), Coordinate(-20, 20)};
        r.points[0] = a;
        r.points[1] = {a.x + lift.x, a.y + lift.y};
        r.points[2] = b;
        r.points[3] = {b.x + lift.x, b.y + lift.y};
        r.points[4] = r.points[1];
        r.points[5] = r.points[3];
        r.flip = uint8_t(Integer(0, 3));
        r.labelAnchor = Near(a, 30);
        Label(r, Integer(0, 3) == 0 ? "" : "L=$");
        return RecordBytes(kind, r, {}, state);
    }
    case ElementPoint: {
        PointRecord r{};
        r.pen = Pen();
        r.point = Point();
        return RecordBytes(kind, r, {}, state);
    }
    case ElementNumberedPoint: {
        NumberedPointRecord r{};
        r.pen = Pen();
        r.font = Font();
        r.point = Point();
        r.displayNumber = uint32_t(Integer(0, 999));
        r.decimals = uint8_t(Integer(0, 1));
        r.flip = uint8_t(Integer(0, 3));
        Label(r, "N$");
        return RecordBytes(kind, r, {}, state);
    }
    case ElementPicture: {
        const tagPOINTF a = Point(), b = Near(a, size / 2);
        return PictureBytes(a, {a.x, b.y}, b, {b.x, a.y}, RedBluePng(8, 4), state);
    }
    case ElementRayFigure: {
        RayFigureRecord r{};
        r.pen = Pen();
        r.subtype = uint8_t(Integer(0, 5));
        r.rayCount = uint8_t(Integer(3, 14));
        r.centre = Point();
        r.radius1 = Near(r.centre, size / 2);
        // The midpoint between centre and radius1, so both radii lie in one direction: centre
        // (100, 100) and radius1 (140, 100) give (120, 100).
        r.radius2 = {r.centre.x + (r.radius1.x - r.centre.x) / 2,
                     r.centre.y + (r.radius1.y - r.centre.y) / 2};
        return RecordBytes(kind, r, {}, state);
    }
    // Takes each kind without a case above. A kind added to the range the first test loops over
    // needs its own case, or it is drawn as a part figure.
    default: {
        const tagPOINTF a = Point(), b = Near(a, size / 2);
        return PartFigureBytes(a, {a.x, b.y}, b, {b.x, a.y}, SamplePartFile(60, 40), state);
    }
    }
}

// A page as the view prepares it, drawn into directly by the renderer.
struct Page {
    Page(int width, int height, bool whitePage) {
        // EXPECT rather than ASSERT, because ASSERT returns from the function and does not compile
        // in a constructor; a failure is recorded and the code runs on.
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, nullptr));
        previous = dc.SelectObject(&bitmap);
        // Advanced mode is what lets a GDI context take a world transform; transparent background
        // mode leaves the gaps in dashed lines and around letters as the page has them.
        dc.SetGraphicsMode(GM_ADVANCED);
        dc.SetBkMode(TRANSPARENT);
        dc.FillSolidRect(0, 0, width, height, whitePage ? RGB(255, 255, 255) : RGB(204, 232, 207));
    }
    // Runs before the members are destroyed, so the bitmap is out of the context by the time it is
    // deleted; GDI does not delete a bitmap that is still selected.
    ~Page() { dc.SelectObject(previous); }

    const QImage& Pixels() const { return *GdiAccess::Data(dc)->image; }

    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
};

struct Drawn {
    QImage pixels;
    int ink = 0;
};

Drawn Draw(const Bytes& stream, double zoom, uint64_t selectedCount, bool whitePage, bool xor_,
           bool reference) {
    // Both switches keep their value between calls, so they are set ahead of the drawing and put
    // back to false after it; otherwise a later test that does not set them would run the
    // reference way.
    DrawArcsThroughPointLists(reference);
    SetEveryArcStepComputed(reference);
    Page page(int(kPageWidth * zoom), int(kPageHeight * zoom), whitePage);
    if (xor_) {
        // Under XOR a pixel hit twice by one colour falls back to what it was, so a piece drawn
        // twice shows up that plain drawing would hide.
        page.dc.SetROP2(R2_XORPEN);
    }
    auto store = MemFileOf(stream);
    DrawElements(0, PartFiguresByTransform, 1, &page.dc, store.get(), zoom, 254.0 / 96.0, 254.0 / 96.0,
                 whitePage ? 1 : 0, selectedCount);
    DrawArcsThroughPointLists(false);
    SetEveryArcStepComputed(false);
    Drawn drawn{page.Pixels().copy(), 0};
    // The top left pixel stands for the background, so ink is a rough count, meant to tell a drawn
    // page from an empty one.
    const QRgb background = drawn.pixels.pixel(0, 0);
    for (int y = 0; y < drawn.pixels.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(drawn.pixels.constScanLine(y));
        for (int x = 0; x < drawn.pixels.width(); ++x) {
            drawn.ink += row[x] != background ? 1 : 0;
        }
    }
    return drawn;
}

// The first pixel where two pages differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return "first at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    // Beside a failed byte comparison, "none" means the bytes differ in a way that pixel() does
    // not show.
    return "none";
}

TEST(RedrawIdentity, RandomDrawingsOfEveryKindDrawAsEachPieceOnItsOwn) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        RandomDrawing random(seed);
        StreamBuilder builder;
        // Every kind, then a run of the kinds a drawing is mostly made of.
        for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
            builder.Add(random.Record(kind));
        }
        for (int k = 0; k < 40; ++k) {
            const uint32_t common[] = {ElementLine, ElementFreehand,  ElementCircle,
                                       ElementArc,  ElementRectangle, ElementText};
            builder.Add(random.Record(common[random.Integer(0, 5)]));
        }
        const Bytes stream = builder.Build();
        // Remainders by 3, 2 and 5 mix the settings across seeds: seed 10 draws with selectedCount
        // 1, on white, under XOR.
        const uint64_t selectedCount = seed % 3;
        const bool whitePage = seed % 2 == 0;
        const bool xorMode = seed % 5 == 0;
        for (double zoom : {1.0, 3.0, 0.37}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " zoom " + std::to_string(zoom));
            const Drawn fast = Draw(stream, zoom, selectedCount, whitePage, xorMode, false);
            const Drawn reference = Draw(stream, zoom, selectedCount, whitePage, xorMode, true);
            // Two blank pages would compare equal, so the reference must show some ink first. The
            // size check after it keeps memcmp from running past the shorter image.
            ASSERT_GT(reference.ink, 1000);
            ASSERT_EQ(fast.pixels.sizeInBytes(), reference.pixels.sizeInBytes());
            ASSERT_EQ(std::memcmp(fast.pixels.constBits(), reference.pixels.constBits(),
                                  size_t(fast.pixels.sizeInBytes())),
                      0)
                << FirstDifference(fast.pixels, reference.pixels);
        }
    }
}

// A pass makes each pen and brush once and keeps a number of them; a drawing of more styles than it
// keeps (a random pen and fill for each record) draws as its records do, each in a pass of its own.
TEST(RedrawIdentity, ADrawingOfManyStylesDrawsAsEachRecordInItsOwnPass) {
    RandomDrawing random(77);
    StreamBuilder whole;
    std::vector<Bytes> records;
    // Pen() and Fill() can give 136 pens (8 styles by 17 colours) and 153 fills (9 patterns by
    // 17), so 300 records bring in a wide spread of both.
    for (int k = 0; k < 300; ++k) {
        const uint32_t common[] = {ElementLine, ElementCircle, ElementRectangle, ElementEllipse, ElementFreehand};
        records.push_back(random.Record(common[random.Integer(0, 4)]));
        whole.Add(records.back());
    }
    for (const uint64_t selectedCount : {uint64_t{0}, uint64_t{2}}) {
        Page together(kPageWidth, kPageHeight, true), apart(kPageWidth, kPageHeight, true);
        auto store = MemFileOf(whole.Build());
        DrawElements(0, PartFiguresByTransform, 1, &together.dc, store.get(), 1.0, 254.0 / 96.0, 254.0 / 96.0, 1,
                     selectedCount);
        // The single passes share one page and keep the record order, so later records cover
        // earlier ones as in the joint pass.
        for (const Bytes& record : records) {
            StreamBuilder one;
            one.Add(record);
            auto alone = MemFileOf(one.Build());
            DrawElements(0, PartFiguresByTransform, 1, &apart.dc, alone.get(), 1.0, 254.0 / 96.0, 254.0 / 96.0, 1,
                         selectedCount);
        }
        ASSERT_EQ(std::memcmp(together.Pixels().constBits(), apart.Pixels().constBits(),
                              size_t(together.Pixels().sizeInBytes())),
                  0)
            << FirstDifference(together.Pixels(), apart.Pixels());
    }
}

} // namespace
