/*
 * Builds files of two earlier formats in memory, converts them in place and compares the result
 * with the records expected today. OldFile writes the oldest format for zp7312, IntermediateFile
 * the intermediate one for Zp7313; ConvertOld and ConvertIntermediate return the answer together
 * with the bytes left in the file. RecordsOf cuts a converted image into records, starting just
 * behind its head. The answers differ in sense: Zp7313 gives 0 for a converted file, while zp7312
 * gives 0 for a file of another format and 1 even when damaged input was left unconverted.
 */
#include "engine/store/OldFormats.h"

#include "Delvane.h"
#include "engine/store/DimensionLines.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/CodePage.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file of the oldest format: the 48-byte head, then bodies as given.
class OldFile {
public:
    // The box holds four different numbers and the two scales differ, so a swapped field shows up
    // in a comparison. The version is a parameter so that a file can be made that is wrong in
    // nothing else.
    explicit OldFile(uint32_t version = OldestFormatVersion) {
        head_.magic = StoreMagic;
        head_.version = version;
        head_.paper = 8;
        head_.orientation = OrientationLandscape;
        head_.scaleX = Scale96;
        head_.scaleY = Scale120;
        head_.left = 1;
        head_.top = 2;
        head_.right = 30;
        head_.bottom = 40;
    }
    // The body comes by value, so setting its kind leaves the caller's struct alone and one struct
    // can be added several times. The variable bytes follow directly, and nothing checks them
    // against a count in the body: that is how the tests make a list that is cut short.
    template <class Body> OldFile& Add(uint32_t kind, Body body, std::string_view variable = {}) {
        body.kind = kind;
        Append(&body, sizeof(body));
        Append(variable.data(), variable.size());
        return *this;
    }
    // Takes bytes as they are, for what Add cannot express, such as a kind without any body.
    OldFile& Raw(std::string_view bytes) {
        Append(bytes.data(), bytes.size());
        return *this;
    }
    // The old end mark is a bare kind of four bytes, while today's EndRecord takes 16. Build never
    // adds one, so a test that leaves this call out gets a stream that simply stops.
    OldFile& End() {
        const uint32_t end = ElementEnd;
        Append(&end, sizeof(end));
        return *this;
    }
    Bytes Build() const {
        Bytes bytes(sizeof(head_));
        std::memcpy(bytes.data(), &head_, sizeof(head_));
        bytes.insert(bytes.end(), body_.begin(), body_.end());
        return bytes;
    }
    OldDrawingHead& Head() { return head_; }

private:
    void Append(const void* data, size_t size) {
        const auto* p = static_cast<const BYTE*>(data);
        body_.insert(body_.end(), p, p + size);
    }
    OldDrawingHead head_{};
    Bytes body_;
};

// Add copies the bytes at once, so the points need only live until that call returns.
std::string_view AsBytes(const std::vector<tagPOINTF>& points) {
    return PointBytes(points);
}

struct Converted {
    uint8_t result;
    Bytes bytes;
};

// With isDrawing 1 the result starts with a DrawingSetBlock, with 0 with a PartHeader; the caller
// has to pass the matching size to RecordsOf. An answer of 1 does not prove a conversion, so tests
// must look at the bytes too.
Converted ConvertOld(const Bytes& input, uint8_t isDrawing = 1, const char* title = "Plan",
                     double scale = Scale96) {
    auto file = MemFileOf(input);
    const uint8_t result = zp7312(file.get(), CString(title), scale, isDrawing);
    return {result, ContentOf(*file)};
}

// The records of a converted image, as byte strings, the EndRecord last.
std::vector<Bytes> RecordsOf(const Bytes& image, ULONGLONG first) {
    auto file = MemFileOf(image);
    RecordWalker walker(*file, first);
    std::vector<Bytes> records;
    for (;;) {
        const WalkStep step = walker.Next();
        if (step == WalkStep::Record || step == WalkStep::End) {
            const auto begin = image.begin() + static_cast<long>(walker.Position());
            // The length in the header counts the record from its first byte, header included, so
            // begin plus length is where the next record starts. The EndRecord is cut out in the
            // same way.
            records.emplace_back(begin, begin + walker.Header().length);
            if (step == WalkStep::End) {
                EXPECT_EQ(walker.EndPosition(), image.size()) << "bytes after the EndRecord";
                return records;
            }
            continue;
        }
        // Any other step means the walk can go no further. The failure is recorded here and the
        // loop left, since asking again would not bring an EndRecord.
        ADD_FAILURE() << "the converted image does not walk to an EndRecord";
        return records;
    }
}

