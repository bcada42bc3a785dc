/*
 * Builds in memory the byte records, drawing streams, part files and PNG images that the rendering
 * tests draw. The record builders fill a zeroed struct and pass it to RecordBytes, together with
 * the points, text, image or part that follows it; the length or count field is taken from that
 * same payload, so the two agree. Part files nest finished records behind a header of their own
 * and then travel as the payload of a part figure. FixtureStream puts one record in each numbered
 * slot, adjusts the headers by slot and adds the records to a StreamBuilder in slot order.
 */
#include "engine/render/RenderFixture.h"

#include "platform/base/CString.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstring>
#include <vector>

namespace {

FontBlock Font(uint32_t colour, int32_t angle = 0, uint32_t size = 120) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = size;
    font.colour = colour;
    font.angle = angle;
    return font;
}

Bytes Line(tagPOINTF from, tagPOINTF to, uint8_t style, uint8_t colour) {
    LineRecord r{};
    r.pen = {style, colour};
    r.from = from;
    r.to = to;
    return RecordBytes(ElementLine, r);
}

Bytes ThreePoints(uint32_t kind, tagPOINTF a, tagPOINTF b, tagPOINTF c, PenStyle pen, FillStyle fill) {
    ThreePointRecord r{};
    r.pen = pen;
    r.fill = fill;
    r.points[0] = a;
    r.points[1] = b;
    r.points[2] = c;
    return RecordBytes(kind, r);
}

Bytes Rectangle(float x0, float y0, float x1, float y1, float radius, PenStyle pen, FillStyle fill) {
    RectangleRecord r{};
    r.pen = pen;
    r.fill = fill;
    // Goes round the outline, along the x0 side from y0 to y1 and back along the x1 side; the
    // picture and part figure corners in FixtureStream follow the same order.
    r.corners[0] = {x0, y0};
    r.corners[1] = {x0, y1};
    r.corners[2] = {x1, y1};
    r.corners[3] = {x1, y0};
    for (float& radiusOf : r.radii) {
        radiusOf = radius;
    }
    return RecordBytes(ElementRectangle, r);
}

Bytes PointList(uint32_t kind, const std::vector<tagPOINTF>& points, PenStyle pen) {
    PointListRecord r{};
    r.pen = pen;
    r.pointCount = static_cast<uint32_t>(points.size());
    return RecordBytes(kind, r, PointBytes(points));
}

Bytes Fill(const std::vector<tagPOINTF>& points, FillStyle fill) {
    FillRecord r{};
    r.fill = fill;
    r.pointCount = static_cast<uint32_t>(points.size());
    return RecordBytes(ElementFill, r, PointBytes(points));
}

// Ends with a contour break, so squares can be joined into one point list; each adds 5 to
// pointCount.
std::vector<tagPOINTF> Square(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, FillContourBreak};
}

} // namespace

std::string RedBluePng(int width, int height) {
    Gdiplus::Bitmap image(width, height, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division gives an odd column to blue: width 5 makes 2 red and 3 blue
            // columns. The differing halves make a mirrored picture visible.
            image.SetPixel(x, y, x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu);
        }
    }
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    Gdiplus::GetImageEncoders(count, size, encoders.data());
    for (const Gdiplus::ImageCodecInfo& info : encoders) {
        if (info.MimeType != nullptr && std::wstring(info.MimeType) == L"image/png") {
            CString bytes;
            image.Save(&bytes, &info.Clsid);
            return std::string(bytes.View());
        }
    }
    // Reached when no PNG encoder is found; a picture record built from this empty string has
    // imageLength 0.
    return {};
}

std::string PartFileWith(int right, int bottom, const std::vector<Bytes>& records) {
    PartHeader header{StoreMagic, StoreFormat, 0, 0, right, bottom};
    std::string part(reinterpret_cast<const char*>(&header), sizeof(header));
    // Taken by value, since the drawing bits are patched below and the caller's records are const.
    for (Bytes record : records) {
        // All 32 bits are set, so the record carries the bit of whichever drawing shows the part.
        WriteAt<uint32_t>(record, offsetof(ElementHeader, drawingBit), 0xFFFFFFFF);
        part.append(record.begin(), record.end());
    }
    const Bytes end = EndRecordBytes();
    part.append(end.begin(), end.end());
    return part;
}

