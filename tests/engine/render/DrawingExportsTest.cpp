#include "Delvane.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/RenderFixture.h"
#include "support/DamagedStreams.h"
#include "support/RenderedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

int Ink(const RenderPage& page) {
    return page.Width() * page.Height() - page.Count(page.Background(), 0, 0, page.Width(), page.Height());
}

TEST(DrawStore, DamagedStreamsDrawWithoutHangOrFault) {
    std::vector<DamagedStream> corpus = DamagedStreamCorpus();
    {
        StreamBuilder builder = FixtureStream({FixLine, FixCircle});
        builder.Head().currentDrawing = 40;
        corpus.push_back({"currentDrawing 40", builder.Build()});
    }
    {
        Bytes stream = FixtureStream({}).Build();
        const StreamBuilder builder = FixtureStream({});
        WriteAt<uint32_t>(stream, builder.RecordOffset(FixPicture) + 68, 0xD8FF1234);
        corpus.push_back({"picture with garbage bytes", stream});
    }
    for (const DamagedStream& damaged : corpus) {
        for (uint64_t selected : {0ull, 1ull, 2ull}) {
            RenderPage page(300, 200, false);
            auto store = MemFileOf(damaged.bytes);
            page.Draw(*store, 1.0, selected);
        }
    }
}

TEST(DrawStore, HeadsThatNameNoDrawingDrawNothing) {
    StreamBuilder builder = FixtureStream({FixLine});
    Bytes good = builder.Build();
    {
        RenderPage page(820, 520, false);
        auto store = MemFileOf(good);
        page.Draw(*store, 1.0, 1);
        EXPECT_GT(Ink(page), 1000);
    }
    builder.Head().currentDrawing = 32;
    Bytes cutHead = good;
    cutHead.resize(HeadSize - 10);
    for (const Bytes& bytes : {builder.Build(), cutHead, Bytes{}}) {
        RenderPage page(820, 520, false);
        auto store = MemFileOf(bytes);
        page.Draw(*store, 1.0, 1);
        EXPECT_EQ(Ink(page), 0);
    }
}

TEST(DrawStore, SelectionCountsAboveThirtyTwoBitsStillShowHandles) {
    StreamBuilder builder(ExampleHead());
    builder.Add(LineBytes({20, 20}, {80, 20}, StateSelected));
    RenderPage page(120, 60, true);
    auto store = builder.File();
    zp7107(0, 1, &page.dc, store.get(), 1.0, TenthsMmPerPixel96, TenthsMmPerPixel96, 1);
    EXPECT_EQ(page.At(14, 22), kBlue);
    // Printing passes 0: neither handles nor band.
    RenderPage print(120, 60, true);
    print.Draw(*store, 1.0, 0);
    EXPECT_EQ(print.Count(kBlue, 0, 0, 120, 60), 0);
    EXPECT_EQ(print.Count(HighlightColour, 0, 0, 120, 60), 0);
}

TEST(DrawStore, FillsWithoutAClosedContourShowNothing) {
    const std::vector<std::vector<tagPOINTF>> lists = {
        {},
        {{10, 10}, {90, 10}, {90, 90}, {10, 90}}, // no break
        {{10, 10}, {90, 90}, FillContourBreak},   // two points
        {FillContourBreak, FillContourBreak},     // empty contours
    };
    for (const auto& points : lists) {
        StreamBuilder builder(ExampleHead());
        Bytes fill = PointListBytes(ElementFill, points, StateSelected);
        WriteAt<uint8_t>(fill, offsetof(FillRecord, fill), FillSolid);
        builder.Add(fill);
        for (uint64_t selected : {0ull, 2ull}) {
            RenderPage page(120, 120, false);
            auto store = builder.File();
            page.Draw(*store, 1.0, selected);
            EXPECT_EQ(Ink(page), 0) << points.size() << " points, selection " << selected;
        }
    }
}

TEST(DrawStore, LabelsWithoutATerminatingZeroEndAtTheirField) {
    StreamBuilder builder(ExampleHead());
    Bytes record = SampleRecord(ElementNumberedPoint);
    std::memset(record.data() + offsetof(NumberedPointRecord, label), 'W', 100);
    WriteAt<uint8_t>(record, offsetof(NumberedPointRecord, label) + 99, '$');
    builder.Add(record);
    RenderPage page(900, 100, true);
    auto store = builder.File();
    page.Draw(*store, 1.0, 0);
    page.SavePng(TestOutputPath("label-without-zero.png"));
    EXPECT_GT(Ink(page), 200);
}

Bytes PartFileBytes(uint32_t magic, uint32_t format) {
    std::string part = SamplePartFile(50, 40);
    Bytes bytes(part.begin(), part.end());
    WriteAt<uint32_t>(bytes, 0, magic);
    WriteAt<uint32_t>(bytes, 4, format);
    return bytes;
}