DrawingSetBlock HeadOf(const Bytes& image) {
    DrawingSetBlock head{};
    std::memcpy(&head, image.data(), sizeof(head));
    return head;
}

// The font expected wherever the old record names none, and also the face for those that give only
// a size. The size is in tenths of a point, so the default of 120 is 12 points.
FontBlock SongFont(uint32_t size = 120) {
    FontBlock font{};
    // The record stores the face name in GBK, not in UTF-8, so the literal is converted first. The
    // copy takes no terminating zero; the zeroed block supplies it.
    const CString face = GbkFromUtf8("宋体");
    std::memcpy(font.face, face.GetString(), static_cast<size_t>(face.GetLength()));
    font.size = size;
    return font;
}

} // namespace

TEST(OldFormats, OldFontSizesBecomeTenths) {
    // Times ten does not hold for the small sizes: 6 goes down to 50 and 7 up to 75. From 8 on,
    // the cases here are ten times the old number, and that includes 30.
    struct Case {
        uint32_t points, tenths;
    } cases[] = {{5, 50}, {6, 50}, {7, 75}, {8, 80}, {12, 120}, {72, 720}, {30, 300}};
    for (const Case& c : cases) {
        EXPECT_EQ(OldFontSizeToTenths(c.points), c.tenths) << c.points;
    }
}

TEST(OldFormats, FilesOfAnotherFormatAreLeftAlone) {
    // Only the version differs from a file that would be converted, so the 0 can come from nothing
    // else. The bytes must be the same afterwards, since the caller still has to open the file in
    // its own format.
    const Bytes newer = OldFile(0x1004).End().Build();
    EXPECT_EQ(ConvertOld(newer).result, 0);
    EXPECT_EQ(ConvertOld(newer).bytes, newer);
    // Forty bytes cannot hold the 48-byte head, so the answer must be 0 before any field past the
    // end is used.
    const Bytes cut(newer.begin(), newer.begin() + 40);
    EXPECT_EQ(ConvertOld(cut).result, 0);
    EXPECT_EQ(ConvertOld(cut).bytes, cut);
}

TEST(OldFormats, TheDrawingHeadIsANewStreamsWithTheOldPageAndScale) {
    // The title field has 100 bytes: of the 150 letters the first 99 stay and the last byte
    // remains zero.
    const std::string title(150, 'T');
    const Converted c = ConvertOld(OldFile().End().Build(), 1, title.c_str());
    ASSERT_EQ(c.result, 1);
    // Paper, orientation and the vertical scale come from the old head. The old box of 1, 2, 30,
    // 40 does not become the margins; a drawing gets the fixed ones given here.
    DrawingSetBlock expected =
        NewDrawingSetBlock(8, OrientationLandscape, 0, Scale96, Scale120, RECT{191, 254, 191, 254});
    std::memset(expected.title, 'T', 99);
    // A file without records turns into a head and an EndRecord and nothing else, so there is no
    // trailing block either.
    ASSERT_EQ(c.bytes.size(), sizeof(DrawingSetBlock) + sizeof(EndRecord));
    const DrawingSetBlock head = HeadOf(c.bytes);
    // Comparing the whole block also covers the fields that have no check of their own, such as
    // the series and the drawings.
    EXPECT_EQ(std::memcmp(&head, &expected, sizeof(head)), 0);
    EXPECT_EQ(head.title[99], 0);
}