std::string SamplePartFile(int width, int height) {
    // Leaves a margin of one unit on each side: a size of 50 by 40 gives an extent of 52 by 42 and
    // a diagonal from (1, 1) to (51, 41). The short line near the top breaks the symmetry, so a
    // flip shows.
    return PartFileWith(width + 2, height + 2,
                        {Line({1, 1}, {float(width + 1), float(height + 1)}, LineThickSolid, 2),
                         Line({1, 3}, {float(width / 2), 3}, LineThickSolid, 9)});
}

Bytes PictureBytes(tagPOINTF c0, tagPOINTF c1, tagPOINTF c2, tagPOINTF c3, const std::string& image,
                   uint8_t state) {
    PictureRecord r{};
    r.imageLength = static_cast<uint32_t>(image.size());
    r.corners[0] = c0;
    r.corners[1] = c1;
    r.corners[2] = c2;
    r.corners[3] = c3;
    return RecordBytes(ElementPicture, r, image, state);
}

Bytes PartFigureBytes(tagPOINTF c0, tagPOINTF c1, tagPOINTF c2, tagPOINTF c3, const std::string& part,
                      uint8_t state) {
    PartFigureRecord r{};
    r.corners[0] = c0;
    r.corners[1] = c1;
    r.corners[2] = c2;
    r.corners[3] = c3;
    r.partLength = static_cast<uint32_t>(part.size());
    return RecordBytes(ElementPartFigure, r, part, state);
}