TEST(DrawPartFile, AnswersWithThePartSizeAndDrawsIt) {
    for (uint32_t format : {2u, 258u}) {
        RenderPage page(80, 60, false);
        auto part = MemFileOf(PartFileBytes(StoreMagic, format));
        RECT size{-1, -1, -1, -1};
        EXPECT_EQ(zp7191(&page.dc, part.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 1);
        EXPECT_EQ(size.left, 0);
        EXPECT_EQ(size.top, 0);
        EXPECT_EQ(size.right, 52);
        EXPECT_EQ(size.bottom, 42);
        EXPECT_GT(page.Count(kGreen, 0, 0, 80, 60), 40);
        EXPECT_GT(page.Count(kRed, 0, 0, 80, 60), 20);
        EXPECT_EQ(page.dc.GetBkMode(), TRANSPARENT);
    }
}

TEST(DrawPartFile, RefusesOtherHeadsAndLeavesTheSize) {
    Bytes shortHead = PartFileBytes(StoreMagic, 2);
    shortHead.resize(20);
    const Bytes cases[] = {PartFileBytes(StoreMagic ^ 1u, 2), PartFileBytes(StoreMagic, 3), Bytes{},
                           shortHead};
    for (const Bytes& bytes : cases) {
        RenderPage page(80, 60, false);
        auto part = MemFileOf(bytes);
        RECT size{7, 8, 9, 10};
        EXPECT_EQ(zp7191(&page.dc, part.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 0);
        EXPECT_EQ(size.left, 7);
        EXPECT_EQ(size.bottom, 10);
        EXPECT_EQ(Ink(page), 0);
    }
}

TEST(DrawPartFile, RecordsIntoAMetafileThatPlaysBackTheFigure) {
    // A thumbnail part holding a part figure, so the nested figure goes through a metafile as well.
    const std::string outer =
        PartFileWith(62, 52, {PartFigureBytes({1, 1}, {1, 51}, {61, 51}, {61, 1}, SamplePartFile(50, 40))});

    RenderPage reference(10, 10, false);
    CMetaFileDC recording;
    ASSERT_TRUE(recording.CreateEnhanced(&reference.dc, nullptr, nullptr, nullptr));
    auto part = MemFileOf(Bytes(outer.begin(), outer.end()));
    RECT size{};
    EXPECT_EQ(zp7191(&recording, part.get(), TenthsMmPerPixel96, TenthsMmPerPixel96, &size), 1);
    HENHMETAFILE metaFile = recording.CloseEnhanced();
    ASSERT_NE(metaFile, nullptr);
    RenderPage page(80, 70, false);
    const RECT bounds{0, 0, 80, 70};
    EXPECT_TRUE(PlayEnhMetaFile(page.dc.GetSafeHdc(), metaFile, &bounds));
    DeleteEnhMetaFile(metaFile);
    page.SavePng(TestOutputPath("thumbnail-from-metafile.png"));
    EXPECT_GT(page.Count(kGreen, 0, 0, 80, 70), 20);
}

Bytes NumberedPointStream(ULONGLONG* position) {
    StreamBuilder builder(ExampleHead());
    builder.Add(SampleRecord(ElementLine));
    NumberedPointRecord r{};
    r.pen = {LineThinSolid, 0};
    r.point = {40, 30};
    r.systemNumber = 12;
    r.displayNumber = 99;
    builder.Add(RecordBytes(ElementNumberedPoint, r));
    *position = builder.RecordOffset(1);
    return builder.Build();
}

TEST(HighlightNumber, ShowsTheSystemNumberOnMagentaAtTheZoomedPointInAFixedFont) {
    ULONGLONG position = 0;
    const Bytes stream = NumberedPointStream(&position);
    int boxes[2] = {};
    for (int zoom : {1, 2}) {
        RenderPage page(200, 120, true);
        page.dc.SetBkMode(OPAQUE);
        auto store = MemFileOf(stream);
        zp7129(&page.dc, store.get(), zoom, 0.0, TenthsMmPerPixel96, UINT(position), UINT(position >> 32));
        page.SavePng(TestOutputPath("highlight-number-z" + std::to_string(zoom) + ".png"));
        boxes[zoom - 1] = page.Count(kMagenta, 0, 0, 200, 120);
        // The box starts at the zoomed point.
        EXPECT_EQ(page.At(40 * zoom + 1, 30 * zoom + 2), kMagenta) << zoom;
        EXPECT_NE(page.At(40 * zoom - 2, 30 * zoom + 2), kMagenta) << zoom;
    }
    EXPECT_GT(boxes[0], 100);
    EXPECT_EQ(boxes[0], boxes[1]);
}

TEST(HighlightNumber, DrawsNothingForOtherKindsOrPositionsNearTheEnd) {
    ULONGLONG position = 0;
    const Bytes stream = NumberedPointStream(&position);
    const StreamBuilder builder(ExampleHead());
    for (ULONGLONG at :
         {ULONGLONG(HeadSize), ULONGLONG(stream.size() - 15), ULONGLONG(1) << 40, position + 1}) {
        RenderPage page(200, 120, true);
        page.dc.SetBkMode(OPAQUE);
        auto store = MemFileOf(stream);
        zp7129(&page.dc, store.get(), 1.0, 0.0, TenthsMmPerPixel96, UINT(at), UINT(at >> 32));
        EXPECT_EQ(page.Count(kMagenta, 0, 0, 200, 120), 0) << at;
    }
}

} // namespace