TEST(OldFormats, EveryKindConvertsToTodaysRecord) {
    const std::vector<tagPOINTF> three{{1, 2}, {3, 4}, {5, 6}};
    // Each record is added here in the old layout and pushed to expected in today's layout, in the
    // same order, because the two lists are compared by index at the end. A new kind needs both
    // steps at the same place.
    OldFile old;
    std::vector<Bytes> expected;

    OldLine line{};
    line.pen = {LineDashed, 3};
    line.from = {10, 20};
    line.to = {30, 40};
    old.Add(ElementLine, line);
    LineRecord newLine{};
    newLine.pen = line.pen;
    newLine.from = line.from;
    newLine.to = line.to;
    expected.push_back(RecordBytes(ElementLine, newLine));

    // Both kinds share one old body and one new one; only the kind number tells them apart, so
    // each needs a pass of its own.
    for (uint32_t kind : {ElementFreehand, ElementSpline}) {
        OldPointList list{};
        list.pen = {LineThickSolid, 4};
        list.pointCount = 3;
        old.Add(kind, list, AsBytes(three));
        PointListRecord r{};
        r.pen = list.pen;
        r.pointCount = 3;
        expected.push_back(RecordBytes(kind, r, AsBytes(three)));
    }

    OldCircle circle{};
    circle.pen = {LineThinSolid, 1};
    circle.fill = {FillSolid, 9};
    circle.centre = {100, 100};
    circle.rim = {130, 140};
    old.Add(ElementCircle, circle);
    CircleRecord newCircle{};
    newCircle.pen = circle.pen;
    newCircle.fill = circle.fill;
    newCircle.centre = circle.centre;
    newCircle.rim = circle.rim;
    expected.push_back(RecordBytes(ElementCircle, newCircle));

    OldArc arc{};
    arc.pen = {LineDashDot, 2};
    std::copy(three.begin(), three.end(), arc.points);
    old.Add(ElementArc, arc);
    // Arcs and ellipses share today's record, which has a fill. The old arc has none to give, so
    // that field must stay zero here, while the ellipses below carry theirs over.
    ThreePointRecord newArc{};
    newArc.pen = arc.pen;
    std::copy(three.begin(), three.end(), newArc.points);
    expected.push_back(RecordBytes(ElementArc, newArc));

    for (uint32_t kind : {ElementEllipse, ElementHalfEllipse}) {
        OldEllipse ellipse{};
        ellipse.pen = {LineThinSolid, 5};
        ellipse.fill = {FillGrid, 6};
        std::copy(three.begin(), three.end(), ellipse.points);
        old.Add(kind, ellipse);
        ThreePointRecord r{};
        r.pen = ellipse.pen;
        r.fill = ellipse.fill;
        std::copy(three.begin(), three.end(), r.points);
        expected.push_back(RecordBytes(kind, r));
    }

    OldRectangle rect{};
    rect.pen = {LineThickDashed, 7};
    rect.fill = {FillNone, 0};
    // Different values in every corner, so that corners stored in another order would not compare
    // equal.
    for (int i = 0; i < 4; ++i) {
        rect.corners[i] = {float(i), float(10 * i)};
    }
    old.Add(ElementRectangle, rect);
    RectangleRecord newRect{};
    newRect.pen = rect.pen;
    newRect.fill = rect.fill;
    std::copy(std::begin(rect.corners), std::end(rect.corners), newRect.corners);
    expected.push_back(RecordBytes(ElementRectangle, newRect));

    OldBezier bezier{};
    for (int i = 0; i < 4; ++i) {
        bezier.points[i] = {float(i), float(i * i)};
    }
    old.Add(ElementBezier, bezier);
    BezierRecord newBezier{};
    std::copy(std::begin(bezier.points), std::end(bezier.points), newBezier.points);
    expected.push_back(RecordBytes(ElementBezier, newBezier));

    OldText text{};
    text.fontSize = 9;
    text.colour = 12;
    text.angle = 45;
    text.italic = 1;
    text.textLength = 2;
    text.anchor = {50, 60};
    old.Add(ElementText, text, "AB");
    TextRecord newText{};
    // The old size of 9 points becomes 90 tenths and the angle of 45 degrees becomes 450 tenths.
    // Colour and italic move from the record itself into its font block.
    newText.font = SongFont(90);
    newText.font.colour = 12;
    newText.font.angle = 450;
    newText.font.italic = 1;
    newText.anchor = text.anchor;
    newText.textLength = 2;
    expected.push_back(RecordBytes(ElementText, newText, "AB"));

    OldPointList fill{};
    fill.pen = {FillHorizontalLines, 2}; // a FillStyle in the pen's place
    fill.pointCount = 3;
    old.Add(ElementFill, fill, AsBytes(three));
    FillRecord newFill{};
    newFill.fill = {FillHorizontalLines, 2};
    newFill.pointCount = 3;
    expected.push_back(RecordBytes(ElementFill, newFill, AsBytes(three)));

    OldPointList leader{};
    leader.pen = {LineThinSolid, 0};
    leader.pointCount = 3;
    old.Add(ElementAnnotation, leader, AsBytes(three));
    AnnotationRecord annotation{};
    annotation.font = SongFont();
    annotation.pointCount = 3;
    // Annotation lines belong to series 1. The first one gets system number 0 but display number
    // 1, as the two counters start apart.
    annotation.seriesIndex = 1;
    annotation.systemNumber = 0;
    annotation.displayNumber = 1;
    // The label stands 18 units above the last point of the leader: (5, 6) gives (5, -12).
    annotation.labelAnchor = {5, 6 - 18.0f};
    annotation.label[0] = '$';
    expected.push_back(RecordBytes(ElementAnnotation, annotation, AsBytes(three)));

    OldDimension dimension{};
    dimension.mode = DimensionHorizontal;
    dimension.pen = {LineThinSolid, 3};
    dimension.points[0] = {0, 0};
    dimension.points[1] = {100, 20};
    dimension.points[2] = {50, 60};
    old.Add(ElementDimension, dimension);
    // The old record keeps only the three points that define the dimension; the other four are
    // computed. The expected values come from the same routine as the converter's, so this checks
    // where the points are stored and not their geometry.
    tagPOINTF p[7]{dimension.points[0], dimension.points[1], dimension.points[2]};
    int32_t angle = 0;
    ComputeDimensionLines(p, &angle, DimensionHorizontal, Scale96);
    DimensionRecord newDimension{};
    newDimension.pen = dimension.pen;
    newDimension.font = SongFont();
    newDimension.font.angle = angle;
    // Today's record does not keep the order of the computed array: each measured point is
    // followed by its computed partner, then come p[5] and p[6]. The label anchor is taken from
    // p[2] as it stands after the call, so the call must come first.
    const tagPOINTF order[6] = {p[0], p[3], p[1], p[4], p[5], p[6]};
    std::copy(std::begin(order), std::end(order), newDimension.points);
    newDimension.labelAnchor = p[2];
    expected.push_back(RecordBytes(ElementDimension, newDimension));

    OldPoint point{};
    point.pen = {LineThinSolid, 8};
    point.point = {7, 8};
    old.Add(ElementPoint, point);
    PointRecord newPoint{};
    newPoint.pen = point.pen;
    newPoint.point = point.point;
    expected.push_back(RecordBytes(ElementPoint, newPoint));

    OldNumberedPoint numbered{};
    numbered.fontSize = 12;
    numbered.colour = 4;
    numbered.bold = 1;
    numbered.point = {70, 80};
    numbered.displayNumber = 17;
    old.Add(ElementNumberedPoint, numbered);
    NumberedPointRecord newNumbered{};
    newNumbered.font = SongFont(120);
    newNumbered.font.colour = 4;
    newNumbered.font.bold = 1;
    newNumbered.point = numbered.point;
    // Numbered points belong to series 0. The system number is given out anew from 0, while the
    // display number of 17 is kept from the old record.
    newNumbered.seriesIndex = 0;
    newNumbered.systemNumber = 0;
    newNumbered.displayNumber = 17;
    newNumbered.label[0] = '$';
    expected.push_back(RecordBytes(ElementNumberedPoint, newNumbered));

    // The length must be given, because the bytes contain zeros: without it the string would end
    // after two bytes.
    const std::string image("\xFF\xD8\0\0\xFF\xD9", 6);
    OldPicture picture{};
    picture.imageLength = static_cast<uint32_t>(image.size());
    picture.pen = {LineThinSolid, 1};
    for (int i = 0; i < 4; ++i) {
        picture.corners[i] = {float(100 + i), float(200 - i)};
    }
    old.Add(ElementPicture, picture, image);
    PictureRecord newPicture{};
    newPicture.imageLength = picture.imageLength;
    newPicture.pen = picture.pen;
    std::copy(std::begin(picture.corners), std::end(picture.corners), newPicture.corners);
    expected.push_back(RecordBytes(ElementPicture, newPicture, image));

    OldRayFigure rays{};
    rays.subtype = StarPolygon;
    rays.rayCount = 8;
    rays.centre = {1, 1};
    rays.radius1 = {2, 2};
    rays.radius2 = {3, 3};
    old.Add(ElementRayFigure, rays);
    RayFigureRecord newRays{};
    newRays.subtype = rays.subtype;
    newRays.rayCount = rays.rayCount;
    newRays.centre = rays.centre;
    newRays.radius1 = rays.radius1;
    newRays.radius2 = rays.radius2;
    expected.push_back(RecordBytes(ElementRayFigure, newRays));

    // A part figure holding an old part file with one line.
    OldFile inner;
    OldLine innerLine{};
    innerLine.to = {5, 5};
    const Bytes innerBytes = inner.Add(ElementLine, innerLine).End().Build();
    OldPartFigure part{};
    part.style = {LineThinSolid, 2};
    for (int i = 0; i < 4; ++i) {
        part.corners[i] = {float(i), float(i)};
    }
    // The length of the old payload. Converting makes the payload a different size, so the new
    // record needs its length taken afresh from the converted bytes, as below.
    part.partLength = static_cast<uint32_t>(innerBytes.size());
    old.Add(ElementPartFigure, part,
            std::string_view(reinterpret_cast<const char*>(innerBytes.data()), innerBytes.size()));
    // The nested file is converted on its own as a part, and the outer conversion must embed
    // exactly these bytes. This ties the recursion to the result of a direct call.
    const Converted innerConverted = ConvertOld(innerBytes, 0);
    PartFigureRecord newPart{};
    newPart.pen = part.style;
    std::copy(std::begin(part.corners), std::end(part.corners), newPart.corners);
    newPart.partLength = static_cast<uint32_t>(innerConverted.bytes.size());
    expected.push_back(
        RecordBytes(ElementPartFigure, newPart,
                    std::string_view(reinterpret_cast<const char*>(innerConverted.bytes.data()),
                                     innerConverted.bytes.size())));
    // RecordsOf returns the EndRecord as the last entry, so it has to be expected too or the
    // counts would differ by one.
    expected.push_back(EndRecordBytes());

    const Converted c = ConvertOld(old.End().Build());
    ASSERT_EQ(c.result, 1);
    const std::vector<Bytes> records = RecordsOf(c.bytes, sizeof(DrawingSetBlock));
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i], expected[i]) << "record " << i;
    }
    // Series 0 numbered one point, series 1 one annotation line.
    const DrawingSetBlock head = HeadOf(c.bytes);
    EXPECT_EQ(head.series[0].nextSystemNumber, 1u);
    EXPECT_EQ(head.series[1].nextDisplayNumber, 2u);

    // The inner part: a PartHeader from the old box and the line with drawing bit 0xFFFFFFFF.
    PartHeader innerHead{};
    std::memcpy(&innerHead, innerConverted.bytes.data(), sizeof(innerHead));
    // A part keeps the old box in its header: 30 and 40 are the values set by the constructor of
    // OldFile.
    EXPECT_EQ(innerHead.right, 30);
    EXPECT_EQ(innerHead.bottom, 40);
    const std::vector<Bytes> innerRecords = RecordsOf(innerConverted.bytes, sizeof(PartHeader));
    ASSERT_EQ(innerRecords.size(), 2u);
    EXPECT_EQ(ReadAt<uint32_t>(innerRecords[0], 4), 0xFFFFFFFFu);
}