StreamBuilder FixtureStream(std::initializer_list<size_t> selected) {
    // Slots are filled by name and added by index, so moving an assignment changes nothing, while
    // renumbering the names changes what covers what. Each slot needs a record: the loop at the
    // end copies a header out of it, and an empty one has none.
    std::vector<Bytes> records(FixtureRecordCount);
    records[FixLine] = Line({20, 30}, {120, 30}, LineThickSolid, 9);
    records[FixDashedLine] = Line({20, 60}, {120, 60}, LineDashed, 12);
    records[FixFreehand] = PointList(ElementFreehand, {{20, 90}, {70, 120}, {120, 90}}, {LineThinSolid, 2});
    {
        CircleRecord r{};
        r.pen = {LineThinSolid, 0};
        r.fill = {FillSolid, 11};
        r.centre = {200, 60};
        r.rim = {240, 60};
        records[FixCircle] = RecordBytes(ElementCircle, r);
    }
    records[FixArc] = ThreePoints(ElementArc, {300, 60}, {340, 20}, {380, 60}, {LineThickSolid, 4}, {});
    records[FixEllipse] = ThreePoints(ElementEllipse, {420, 60}, {520, 60}, {470, 30}, {LineThinSolid, 0},
                                      {FillBackslashHatch, 4});
    records[FixHalfEllipse] =
        ThreePoints(ElementHalfEllipse, {560, 60}, {660, 60}, {610, 30}, {LineDashDot, 5}, {});
    records[FixRectangle] = Rectangle(20, 160, 120, 240, 0, {LineThickSolid, 0}, {FillGrid, 1});
    records[FixRoundedRectangle] = Rectangle(160, 160, 260, 240, 20, {LineThinSolid, 6}, {FillNone, 0});
    {
        BezierRecord r{};
        r.pen = {LineThinSolid, 1};
        r.points[0] = {300, 240};
        r.points[1] = {320, 160};
        r.points[2] = {360, 160};
        r.points[3] = {380, 240};
        records[FixBezier] = RecordBytes(ElementBezier, r);
    }
    records[FixSpline] =
        PointList(ElementSpline, {{420, 240}, {450, 170}, {490, 230}, {520, 170}}, {LineDoubleDotDash, 3});
    {
        TextRecord r{};
        r.font = Font(12);
        r.anchor = {560, 170};
        // 8 bytes: the CR LF counts, the terminator does not.
        const std::string text = "Text\r\nAB";
        r.textLength = static_cast<uint32_t>(text.size());
        records[FixText] = RecordBytes(ElementText, r, text);
    }
    {
        // Both squares run the same way round, so the inner one stays open under an even-odd rule
        // but would be painted under nonzero winding.
        std::vector<tagPOINTF> points = Square(20, 280, 120, 380);
        const std::vector<tagPOINTF> hole = Square(50, 310, 90, 350);
        points.insert(points.end(), hole.begin(), hole.end());
        records[FixFillWithHole] = Fill(points, {FillSolid, 9});
    }
    records[FixHatchFill] = Fill(Square(160, 280, 240, 360), {FillHorizontalLines, 0});
    {
        AnnotationRecord r{};
        r.pen = {LineThinSolid, 0};
        r.font = Font(0);
        const std::vector<tagPOINTF> points{{300, 380}, {340, 320}, {400, 320}};
        r.pointCount = static_cast<uint32_t>(points.size());
        // The two numbers differ, so a label shows which of them it was made from.
        r.systemNumber = 17;
        r.displayNumber = 8;
        r.labelAnchor = {400, 300};
        std::strcpy(r.label, "No.$");
        records[FixAnnotation] = RecordBytes(ElementAnnotation, r, PointBytes(points));
    }
    {
        DimensionRecord r{};
        r.pen = {LineThinSolid, 0};
        r.font = Font(0);
        // Two verticals at x 440 and 600 from y 380 to 300, then the ends of the line joining them
        // at y 320.
        const tagPOINTF points[6] = {{440, 380}, {440, 300}, {600, 380}, {600, 300}, {440, 320}, {600, 320}};
        std::memcpy(r.points, points, sizeof(points));
        r.labelAnchor = {500, 296};
        std::strcpy(r.label, "100$");
        records[FixDimension] = RecordBytes(ElementDimension, r);
    }
    {
        PointRecord r{};
        r.pen = {LineThinSolid, 9};
        r.point = {650, 300};
        records[FixPoint] = RecordBytes(ElementPoint, r);
    }
    {
        NumberedPointRecord r{};
        r.pen = {LineThinSolid, 9};
        r.font = Font(9);
        r.point = {650, 350};
        r.systemNumber = 3;
        r.displayNumber = 4;
        std::strcpy(r.label, "P$");
        records[FixNumberedPoint] = RecordBytes(ElementNumberedPoint, r);
    }
    records[FixPicture] = PictureBytes({20, 420}, {20, 500}, {140, 500}, {140, 420}, RedBluePng(40, 20));
    {
        RayFigureRecord r{};
        r.pen = {LineThinSolid, 2};
        r.subtype = RaysWithCircle;
        r.rayCount = 6;
        r.centre = {220, 460};
        r.radius1 = {260, 460};
        r.radius2 = {240, 460};
        records[FixRayFigure] = RecordBytes(ElementRayFigure, r);
    }
    records[FixPartFigure] =
        PartFigureBytes({300, 420}, {300, 500}, {400, 500}, {400, 420}, SamplePartFile(50, 40));
    records[FixWhiteLine] = Line({700, 30}, {780, 30}, LineThickSolid, 15);
    records[FixUnknownColourFill] = Fill(Square(700, 160, 780, 240), {FillSolid, 16});
    // Crosses the square above at half height and sticks out 10 units on both sides, so the line
    // is seen over the fill and over the page.
    records[FixUnknownColourLine] = Line({690, 200}, {790, 200}, LineThickSolid, 16);
    records[FixDeletedLine] = Line({700, 60}, {780, 60}, LineThickSolid, 13);
    records[FixHiddenLine] = Line({700, 90}, {780, 90}, LineThickSolid, 13);

    StreamBuilder builder(ExampleHead());
    for (size_t i = 0; i < records.size(); ++i) {
        Bytes& bytes = records[i];
        ElementHeader header;
        // The header is copied out, changed and copied back, which avoids reading the byte buffer
        // through a struct pointer and leaves the body as it is.
        std::memcpy(&header, bytes.data(), sizeof(header));
        for (size_t s : selected) {
            if (s == i) {
                header.state = StateSelected;
            }
        }
        // Comes after the selection, so this line stays deleted even when its index is in
        // selected.
        if (i == FixDeletedLine) {
            header.state = StateDeleted;
        }
        if (i == FixHiddenLine) {
            header.drawingBit = 2; // an attached drawing that the main drawing does not show
        }
        std::memcpy(bytes.data(), &header, sizeof(header));
        builder.Add(bytes);
    }
    return builder;
}
