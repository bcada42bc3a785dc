/*
 * Turns a seed into byte records of drawing elements that tests feed to a stream. Element draws a
 * kind, four neighbouring points and a state from the class's engine, passes them to the record
 * builders, and appends its points to the caller's list so that cursors can be aimed at them. The
 * free functions draw fonts and texts from an engine the caller passes in, and TurnedText mixes
 * both sources. Since each draw advances its engine, the order of calls is part of what a seed
 * means.
 */
#pragma once
// Random element records of every kind for the tests that hold a shortcut against the literal walk
// (the snap's index, the bounds index of paints and window selections): a seed gives one drawing.

#include "SnapFixtures.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

// One engine serves every method, so an added, removed or reordered draw changes everything drawn
// after it for the same seed. The standard fixes the output of mt19937 but not that of the
// distributions, so another standard library may give another drawing.
class RandomElements {
public:
    explicit RandomElements(uint32_t seed, float extent = 400.0f) : rng_(seed), extent_(extent) {}

    float Coord() { return std::uniform_real_distribution<float>(0.0f, extent_)(rng_); }
    // A braced list is evaluated left to right, so x is drawn before y.
    tagPOINTF Point() { return {Coord(), Coord()}; }
    // The offsets are drawn per axis, so the result lies in a square about p, and it may fall
    // below 0 or beyond the extent.
    tagPOINTF Near(tagPOINTF p, float reach) {
        std::uniform_real_distribution<float> d(-reach, reach);
        return {p.x + d(rng_), p.y + d(rng_)};
    }
    // The result runs from 0 to below - 1, so below must be at least 1.
    int Int(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
    uint8_t State() {
        // Of ten equally likely values, 0 to 5 give normal, 6 to 8 selected and 9 deleted.
        const int r = Int(10);
        return r < 6 ? StateNormal : r < 9 ? StateSelected : StateDeleted;
    }
    uint8_t Pattern() { return static_cast<uint8_t>(Int(3) == 0 ? int(FillNone) : Int(7)); }

    Bytes Element(std::vector<tagPOINTF>* keyPoints) {
        const uint32_t kind = FirstElementKind + static_cast<uint32_t>(Int(ElementKindCount));
        const tagPOINTF a = Point();
        // With the default extent of 400 the other three points lie within 80 of a on each axis,
        // which keeps an element small against the drawing.
        const float spread = extent_ / 5;
        const tagPOINTF b = Near(a, spread), c = Near(a, spread), d = Near(a, spread);
        // All four points are listed whatever the kind uses: a line takes only a and b, yet c and
        // d become cursor targets too, beside the element.
        keyPoints->insert(keyPoints->end(), {a, b, c, d});
        const uint8_t state = State();
        Bytes bytes;
        switch (kind) {
        case ElementLine:
            bytes = LineBytes(a, b, state);
            break;
        case ElementFreehand:
        case ElementSpline:
            bytes = PointListBytes(kind, std::vector<tagPOINTF>{a, b, c, d}, state);
            // One list in four shrinks to a single point, the case without any segment.
            if (Int(4) == 0) {
                bytes = PointListBytes(kind, {a}, state);
            }
            break;
        case ElementCircle:
            bytes = CircleAt(a, b, Pattern(), state);
            break;
        case ElementArc:
        case ElementEllipse:
        case ElementHalfEllipse:
            bytes = ThreePoints(kind, a, b, c, Pattern(), state);
            break;
        case ElementRectangle: {
            // The second corner is at least 10 beyond the first on both axes, so the corners come
            // in order; with an extent of 400 a side is 10 to 110 long.
            const float x1 = a.x + 10 + Coord() / 4, y1 = a.y + 10 + Coord() / 4;
            std::array<float, 4> radii{};
            for (float& r : radii) {
                // Each corner is drawn separately, so square and rounded ones mix, and a radius of
                // up to 29 can exceed a side of 10.
                r = Int(2) ? static_cast<float>(Int(30)) : 0.0f;
            }
            bytes = RectangleOf(a.x, a.y, x1, y1, Pattern(), state, radii);
            keyPoints->push_back({a.x + 20, a.y});
            break;
        }
        case ElementBezier:
            // One curve in five ends on its starting point.
            bytes = BezierOf(a, b, c, Int(5) == 0 ? a : d);
            break;
        case ElementText:
            bytes = TextBytes(a, Int(2) ? "Snap me\r\nsecond line" : "x", 120, state);
            break;
        case ElementFill:
            bytes =
                FillOf({a, b, c, FillContourBreak, Near(a, 20), Near(a, 20), Near(a, 20), FillContourBreak},
                       Pattern());
            break;
        case ElementAnnotation:
            bytes = AnnotationOf(a, {b, c, d}, Int(2) ? "N$" : "", static_cast<uint32_t>(Int(100)), state);
            break;
        case ElementDimension:
            bytes = DimensionOf({{a, b, c, d, Near(a, 30), Near(a, 30)}}, Near(a, 40), Int(2) ? "12.5" : "");
            break;
        case ElementPoint:
            bytes = PointAt(a, state, Int(8) == 0 ? 2 : 1);
            break;
        case ElementNumberedPoint:
            bytes = NumberedPointOf(a, "P$", static_cast<uint32_t>(Int(1000)), static_cast<uint8_t>(Int(3)),
                                    state);
            break;
        case ElementPicture:
        case ElementPartFigure:
            // Unlike the rectangle's, these corners come in any order, as b may lie on either side
            // of a.
            bytes = CornersOf(kind, a.x, a.y, b.x, b.y);
            break;
        case ElementRayFigure:
            bytes = RayFigureOf(static_cast<uint8_t>(Int(7)), a, b, c, static_cast<uint8_t>(3 + Int(10)));
            break;
        }
        return bytes;
    }

private:
    std::mt19937 rng_;
    float extent_;
};

// A text as a user may type or paste it: tabs, empty lines, a lone line feed, Chinese characters,
// wide and narrow letters.
inline std::string RandomText(std::mt19937& rng, size_t limit) {
    static const char* const pieces[] = {"\t",  "\t\t", "\r\n", "\r\n\r\n",         "\n",  "\r", "ab",
                                         "WWW", "i",    " ",    "\xb2\xe2\xb5\xe3", "7.5", "$"};
    std::string text;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) {
        const std::string piece = pieces[rng() % std::size(pieces)];
        // The limit counts bytes, and a piece goes in whole or not at all, so a two-byte character
        // is never split. The first piece that does not fit ends the text. Twelve pieces of at
        // most 4 bytes make 48, so a limit of 60 never cuts.
        if (text.size() + piece.size() > limit) {
            break;
        }
        text += piece;
    }
    return text;
}

inline FontBlock RandomFont(std::mt19937& rng) {
    // Fields not drawn below, such as the colour and the underline, stay zero.
    FontBlock font{};
    std::strcpy(font.face, rng() % 2 ? "Sans" : "\xcb\xce\xcc\xe5"); // and 宋体
    const uint32_t sizes[] = {50, 90, 120, 240, 480};
    font.size = sizes[rng() % std::size(sizes)];
    font.angle = rng() % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 3600);
    font.bold = static_cast<uint8_t>(rng() % 2);
    font.italic = static_cast<uint8_t>(rng() % 4 == 0);
    return font;
}

// A turned text of small letters.
inline Bytes TurnedText(RandomElements& random, std::mt19937& rng) {
    TextRecord r{};
    r.font = RandomFont(rng);
    // Small letters: at the deepest zoom a large text's boxes cost the literal search dear.
    r.font.size = 40 + static_cast<uint32_t>(rng() % 60);
    r.flip = static_cast<uint8_t>(rng() % 4);
    r.anchor = random.Point();
    const std::string text = RandomText(rng, 60);
    // The length must equal the bytes appended behind the fixed part of the record.
    r.textLength = static_cast<uint32_t>(text.size());
    return RecordBytes(ElementText, r, text, random.State());
}