TEST(OldFormats, AnnotationLinesAreNumberedBySeriesOrByTheRunningNumber) {
    OldFile old;
    OldPointList leader{};
    leader.pointCount = 1;
    // With a single point the leader's last point is also its first. The label goes to 60 - 18 =
    // 42.
    const std::vector<tagPOINTF> one{{40, 60}};
    for (int i = 0; i < 3; ++i) {
        old.Add(ElementAnnotation, leader, AsBytes(one));
    }
    const Bytes input = old.End().Build();

    // In a drawing the three lines take numbers from series 1: system numbers 0, 1, 2 and display
    // numbers 1, 2, 3. The head must then hold the next free ones, 3 and 4, or a line drawn later
    // would repeat a number.
    const Converted drawing = ConvertOld(input, 1);
    const std::vector<Bytes> records = RecordsOf(drawing.bytes, sizeof(DrawingSetBlock));
    ASSERT_EQ(records.size(), 4u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadAt<uint32_t>(records[i], offsetof(AnnotationRecord, systemNumber)), i);
        EXPECT_EQ(ReadAt<uint32_t>(records[i], offsetof(AnnotationRecord, displayNumber)), i + 1);
        EXPECT_EQ(ReadAt<char>(records[i], offsetof(AnnotationRecord, label)), '$');
        EXPECT_EQ(ReadAt<float>(records[i], offsetof(AnnotationRecord, labelAnchor) + 4), 42.0f);
    }
    const DrawingSetBlock head = HeadOf(drawing.bytes);
    EXPECT_EQ(head.series[1].nextSystemNumber, 3u);
    EXPECT_EQ(head.series[1].nextDisplayNumber, 4u);

    // The same bytes read as a part have no series in the head to count with. The display numbers
    // still run from 1 to 3, but the label stays empty instead of getting the "$" that stands for
    // the number.
    const Converted part = ConvertOld(input, 0);
    const std::vector<Bytes> partRecords = RecordsOf(part.bytes, sizeof(PartHeader));
    ASSERT_EQ(partRecords.size(), 4u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadAt<uint32_t>(partRecords[i], offsetof(AnnotationRecord, displayNumber)), i + 1);
        EXPECT_EQ(ReadAt<char>(partRecords[i], offsetof(AnnotationRecord, label)), 0);
    }
}

