/*
 * Copies chosen records out of in-memory streams and checks the copy, the box measured around it
 * and, for a part, the file on disk. Export drives the picture path through zp7109; other tests
 * call CopyFilteredRecords or the make-part command of zp7126. The box starts with left and top at
 * 900000 and right and bottom at 0, grows with the measured shapes and gets 2 added at right and
 * bottom. The copied records move by 1 - left and 1 - top. A part file must hold the same bytes as
 * the clipboard file.
 */
#include "engine/store/FilteredCopy.h"

#include "engine/Delvane.h"
#include "engine/store/PartFileSave.h"
#include "support/DamagedStreams.h"
#include "support/EditFixtures.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

// Found by argument lookup from the assertions; internal to this file.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the four edges, and SCOPED_TRACE(c.box) needs it to compile.
static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

struct ExportResult {
    uint8_t result;
    RECT box;
    Bytes target;
};

// Runs one picture export from a fresh source file, so no case sees what another left behind. A
// null dc is enough for streams without text; the label test passes a real one, because text is
// measured with its font.
ExportResult Export(const Bytes& source, CDC* dc = nullptr) {
    auto file = MemFileOf(source);
    CMemFile target(1024);
    ExportResult out{0, {}, {}};
    out.result = zp7109(file.get(), &target, Scale96, Scale96, dc, &out.box);
    out.target = ContentOf(target);
    return out;
}

tagPOINTF LinePoint(const Bytes& record, bool end) {
    return ReadAt<tagPOINTF>(record, end ? offsetof(LineRecord, to) : offsetof(LineRecord, from));
}

// Looks at the drawing that is current, not at drawing 0, since the export marks the orientation
// there. The stream must hold at least a whole DrawingSetBlock; the copy does not check it.
int16_t OrientationOf(const Bytes& stream) {
    DrawingSetBlock head;
    std::memcpy(&head, stream.data(), sizeof(head));
    return head.drawings[head.currentDrawing].orientation;
}