TEST(OldFormats, DamagedInputsLeaveTheFileAsItWas) {
    OldPointList list{};
    // Two points need 16 bytes; the case below that uses this list supplies 12.
    list.pointCount = 2;
    OldPointList huge{};
    // Eight times this count is exactly 2 to the power of 32. A 32-bit product would be 0, and the
    // record would pass as a list without points.
    huge.pointCount = 0x20000000; // 8n passes 32 bits
    OldDimension dimension{};
    dimension.points[1] = {100, 0};
    OldLine line{};
    struct Case {
        const char* name;
        Bytes input;
        double scale;
    } cases[] = {
        {"unknown kind", OldFile().Add(ElementLine, line).Raw(std::string("\x05\0\0\0", 4)).End().Build(),
         Scale96},
        {"short body", OldFile().Add(ElementLine, line).Raw(std::string("\x2B\x80\0\0\0\0", 6)).Build(),
         Scale96},
        {"points cut short", OldFile().Add(ElementFreehand, list, std::string(12, '\0')).Build(), Scale96},
        {"record beyond 32 bits", OldFile().Add(ElementFreehand, huge).End().Build(), Scale96},
        {"dimension without a scale", OldFile().Add(ElementDimension, dimension).End().Build(), 0.0},
    };
    // The first two cases begin with a good line, so the converter has already handled a record
    // when it meets the damage. Nothing of that may reach the file: it is replaced as a whole or
    // not at all. The answer is 1 all the same, so only the bytes show that it was left alone.
    for (const Case& c : cases) {
        const Converted converted = ConvertOld(c.input, 1, "Plan", c.scale);
        EXPECT_EQ(converted.result, 1) << c.name;
        EXPECT_EQ(converted.bytes, c.input) << c.name;
    }
}

TEST(OldFormats, EdgesOfTheOldRecords) {
    // An empty part figure disappears; a leader without points keeps its label above the origin; a
    // stream that stops between records gets its EndRecord; old angles saturate.
    OldPartFigure emptyPart{};
    OldPointList noLeader{};
    OldText text{};
    // Ten times this angle is 3,000,000,000, more than a 32-bit integer holds, so the converted
    // angle stops at the largest value, 2,147,483,647.
    text.angle = 300000000;
    const Converted c = ConvertOld(OldFile()
                                       .Add(ElementPartFigure, emptyPart)
                                       .Add(ElementAnnotation, noLeader)
                                       .Add(ElementText, text)
                                       .Build());
    const std::vector<Bytes> records = RecordsOf(c.bytes, sizeof(DrawingSetBlock));
    // Three bodies went in and no end mark. The empty part figure is dropped and an EndRecord is
    // added, which makes three again, so the kinds are checked one by one.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(ReadAt<uint32_t>(records[0], 0), uint32_t(ElementAnnotation));
    EXPECT_EQ(ReadAt<float>(records[0], offsetof(AnnotationRecord, labelAnchor)), 0.0f);
    EXPECT_EQ(ReadAt<float>(records[0], offsetof(AnnotationRecord, labelAnchor) + 4), -18.0f);
    EXPECT_EQ(ReadAt<int32_t>(records[1], offsetof(TextRecord, font) + offsetof(FontBlock, angle)),
              INT32_MAX);
    EXPECT_EQ(ReadAt<uint32_t>(records[2], 0), uint32_t(ElementEnd));
}