// The environment variable wins over the system's temporary folder. The name is the same in every
// run, so the tests that count files remove their own subfolder first: a file left from an earlier
// run would change the count.
std::filesystem::path OutputFolder() {
    const char* folder = std::getenv("VELMORA_TEST_OUTPUT");
    std::filesystem::path dir = folder ? folder : std::filesystem::temp_directory_path();
    dir /= "filtered-copy";
    std::filesystem::create_directories(dir);
    return dir;
}

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A default-constructed directory iterator is the end, so this counts the entries of dir itself,
// folders and links included, without going down into subfolders.
size_t FilesIn(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(FilteredCopy, ExportMovesTheCopyToTheBoxAndMarksItsOrientation) {
    // In the first case x runs from 100 to 300: right is 300 + 2 = 302, and the far end moves to
    // 300 - 100 + 1 = 201. The box is then 202 by 202, and equal sides count as portrait; 402 by
    // 102 is landscape. In the last case the edge 10.9 is cut to 10 but the point keeps its
    // fraction, giving 10.9 - 10 + 1 = 1.9.
    struct Case {
        tagPOINTF from, to;
        RECT box;
        tagPOINTF movedFrom, movedTo;
        int16_t orientation;
    } cases[] = {
        {{100, 50}, {300, 250}, {100, 50, 302, 252}, {1, 1}, {201, 201}, OrientationPortrait},
        {{0, 0}, {400, 100}, {0, 0, 402, 102}, {1, 1}, {401, 101}, OrientationLandscape},
        {{10.9f, 10.9f}, {20.9f, 20.9f}, {10, 10, 22, 22}, {1.9f, 1.9f}, {11.9f, 11.9f}, OrientationPortrait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        StreamBuilder builder;
        builder.Trailing("dropped");
        // The source starts with the opposite orientation, so the check passes only if the export
        // writes the field and does not just carry it over.
        builder.Head().drawings[0].orientation =
            c.orientation == OrientationPortrait ? OrientationLandscape : OrientationPortrait;
        // The line goes in selected and must come out normal and with every drawing bit set, so
        // that the copy no longer depends on the selection or the drawing it came from.
        builder.Add(LineBytes(c.from, c.to, StateSelected));
        const ExportResult out = Export(builder.Build());
        ASSERT_EQ(out.result, 1);
        EXPECT_EQ(out.box, c.box);
        EXPECT_EQ(ReadAt<uint32_t>(out.target, offsetof(DrawingSetBlock, trailingLength)), 0u);
        EXPECT_EQ(OrientationOf(out.target), c.orientation);
        const std::vector<Bytes> records = SplitRecords(out.target, HeadSize);
        // One line and the EndRecord. The trailing text is gone as well, which is why the records
        // start right at HeadSize.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(HeaderOf(records[0]).state, StateNormal);
        EXPECT_EQ(HeaderOf(records[0]).drawingBit, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(LinePoint(records[0], false).x, c.movedFrom.x);
        EXPECT_FLOAT_EQ(LinePoint(records[0], false).y, c.movedFrom.y);
        EXPECT_FLOAT_EQ(LinePoint(records[0], true).x, c.movedTo.x);
        EXPECT_FLOAT_EQ(LinePoint(records[0], true).y, c.movedTo.y);
        EXPECT_EQ(HeaderOf(records[1]).kind, ElementEnd);
    }
}

TEST(FilteredCopy, OnlyVisibleRecordsInTheAcceptedStatesAreCopied) {
    StreamBuilder builder(ThreeDrawingHead(1)); // drawing 1 also shows drawing 0
    builder.Add(TaggedLine(10, StateNormal, 1)).Add(TaggedLine(20, StateSelected, 2));
    builder.Add(TaggedLine(30, StateDeleted, 2)).Add(TaggedLine(40, StateSelected, 4));
    builder.Add(TaggedLine(50, StateSelected, 1));
    // One source file serves the four cases and is not rewound between them, so a copy must find
    // the head whatever position the last one left.
    auto source = builder.File();
    struct Case {
        uint8_t states;
        std::vector<int> tags;
    } cases[] = {{0, {10}}, {1, {20, 50}}, {2, {10, 20, 50}}, {7, {10, 20, 50}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.states));
        CMemFile target(1024);
        RECT box{};
        ASSERT_EQ(CopyFilteredRecords(CopyForPictureExport, source.get(), &target, Scale96, Scale96, nullptr,
                                      nullptr, &box, c.states),
                  1);
        // The copy shifted x by 1 - box.left, so adding box.left - 1 undoes it: with left at 20, a
        // tag stored as 31 reads as 50 again. Without this the expected tags would depend on which
        // records were accepted.
        std::vector<int> tags;
        for (const Bytes& record : SplitRecords(ContentOf(target), HeadSize)) {
            if (HeaderOf(record).kind == ElementLine) {
                tags.push_back(TagOf(record) + box.left - 1); // moved back to where it was
            }
        }
        EXPECT_EQ(tags, c.tags);
    }
}

TEST(FilteredCopy, ExtentsFollowEachKindsDrawnShape) {
    auto boxOf = [](const Bytes& record) {
        StreamBuilder builder;
        builder.Add(record);
        return Export(builder.Build()).box;
    };
    // The rim lies 30 across and 40 down from the centre, so the radius is 50: the box runs from
    // 50 to 150, plus 2 at right and bottom.
    CircleRecord circle{};
    circle.centre = {100, 100};
    circle.rim = {130, 140};
    EXPECT_EQ(boxOf(RecordBytes(ElementCircle, circle)), (RECT{50, 50, 152, 152}));

    RayFigureRecord rays{};
    rays.centre = {100, 100};
    // The radius of 10.9 is cut to 10 before it is used: 100 - 10 = 90 on the left. Taking it off
    // uncut would give 89.1 and an edge of 89.
    rays.radius1 = {110.9f, 100};
    rays.radius2 = {100, 130};
    rays.subtype = RaysWithCircle;
    EXPECT_EQ(boxOf(RecordBytes(ElementRayFigure, rays)), (RECT{90, 90, 112, 112}));
    // This subtype is measured by radius2, here 30, so the edges are 70 and 130 + 2 = 132; the one
    // before used radius1.
    rays.subtype = RaysBetweenCircles;
    EXPECT_EQ(boxOf(RecordBytes(ElementRayFigure, rays)), (RECT{70, 70, 132, 132}));
    rays.subtype = StarPolygon; // measured by nothing
    EXPECT_EQ(boxOf(RecordBytes(ElementRayFigure, rays)), (RECT{900000, 900000, 2, 2}));

    // A fill's contour breaks are not points of the shape.
    EXPECT_EQ(boxOf(PointListBytes(ElementFill, {{10, 20}, {30, 20}, {30, 40}, FillContourBreak})),
              (RECT{10, 20, 32, 42}));
    // A spline is measured by its own points, not the curve through them.
    EXPECT_EQ(boxOf(PointListBytes(ElementSpline, {{0, 0}, {50, 80}, {100, 0}})), (RECT{0, 0, 102, 82}));

    // An ellipse reaches its semi-axes; its half keeps the side of the third point.
    ThreePointRecord ellipse{};
    // The first two points end one axis, so the centre is (200, 200) with a semi-axis of 100
    // across; the third point sets 50 upwards. The whole ellipse reaches down to 250 + 2 = 252,
    // while the half stops at its axis, 200 + 2 = 202. The checks allow 1 unit of rounding.
    ellipse.points[0] = {100, 200};
    ellipse.points[1] = {300, 200};
    ellipse.points[2] = {200, 150};
    const RECT full = boxOf(RecordBytes(ElementEllipse, ellipse));
    const RECT half = boxOf(RecordBytes(ElementHalfEllipse, ellipse));
    EXPECT_NEAR(full.left, 100, 1);
    EXPECT_NEAR(full.top, 150, 1);
    EXPECT_NEAR(full.right, 302, 1);
    EXPECT_NEAR(full.bottom, 252, 1);
    EXPECT_NEAR(half.top, 150, 1);
    EXPECT_NEAR(half.bottom, 202, 1);
}

TEST(FilteredCopy, LabelsAndTextsAreMeasuredAsDrawn) {
    RenderPage page(64, 64, true);
    CDC* dc = &page.dc;
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = 120;
    // Gives the box the label should have, from the same routine with an empty start box. The
    // length passed includes the terminating zero, hence the + 1.
    auto outline = [&](tagPOINTF at, const char* text, uint8_t flip) {
        RECT box = EmptyMeasuredBox;
        TextOutlineBounds(at.x, at.y, text, static_cast<int32_t>(std::strlen(text) + 1), &font, flip, Scale96,
                          dc, &box);
        return box;
    };
    // Repeats what the export does after measuring a text: take in the record's own point, then
    // widen right and bottom by 2.
    auto grown = [](RECT box, tagPOINTF p) {
        GrowBox(&box, p.x, p.y);
        box.right += 2;
        box.bottom += 2;
        return box;
    };

    // A numbered point labelled "$" with display number 12 measures "12" four units to its right.
    NumberedPointRecord point{};
    point.font = font;
    point.point = {200, 100};
    point.displayNumber = 12;
    std::strcpy(point.label, "$");
    StreamBuilder numbered;
    numbered.Add(RecordBytes(ElementNumberedPoint, point));
    const RECT twelve = outline({204, 100}, "12", FlipNone);
    // An outline that measured nothing would leave both sides of the next comparison at the empty
    // box, and the test would pass without having measured a glyph.
    ASSERT_GT(twelve.right, twelve.left);
    EXPECT_EQ(Export(numbered.Build(), dc).box, grown(twelve, point.point));

    // A dimension line's label stands as it is: "$" is one character.
    DimensionRecord dimension{};
    dimension.font = font;
    // The points all sit on the label's anchor, so that they add just that one point and the label
    // alone decides the size of the box.
    for (tagPOINTF& p : dimension.points) {
        p = {300, 300};
    }
    dimension.labelAnchor = {300, 300};
    std::strcpy(dimension.label, "$");
    StreamBuilder dimensioned;
    dimensioned.Add(RecordBytes(ElementDimension, dimension));
    EXPECT_EQ(Export(dimensioned.Build(), dc).box, grown(outline({300, 300}, "$", FlipNone), {300, 300}));

    // A text flipped horizontally is mirrored about the middle of its own box: the 5-unit margin
    // that stood left of the anchor now stands right of the text.
    const RECT plain = outline({100, 100}, "WIDE", FlipNone);
    const RECT mirrored = outline({100, 100}, "WIDE", FlipHorizontal);
    // The anchor is at 100 and the margin is 5, hence 95. If the plain box ended at 180, the
    // mirrored one would run from 100 to 185.
    EXPECT_EQ(plain.left, 95);
    EXPECT_NEAR(mirrored.left, 100, 1);
    EXPECT_NEAR(mirrored.right, plain.right + 5, 1);
    EXPECT_EQ(mirrored.top, plain.top);
    EXPECT_EQ(outline({100, 100}, "WIDE", FlipVertical).bottom, plain.bottom);
    StreamBuilder texts;
    Bytes text = TextBytes({100, 100}, "WIDE");
    WriteAt<uint8_t>(text, offsetof(TextRecord, flip), FlipHorizontal);
    std::memcpy(text.data() + offsetof(TextRecord, font), &font, sizeof(font));
    texts.Add(text);
    RECT want = mirrored;
    want.right += 2;
    want.bottom += 2;
    EXPECT_EQ(Export(texts.Build(), dc).box, want);
}

TEST(FilteredCopy, AnEmptyCopyAndHugeCoordinatesGiveDefinedBoxes) {
    // The deleted line is left out, so the start box stays and only gets the 2 added: right and
    // bottom become 0 + 2. Both sides are then equal, which counts as portrait, and the copy holds
    // just its EndRecord.
    StreamBuilder empty;
    empty.Add(TaggedLine(5, StateDeleted));
    const ExportResult none = Export(empty.Build());
    EXPECT_EQ(none.result, 1);
    EXPECT_EQ(none.box, (RECT{900000, 900000, 2, 2}));
    EXPECT_EQ(OrientationOf(none.target), OrientationPortrait);
    EXPECT_EQ(SplitRecords(none.target, HeadSize).size(), 1u);

    StreamBuilder huge;
    // Values beyond 32 bits are held at the limits: -3e9 gives the lowest integer and 3e9 the
    // highest. The usual + 2 at the right must stop there too, as it would otherwise wrap to a
    // negative edge. At the bottom the NaN counts as 0, so 0 + 2 remains.
    huge.Add(LineBytes({-3e9f, -3e9f}, {3e9f, std::numeric_limits<float>::quiet_NaN()}));
    const ExportResult far = Export(huge.Build());
    EXPECT_EQ(far.result, 1);
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(far.box, (RECT{lo, lo, hi, 2})); // NaN truncates to 0
}

TEST(FilteredCopy, MakePartWritesThePartFileOfTheSelection) {
    const std::filesystem::path dir = OutputFolder() / "make-part";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path part = dir / "two lines.par";
    // The part must replace an existing file, not add to it or give up because it is there.
    std::ofstream(part) << "an older part that this one replaces";

    StreamBuilder builder;
    // The unselected line between the two selected ones must be skipped, since the states argument
    // of the call is 1.
    builder.Add(LineBytes({10, 10}, {50, 10}, StateSelected)).Add(TaggedLine(99));
    builder.Add(LineBytes({10, 30}, {50, 30}, StateSelected));
    auto source = builder.File();
    CMemFile clipboard(1024);
    const CString path(part.string().c_str());
    RECT box{};
    ASSERT_EQ(
        CopyFilteredRecords(CopyForPart, source.get(), &clipboard, Scale96, Scale96, nullptr, &path, &box, 1),
        1);
    const Bytes image = ContentOf(clipboard);
    EXPECT_EQ(FileBytes(part), image);
    EXPECT_EQ(FilesIn(dir), 1u); // no temporary file left beside it
    PartHeader header;
    std::memcpy(&header, image.data(), sizeof(header));
    EXPECT_EQ(header.magic, StoreMagic);
    EXPECT_EQ(header.left, 0);
    EXPECT_EQ(header.top, 0);
    // The measured box is 10, 10, 52, 32. The header stores it moved to the origin, so right is 52
    // - 10 = 42 and bottom 32 - 10 = 22.
    EXPECT_EQ(header.right, 42);
    EXPECT_EQ(header.bottom, 22);
    const std::vector<Bytes> records = SplitRecords(image, sizeof(PartHeader));
    ASSERT_EQ(records.size(), 3u);
    // Each point moves by 1 - 10 = -9 both ways: x 10 and 50 become 1 and 41, y 10 and 30 become 1
    // and 21.
    const tagPOINTF want[2][2] = {{{1, 1}, {41, 1}}, {{1, 21}, {41, 21}}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(HeaderOf(records[i]).state, StateNormal);
        EXPECT_EQ(HeaderOf(records[i]).drawingBit, 0xFFFFFFFFu);
        EXPECT_EQ(LinePoint(records[i], false).x, want[i][0].x);
        EXPECT_EQ(LinePoint(records[i], false).y, want[i][0].y);
        EXPECT_EQ(LinePoint(records[i], true).x, want[i][1].x);
        EXPECT_EQ(LinePoint(records[i], true).y, want[i][1].y);
    }
    EXPECT_EQ(HeaderOf(records[2]).kind, ElementEnd);
}

TEST(FilteredCopy, MakePartRefusesAnIncompleteOrEmptyPartAndKeepsTheOldFile) {
    const std::filesystem::path dir = OutputFolder() / "refused";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path part = dir / "kept.par";
    std::ofstream(part) << "old part";
    const Bytes old = FileBytes(part);
    const CString path(part.string().c_str());

    StreamBuilder nothingSelected;
    nothingSelected.Add(TaggedLine(1)).Add(TaggedLine(2, StateDeleted));
    StreamBuilder damagedAfter;
    Bytes runaway = TaggedLine(3);
    // The length now runs past the end of the stream, so the walk stops there without reaching an
    // EndRecord. Two good selected lines come before it; a part must still be refused, because it
    // would lack whatever followed.
    WriteAt<uint32_t>(runaway, offsetof(ElementHeader, length), 5000);
    damagedAfter.Add(TaggedLine(1, StateSelected)).Add(TaggedLine(2, StateSelected)).Add(runaway);
    for (const Bytes& stream : {nothingSelected.Build(), damagedAfter.Build()}) {
        auto source = MemFileOf(stream);
        CMemFile clipboard(1024);
        RECT box{};
        EXPECT_EQ(CopyFilteredRecords(CopyForPart, source.get(), &clipboard, Scale96, Scale96, nullptr, &path,
                                      &box, 1),
                  0);
        EXPECT_EQ(FileBytes(part), old);
    }
    // A folder that does not exist: nothing to create there.
    const CString missing((dir / "no such folder" / "x.par").string().c_str());
    StreamBuilder good;
    good.Add(TaggedLine(1, StateSelected)).Add(TaggedLine(2, StateSelected));
    auto source = good.File();
    CMemFile clipboard(1024);
    EXPECT_EQ(CopyFilteredRecords(CopyForPart, source.get(), &clipboard, Scale96, Scale96, nullptr, &missing,
                                  nullptr, 1),
              0);
    EXPECT_GT(clipboard.GetLength(), sizeof(PartHeader)); // the clipboard still holds the part image
    EXPECT_EQ(FilesIn(dir), 1u);
}

// A file whose reads fail after `good` bytes, as a disk that fills up fails the write.
class FailingFile : public CMemFile {
public:
    explicit FailingFile(ULONGLONG good) : CMemFile(1024), good_(good) {}
    UINT Read(void* buffer, UINT count) override {
        // A read that would cross the limit fails as a whole and delivers nothing. With a limit of
        // 3000 and reads of 1024 bytes, two pass and the third, ending at 3072, throws. Writes are
        // not limited, so the test can fill the file first.
        if (GetPosition() + count > good_) {
            // Thrown as an object, so a handler has to catch it by reference; one that expects a
            // pointer would let it pass.
            throw CFileException(CFileException::diskFull);
        }
        return CMemFile::Read(buffer, count);
    }

private:
    ULONGLONG good_;
};

TEST(FilteredCopy, AFailedPartWriteRemovesOnlyItsTemporaryFile) {
    const std::filesystem::path dir = OutputFolder() / "failed-write";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path part = dir / "kept.par";
    std::ofstream(part) << "old part";
    const Bytes old = FileBytes(part);
    FailingFile image(3000);
    const Bytes bytes(5000, 0x5A);
    image.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_FALSE(SavePartFile(CString(part.string().c_str()), image));
    EXPECT_EQ(FileBytes(part), old);
    // Counted before the link is made, because the link would be a second entry in the folder.
    EXPECT_EQ(FilesIn(dir), 1u);

    // A link is followed: the file it points to takes the part and the link stays.
    const std::filesystem::path link = dir / "link.par";
    std::filesystem::create_symlink(part, link);
    CMemFile whole(1024);
    whole.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_TRUE(SavePartFile(CString(link.string().c_str()), whole));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(FileBytes(part), bytes);
}

TEST(FilteredCopy, DamagedStreamsEndTheCopyCleanly) {
    const std::filesystem::path dir = OutputFolder() / "damaged";
    std::filesystem::create_directories(dir);
    const CString path((dir / "damaged.par").string().c_str());
    for (const DamagedStream& damaged : DamagedStreamCorpus()) {
        SCOPED_TRACE(damaged.name);
        // Both modes read the same damaged bytes. Either answer is accepted; what must hold is
        // that the call comes back and leaves the source unchanged.
        for (uint8_t mode : {CopyForPictureExport, CopyForPart}) {
            auto source = MemFileOf(damaged.bytes);
            CMemFile target(1024);
            RECT box{};
            const uint8_t result =
                CopyFilteredRecords(mode, source.get(), &target, Scale96, Scale96, nullptr, &path, &box, 2);
            EXPECT_EQ(ContentOf(*source), damaged.bytes);
            if (result == 1 && mode == CopyForPictureExport) {
                // Whatever was copied is a stream that ends with its EndRecord.
                const Bytes copy = ContentOf(target);
                ASSERT_GE(copy.size(), HeadSize + 16u);
                // The EndRecord takes the last 16 bytes and begins with its kind. The size check
                // before this keeps the subtraction from landing inside the head.
                EXPECT_EQ(ReadAt<uint32_t>(copy, copy.size() - 16), uint32_t(ElementEnd));
            }
        }
    }
    EXPECT_EQ(zp7109(nullptr, nullptr, Scale96, Scale96, nullptr, nullptr), 0);
}

} // namespace

namespace {

TEST(FilteredCopy, TheMakePartCommandSavesThePartAtThePathOfTheToolState) {
    const std::filesystem::path dir = OutputFolder() / "command";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    StreamBuilder builder;
    builder.Add(LineBytes({10, 10}, {50, 10}, StateSelected))
        .Add(LineBytes({10, 30}, {50, 30}, StateSelected));
    auto store = builder.File();
    const Bytes original = ContentOf(*store);
    CMemFile clipboard(1024), journal(1024);
    // The command takes the path of the part from this state, not from an argument, so it must be
    // set before the call.
    ToolState state;
    state.partPath = CString((dir / "made.par").string().c_str());
    RenderPage page(16, 16, true);
    EXPECT_EQ(zp7126(CommandMakePart, store.get(), &clipboard, &journal, Scale96, Scale96, &page.dc, &state),
              1);
    EXPECT_EQ(FileBytes(dir / "made.par"), ContentOf(clipboard));
    // The same two lines as in the direct test: 50 + 2 - 10 = 42.
    EXPECT_EQ(ReadAt<int32_t>(ContentOf(clipboard), offsetof(PartHeader, right)), 42);
    EXPECT_EQ(ContentOf(*store), original);
    // Making a part only reads the store, so neither the store nor the journal may change.
    EXPECT_EQ(journal.GetLength(), 0u);

    state.partPath = CString((dir / "missing" / "made.par").string().c_str());
    EXPECT_EQ(zp7126(CommandMakePart, store.get(), &clipboard, &journal, Scale96, Scale96, &page.dc, &state),
              0);
}

} // namespace