TEST(OldFormats, PartsNestedTooDeepGoThroughUnconverted) {
    OldLine line{};
    Bytes part = OldFile().Add(ElementLine, line).End().Build();
    // Eighteen figures around one line are two more than get converted. Below the sixteenth level
    // there is still a whole old file with a figure of its own in it.
    for (int level = 0; level < 18; ++level) {
        OldPartFigure figure{};
        figure.partLength = static_cast<uint32_t>(part.size());
        // The new file is built completely, with a copy of the old bytes, before the assignment
        // replaces the vector that the view points into.
        part = OldFile()
                   .Add(ElementPartFigure, figure,
                        std::string_view(reinterpret_cast<const char*>(part.data()), part.size()))
                   .End()
                   .Build();
    }
    const Converted c = ConvertOld(part);
    EXPECT_EQ(c.result, 1);
    const std::vector<Bytes> records = RecordsOf(c.bytes, sizeof(DrawingSetBlock));
    ASSERT_EQ(records.size(), 2u);
    // Sixteen levels are converted; below them the old bytes stand as they were, old head first.
    Bytes inner = records[0];
    for (int level = 0; level < 16; ++level) {
        const Bytes payload(inner.begin() + sizeof(PartFigureRecord), inner.end());
        const std::vector<Bytes> nested = RecordsOf(payload, sizeof(PartHeader));
        ASSERT_EQ(nested.size(), 2u) << level;
        inner = nested[0];
    }
    const Bytes payload(inner.begin() + sizeof(PartFigureRecord), inner.end());
    EXPECT_EQ(ReadAt<uint32_t>(payload, offsetof(OldDrawingHead, version)), OldestFormatVersion);
}

namespace {

// An intermediate file: its head, a TrailingBlock, then records in today's frame.
Bytes IntermediateFile(const std::vector<Bytes>& records, std::string_view trailing = "TB") {
    IntermediateSetBlock head{};
    DrawingSetBlock current = ExampleHead();
    // The title is cleared first because the eight letters are copied without a terminating zero,
    // and the test later reads the title as a string.
    std::memset(current.title, 0, sizeof(current.title));
    std::memcpy(current.title, "Old plan", 8);
    // The length in the head must match the bytes put in behind it, because the records start that
    // far after the head.
    current.trailingLength = static_cast<uint32_t>(trailing.size());
    // The intermediate head begins with the same bytes as today's, so they are copied as one
    // piece. The series differ in layout and are filled field by field, and the drawings behind
    // them again go over whole.
    std::memcpy(head.head, &current, sizeof(head.head));
    for (int i = 0; i < MaxSeries; ++i) {
        std::memcpy(head.series[i].name, current.series[i].name, sizeof(head.series[i].name));
        head.series[i].ownerBit = current.series[i].ownerBit;
        head.series[i].seriesKind = current.series[i].seriesKind;
        // The two counters get different values, so that a conversion that mixed them up would
        // show.
        head.series[i].nextSystemNumber = 5;
        head.series[i].nextDisplayNumber = 6;
        std::memcpy(head.series[i].labelTemplate, "P$", 3);
    }
    std::memcpy(head.drawings, current.drawings, sizeof(head.drawings));
    Bytes bytes(sizeof(head));
    std::memcpy(bytes.data(), &head, sizeof(head));
    bytes.insert(bytes.end(), trailing.begin(), trailing.end());
    for (const Bytes& r : records) {
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

// Here 0 is the answer for a converted file and 1 the one for a file left alone, unlike in
// ConvertOld.
Converted ConvertIntermediate(const Bytes& input) {
    auto file = MemFileOf(input);
    const uint8_t result = Zp7313(file.get());
    return {result, ContentOf(*file)};
}

} // namespace

TEST(IntermediateFormat, TheHeadGetsTodaysSeriesRecords) {
    const Converted c = ConvertIntermediate(IntermediateFile({EndRecordBytes()}));
    ASSERT_EQ(c.result, 0);
    // The 2 is the trailing block "TB". It is kept and has to move along with the records, since
    // the head in front of it changes size.
    ASSERT_EQ(c.bytes.size(), sizeof(DrawingSetBlock) + 2 + sizeof(EndRecord));
    const DrawingSetBlock head = HeadOf(c.bytes);
    const DrawingSetBlock example = ExampleHead();
    EXPECT_STREQ(head.title, "Old plan");
    EXPECT_EQ(head.scaleX, example.scaleX);
    EXPECT_EQ(head.series[3].nextSystemNumber, 5u);
    EXPECT_EQ(head.series[3].nextDisplayNumber, 6u);
    // The builder sets no decimals for a series, so the converted record must get 0 and not a byte
    // that belonged to a neighbouring field.
    EXPECT_EQ(head.series[3].decimals, 0);
    EXPECT_STREQ(head.series[3].labelTemplate, "P$");
    EXPECT_EQ(std::memcmp(head.drawings, example.drawings, sizeof(head.drawings)), 0);
    EXPECT_EQ(c.bytes[sizeof(DrawingSetBlock)], 'T');
    EXPECT_EQ(Bytes(c.bytes.end() - 16, c.bytes.end()), EndRecordBytes());
}

TEST(IntermediateFormat, NumberedPointsAndAnnotationLinesMoveTheirMirrorStateUp) {
    Bytes point = SampleRecord(ElementNumberedPoint);
    // In the intermediate layout the mirror state is at 132 with the label right behind it. Today
    // both stand one byte later, at 133 and 134, and 132 is zero. The label must be moved before
    // the state is written, or the state would overwrite its first letter.
    point[132] = FlipBoth; // old place of the mirror state
    std::memset(point.data() + 133, 0, 103);
    std::memcpy(point.data() + 133, "Q$", 2); // old place of the label
    Bytes annotation = SampleRecord(ElementAnnotation);
    annotation[128] = FlipHorizontal;
    // A stray byte on the spot where the mirror state goes. It must be replaced, and not pushed on
    // to 130, which is expected to be zero.
    annotation[129] = 0x55;
    const Bytes line = SampleRecord(ElementLine);
    const Converted c = ConvertIntermediate(IntermediateFile({point, annotation, line}));
    ASSERT_EQ(c.result, 0);
    // Two bytes of trailing block lie between the head and the first record, so the walk has to
    // start behind them.
    const std::vector<Bytes> records = RecordsOf(c.bytes, sizeof(DrawingSetBlock) + 2);
    ASSERT_EQ(records.size(), 4u); // the EndRecord it did not have is written
    EXPECT_EQ(records[0][132], 0);
    EXPECT_EQ(records[0][133], FlipBoth);
    EXPECT_STREQ(reinterpret_cast<const char*>(records[0].data() + 134), "Q$");
    // Everything before the moved fields must stay as it was, as must the annotation line from
    // byte 132 on and the whole line record.
    EXPECT_EQ(std::memcmp(records[0].data(), point.data(), 132), 0);
    EXPECT_EQ(records[1][128], 0);
    EXPECT_EQ(records[1][129], FlipHorizontal);
    EXPECT_EQ(records[1][130], 0);
    EXPECT_EQ(Bytes(records[1].begin() + 132, records[1].end()),
              Bytes(annotation.begin() + 132, annotation.end()));
    EXPECT_EQ(records[2], line);
}

TEST(IntermediateFormat, AnythingButAWholeIntermediateFileIsLeftAlone) {
    Bytes badMagic = IntermediateFile({EndRecordBytes()});
    // Today's offset of the magic fits here, because both heads begin with the same bytes.
    WriteAt<uint32_t>(badMagic, offsetof(DrawingSetBlock, magic), 1);
    Bytes badKind = IntermediateFile({LineBytes({1, 1}, {2, 2}), EndRecordBytes()});
    // The kind is the first field of a record, and the first record follows the head and the two
    // trailing bytes.
    WriteAt<uint32_t>(badKind, sizeof(IntermediateSetBlock) + 2, 40000);
    const Bytes whole = IntermediateFile({EndRecordBytes()});
    struct Case {
        const char* name;
        Bytes input;
    } cases[] = {
        {"small file", Bytes(100, 7)},
        {"head cut short", Bytes(whole.begin(), whole.begin() + 20000)},
        {"trailing block cut short", Bytes(whole.begin(), whole.begin() + sizeof(IntermediateSetBlock) + 1)},
        {"magic missing", badMagic},
        {"unknown kind", badKind},
    };
    // In each case the file must come back byte for byte, even where the head was sound and the
    // fault lies in the records behind it.
    for (const Case& c : cases) {
        const Converted converted = ConvertIntermediate(c.input);
        EXPECT_EQ(converted.result, 1) << c.name;
        EXPECT_EQ(converted.bytes, c.input) << c.name;
    }
}
