#include "engine/store/ElementWriter.h"

#include "Delvane.h"
#include "engine/render/GeometryKernel.h"
#include "engine/store/UndoRecords.h"
#include "support/EditFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr uint32_t Drawing1Bit = 2;

// The tool attributes every case draws with.
void SetAttributes(ToolState& state) {
    state.lineStyle = LineThickDashed;
    state.lineColour = 9;
    state.fillPattern = FillGrid;
    state.fillColour = 5;
    std::strcpy(state.font.face, "Song");
    state.font.size = 9; // index: 12 points
    state.font.colour = 4;
    state.font.bold = 1;
}

FontBlock WrittenFont(int32_t angle = 0) {
    FontBlock font{};
    std::strcpy(font.face, "Song");
    font.size = 120;
    font.colour = 4;
    font.bold = 1;
    font.angle = angle;
    return font;
}

template <class Body> Body Pen() {
    Body body{};
    body.pen = {LineThickDashed, 9};
    return body;
}

template <class Body> Bytes Selected(uint32_t kind, Body body, std::string_view variable = {}) {
    return RecordBytes(kind, body, variable, StateSelected, Drawing1Bit);
}

void AddPoints(ToolState& state, std::initializer_list<tagPOINTF> points) {
    for (tagPOINTF p : points) {
        state.pointList.AddTail(p);
    }
}

struct WriterCase {
    const char* name;
    uint32_t tool;
    std::function<void(ToolState&)> setUp;
    std::function<std::vector<Bytes>()> expected;
};

// A drawing stream with one record before the EndRecord; drawing 1 current, its series numbered
// from 40 (system) and 41 (displayed).
struct WriterFixture {
    DrawingSetBlock view = ThreeDrawingHead(1);
    StreamBuilder builder{ThreeDrawingHead(1)};
    std::unique_ptr<CMemFile> store;
    CMemFile journal;
    ToolState state;

    WriterFixture() {
        builder.Add(TaggedLine(5));
        store = builder.File();
        PointToolStateAt(state, view, 1);
        SetAttributes(state);
    }

    Bytes Written() {
        store->Seek(static_cast<LONGLONG>(builder.EndOffset()), CFile::begin);
        WriteElementRecord(store.get(), &journal, &state, Scale96);
        const ULONGLONG end = store->GetPosition();
        Bytes all = ContentOf(*store);
        return Bytes(all.begin() + static_cast<long>(builder.EndOffset()),
                     all.begin() + static_cast<long>(end));
    }
};

Bytes Joined(const std::vector<Bytes>& records) {
    Bytes all;
    for (const Bytes& r : records) {
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

Bytes AddedEntries(uint32_t firstOrdinal, size_t count) {
    Bytes entries;
    for (size_t i = 0; i < count; ++i) {
        Bytes entry(12);
        WriteAt<uint32_t>(entry, 0, 30);
        WriteAt<uint32_t>(entry, 4, firstOrdinal + static_cast<uint32_t>(i));
        WriteAt<uint32_t>(entry, 8, 12);
        entries.insert(entries.end(), entry.begin(), entry.end());
    }
    return entries;
}

TEST(ElementWriter, EveryKindIsWrittenAsTheToolDescribesIt) {
    const WriterCase cases[] = {
        {"line, three points", ElementLine,
         [](ToolState& s) {
             AddPoints(s, {{0, 0}, {10, 0}, {10, 10}});
         },
         [] {
             auto a = Pen<LineRecord>(), b = Pen<LineRecord>();
             a.from = {0, 0}, a.to = {10, 0}, b.from = {10, 0}, b.to = {10, 10};
             return std::vector<Bytes>{Selected(ElementLine, a), Selected(ElementLine, b)};
         }},
        {"line, one point", ElementLine,
         [](ToolState& s) {
             AddPoints(s, {{3, 3}});
         },
         [] { return std::vector<Bytes>{}; }},
        {"freehand drops repeated samples", ElementFreehand,
         [](ToolState& s) {
             AddPoints(s, {{0, 0}, {0, 0}, {5, 5}, {5, 5}, {0, 0}});
         },
         [] {
             auto r = Pen<PointListRecord>();
             r.pointCount = 3;
             return std::vector<Bytes>{Selected(ElementFreehand, r, PointBytes({{0, 0}, {5, 5}, {0, 0}}))};
         }},
        {"spline keeps every point", ElementSpline,
         [](ToolState& s) {
             AddPoints(s, {{0, 0}, {0, 0}, {5, 5}, {5, 5}, {0, 0}});
         },
         [] {
             auto r = Pen<PointListRecord>();
             r.pointCount = 5;
             return std::vector<Bytes>{
                 Selected(ElementSpline, r, PointBytes({{0, 0}, {0, 0}, {5, 5}, {5, 5}, {0, 0}}))};
         }},
        {"circle", ElementCircle,
         [](ToolState& s) {
             s.points[0] = {10, 20}, s.points[1] = {30, 20};
         },
         [] {
             auto r = Pen<CircleRecord>();
             r.fill = {FillSolid, 15}, r.centre = {10, 20}, r.rim = {30, 20};
             return std::vector<Bytes>{Selected(ElementCircle, r)};
         }},
        {"arc: start, point on the arc, end", ElementArc,
         [](ToolState& s) {
             s.points[0] = {0, 0}, s.points[1] = {20, 0}, s.points[2] = {10, -10};
         },
         [] {
             auto r = Pen<ThreePointRecord>();
             r.points[0] = {0, 0}, r.points[1] = {10, -10}, r.points[2] = {20, 0};
             return std::vector<Bytes>{Selected(ElementArc, r)};
         }},
        {"ellipse is filled", ElementEllipse,
         [](ToolState& s) {
             s.points[0] = {0, 0}, s.points[1] = {20, 0}, s.points[2] = {10, 5};
         },
         [] {
             auto r = Pen<ThreePointRecord>();
             r.fill = {FillSolid, 15}, r.points[0] = {0, 0}, r.points[1] = {20, 0}, r.points[2] = {10, 5};
             return std::vector<Bytes>{Selected(ElementEllipse, r)};
         }},
        {"half-ellipse is not", ElementHalfEllipse,
         [](ToolState& s) {
             s.points[0] = {0, 0}, s.points[1] = {20, 0}, s.points[2] = {10, 5};
         },
         [] {
             auto r = Pen<ThreePointRecord>();
             r.points[0] = {0, 0}, r.points[1] = {20, 0}, r.points[2] = {10, 5};
             return std::vector<Bytes>{Selected(ElementHalfEllipse, r)};
         }},
        {"rectangle", ElementRectangle,
         [](ToolState& s) {
             s.points[0] = {1, 2}, s.points[1] = {11, 22};
         },
         [] {
             auto r = Pen<RectangleRecord>();
             r.fill = {FillSolid, 15};
             r.corners[0] = {1, 2}, r.corners[1] = {1, 22}, r.corners[2] = {11, 22}, r.corners[3] = {11, 2};
             return std::vector<Bytes>{Selected(ElementRectangle, r)};
         }},
        {"Bezier curve", ElementBezier,
         [](ToolState& s) {
             s.points[0] = {0, 0}, s.points[1] = {1, 5}, s.points[2] = {4, 5}, s.points[3] = {5, 0};
         },
         [] {
             auto r = Pen<BezierRecord>();
             r.points[0] = {0, 0}, r.points[1] = {1, 5}, r.points[2] = {4, 5}, r.points[3] = {5, 0};
             return std::vector<Bytes>{Selected(ElementBezier, r)};
         }},
        {"text with the size of index 9", ElementText,
         [](ToolState& s) {
             s.points[0] = {7, 8}, s.text = "AB\r\nC";
         },
         [] {
             TextRecord r{};
             r.font = WrittenFont(), r.anchor = {7, 8}, r.textLength = 5;
             return std::vector<Bytes>{Selected(ElementText, r, "AB\r\nC")};
         }},
        {"fill with its contour breaks", ElementFill,
         [](ToolState& s) {
             AddPoints(s, {{0, 0}, {9, 0}, {9, 9}, FillContourBreak});
         },
         [] {
             FillRecord r{};
             r.fill = {FillGrid, 5}, r.pointCount = 4;
             return std::vector<Bytes>{
                 Selected(ElementFill, r, PointBytes({{0, 0}, {9, 0}, {9, 9}, FillContourBreak}))};
         }},
        {"annotation line ending at (40, 60)", ElementAnnotation,
         [](ToolState& s) {
             AddPoints(s, {{0, 0}, {0, 0}, {40, 60}});
             std::strcpy(s.annotationSeries->labelTemplate, "A$");
             s.annotationSeries->nextDisplayNumber = 7;
         },
         [] {
             auto r = Pen<AnnotationRecord>();
             r.font = WrittenFont(), r.pointCount = 2, r.seriesIndex = 3;
             r.systemNumber = 40, r.displayNumber = 7, r.decimals = ThreeDrawingHead().series[3].decimals;
             r.labelAnchor = {40, 42};
             std::strcpy(r.label, "A$");
             return std::vector<Bytes>{Selected(ElementAnnotation, r, PointBytes({{0, 0}, {40, 60}}))};
         }},
        {"dimension line, aligned", ElementDimension,
         [](ToolState& s) {
             s.points[0] = {0, 0}, s.points[1] = {100, 50}, s.points[2] = {50, -30};
         },
         [] {
             auto r = Pen<DimensionRecord>();
             r.font = WrittenFont(3330);
             const tagPOINTF stored[6] = {{0, 0}, {25.5f, -51}, {100, 50}, {125.5f, -1}, {22, -44}, {122, 6}};
             std::memcpy(r.points, stored, sizeof(stored));
             tagPOINTF anchor{72, -19};
             PerpendicularOffsetPoint(&anchor, 22, -44, 20); // 20 units above the line
             r.labelAnchor = anchor;
             return std::vector<Bytes>{Selected(ElementDimension, r)};
         }},
        {"point", ElementPoint,
         [](ToolState& s) {
             s.points[0] = {3, 4};
         },
         [] {
             auto r = Pen<PointRecord>();
             r.point = {3, 4};
             return std::vector<Bytes>{Selected(ElementPoint, r)};
         }},
        {"numbered point", ElementNumberedPoint,
         [](ToolState& s) {
             s.points[0] = {3, 4};
             std::strcpy(s.pointSeries->labelTemplate, "P-$");
         },
         [] {
             auto r = Pen<NumberedPointRecord>();
             r.font = WrittenFont(), r.point = {3, 4}, r.seriesIndex = 2;
             r.systemNumber = 40, r.displayNumber = 41, r.decimals = ThreeDrawingHead().series[2].decimals;
             std::strcpy(r.label, "P-$");
             return std::vector<Bytes>{Selected(ElementNumberedPoint, r)};
         }},
        {"picture", ElementPicture,
         [](ToolState& s) {
             s.points[0] = {1, 2}, s.points[1] = {11, 22};
             s.pictureBytes = CString("\xff\xd8\0\x01", 4);
         },
         [] {
             auto r = Pen<PictureRecord>();
             r.imageLength = 4;
             r.corners[0] = {1, 2}, r.corners[1] = {1, 22}, r.corners[2] = {11, 22}, r.corners[3] = {11, 2};
             return std::vector<Bytes>{Selected(ElementPicture, r, std::string_view("\xff\xd8\0\x01", 4))};
         }},
        {"ray figure with one circle keeps no second radius", ElementRayFigure,
         [](ToolState& s) {
             s.toolOption = RaysWithCircle, s.rayCount = 12;
             s.points[0] = {5, 5}, s.points[1] = {25, 5}, s.points[2] = {9, 9};
         },
         [] {
             auto r = Pen<RayFigureRecord>();
             r.subtype = RaysWithCircle, r.rayCount = 12, r.centre = {5, 5}, r.radius1 = {25, 5};
             return std::vector<Bytes>{Selected(ElementRayFigure, r)};
         }},
        {"star polygon keeps its second radius", ElementRayFigure,
         [](ToolState& s) {
             s.toolOption = StarPolygon, s.rayCount = 5;
             s.points[0] = {5, 5}, s.points[1] = {25, 5}, s.points[2] = {9, 9};
         },
         [] {
             auto r = Pen<RayFigureRecord>();
             r.subtype = StarPolygon, r.rayCount = 5, r.centre = {5, 5}, r.radius1 = {25, 5},
             r.radius2 = {9, 9};
             return std::vector<Bytes>{Selected(ElementRayFigure, r)};
         }},
        {"no drawing tool", 32829, [](ToolState&) {}, [] { return std::vector<Bytes>{}; }},
    };
    for (const auto& c : cases) {
        WriterFixture f;
        f.state.armedTool = c.tool;
        c.setUp(f.state);
        const std::vector<Bytes> expected = c.expected();
        EXPECT_EQ(f.Written(), Joined(expected)) << c.name;
        EXPECT_EQ(ContentOf(f.journal), AddedEntries(1, expected.size())) << c.name;
    }
}

TEST(ElementWriter, NumberedElementsAdvanceTheirSeriesAndNeedOne) {
    WriterFixture f;
    f.state.armedTool = ElementNumberedPoint;
    f.Written();
    EXPECT_EQ(f.view.series[2].nextSystemNumber, 41u);
    EXPECT_EQ(f.view.series[2].nextDisplayNumber, 42u);
    EXPECT_EQ(f.view.series[3].nextDisplayNumber, 41u);

    f.state.armedTool = ElementAnnotation;
    AddPoints(f.state, {{1, 1}, {2, 2}});
    f.store->Seek(static_cast<LONGLONG>(f.builder.EndOffset()), CFile::begin);
    WriteElementRecord(f.store.get(), nullptr, &f.state, Scale96);
    EXPECT_EQ(f.view.series[3].nextSystemNumber, 41u);
    EXPECT_EQ(f.view.series[3].nextDisplayNumber, 42u);

    for (uint32_t tool : {uint32_t(ElementNumberedPoint), uint32_t(ElementAnnotation)}) {
        WriterFixture bare;
        bare.state.pointSeries = nullptr;
        bare.state.annotationSeries = nullptr;
        bare.state.armedTool = tool;
        AddPoints(bare.state, {{1, 1}, {2, 2}});
        EXPECT_TRUE(bare.Written().empty()) << tool;
        EXPECT_EQ(bare.journal.GetLength(), 0u) << tool;
    }
}

TEST(ElementWriter, WithoutAViewSeriesTheRecordsTakeTheCurrentDrawingOfTheStore) {
    WriterFixture f;
    f.state.pointSeries = nullptr;
    f.state.armedTool = ElementPoint;
    const Bytes written = f.Written();
    ASSERT_EQ(written.size(), sizeof(PointRecord));
    EXPECT_EQ(HeaderOf(written).drawingBit, Drawing1Bit);
}

TEST(ElementWriter, APositionInsideARecordWritesTheRecordsWithoutEntries) {
    WriterFixture f;
    f.state.armedTool = ElementPoint;
    f.store->Seek(static_cast<LONGLONG>(f.builder.EndOffset() - 8), CFile::begin);
    WriteElementRecord(f.store.get(), &f.journal, &f.state, Scale96);
    EXPECT_EQ(f.store->GetPosition(), f.builder.EndOffset() - 8 + sizeof(PointRecord));
    EXPECT_EQ(f.journal.GetLength(), 0u);
}

TEST(ElementWriter, TheJournalIsCutAtItsCursorFirst) {
    WriterFixture f;
    const Bytes redo(20, 0xAB);
    f.journal.Write(redo.data(), 20);
    f.journal.Seek(8, CFile::begin);
    f.state.armedTool = ElementPoint;
    f.Written();
    Bytes want(8, 0xAB);
    const Bytes entry = AddedEntries(1, 1);
    want.insert(want.end(), entry.begin(), entry.end());
    EXPECT_EQ(ContentOf(f.journal), want);
}

// A drawing of one selected line (ordinal 0) and one unselected one, drawing 1 current.
struct CommitFixture {
    DrawingSetBlock view = ThreeDrawingHead(1);
    StreamBuilder builder{ThreeDrawingHead(1)};
    std::unique_ptr<CMemFile> store;
    CMemFile journal;
    ToolState state;

    explicit CommitFixture(bool withEnd = true) {
        builder.Add(TaggedLine(1, StateSelected, Drawing1Bit)).Add(TaggedLine(2, StateNormal, Drawing1Bit));
        if (!withEnd) {
            builder.WithoutEnd();
        }
        store = builder.File();
        PointToolStateAt(state, view, 1);
        SetAttributes(state);
        state.selectedCount = 1;
    }

    void Commit(uint32_t tool, uint8_t phase, double factor = Scale96) {
        state.armedTool = tool;
        state.actionPhase = phase;
        state.toolCode = ToolConstructing;
        state.snapKind = 3;
        state.transformCommand = TransformMoveByPoints;
        zp7105(store.get(), &journal, factor, nullptr, &state);
    }

    std::vector<Bytes> NewRecords() { return SplitRecords(ContentOf(*store), builder.RecordOffset(2)); }
};

void ExpectActionReset(const ToolState& state, const char* name) {
    EXPECT_EQ(state.actionPhase, PhaseNone) << name;
    EXPECT_EQ(state.toolCode, ToolIdle) << name;
    EXPECT_EQ(state.snapKind, 0u) << name;
    EXPECT_EQ(state.transformCommand, 0u) << name;
    EXPECT_TRUE(state.pointList.IsEmpty()) << name;
}

TEST(ElementCommit, ALineOfThreePointsReplacesTheSelectionByItsTwoSegments) {
    CommitFixture f;
    AddPoints(f.state, {{0, 0}, {10, 0}, {10, 10}});
    f.Commit(ElementLine, PhaseComplete);
    const std::vector<Bytes> records = f.NewRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].size(), 48u);
    EXPECT_EQ(records[1].size(), 48u);
    EXPECT_EQ(HeaderOf(records[2]).kind, uint32_t(ElementEnd));
    EXPECT_EQ(ContentOf(*f.store).size(), f.builder.RecordOffset(2) + 2 * 48 + 16);
    EXPECT_EQ(ContentOf(*f.store)[f.builder.RecordOffset(0) + offsetof(ElementHeader, state)], StateNormal);

    const Bytes journal = ContentOf(f.journal);
    const auto selection = ReadAt<UndoSelectionHead>(journal, 0);
    EXPECT_EQ(selection.entryType, uint32_t(UndoSelectionChanged));
    EXPECT_EQ(selection.FullCount(), 1u);
    EXPECT_EQ(ReadAt<uint32_t>(journal, 8), 0u);
    EXPECT_EQ(Bytes(journal.begin() + 16, journal.end()), AddedEntries(2, 2));

    EXPECT_EQ(f.state.selectedCount, 2u);
    EXPECT_EQ(f.state.lastTool, uint32_t(ElementLine));
    EXPECT_EQ(f.state.armedTool, 0u);
    ExpectActionReset(f.state, "line");
}

TEST(ElementCommit, WhatIsNotWrittenStillEndsTheAction) {
    struct Case {
        const char* name;
        uint32_t tool;
        uint8_t phase;
        bool withEnd;
        bool selectionCleared;
    } cases[] = {
        {"line of one point", ElementLine, PhaseComplete, true, true},
        {"cancelled circle", ElementCircle, PhaseCancelled, true, false},
        {"no drawing tool kind", 32829, PhaseComplete, true, true},
        {"store without an EndRecord", ElementPoint, PhaseComplete, false, false},
    };
    for (const auto& c : cases) {
        CommitFixture f(c.withEnd);
        AddPoints(f.state, {{4, 4}});
        const Bytes before = ContentOf(*f.store);
        f.Commit(c.tool, c.phase);
        const Bytes after = ContentOf(*f.store);
        ASSERT_EQ(after.size(), before.size()) << c.name;
        EXPECT_EQ(after[f.builder.RecordOffset(0) + offsetof(ElementHeader, state)],
                  c.selectionCleared ? StateNormal : StateSelected)
            << c.name;
        EXPECT_EQ(f.journal.GetLength() != 0, c.selectionCleared) << c.name;
        EXPECT_EQ(f.state.lastTool, c.tool) << c.name;
        EXPECT_EQ(f.state.armedTool, 0u) << c.name;
        ExpectActionReset(f.state, c.name);
    }
    ToolState state;
    state.armedTool = ElementPoint;
    state.actionPhase = PhaseComplete;
    CMemFile empty;
    zp7105(&empty, nullptr, Scale96, nullptr, &state);
    EXPECT_EQ(empty.GetLength(), 0u);
    ExpectActionReset(state, "empty store");
}

TEST(ElementCommit, TheNumberedPointToolStaysArmed) {
    CommitFixture f;
    f.state.points[0] = {5, 5};
    f.Commit(ElementNumberedPoint, PhaseComplete);
    EXPECT_EQ(f.NewRecords().size(), 2u);
    EXPECT_EQ(f.state.armedTool, uint32_t(ElementNumberedPoint));
    EXPECT_EQ(f.state.lastTool, uint32_t(ElementNumberedPoint));
    EXPECT_EQ(f.view.series[2].nextDisplayNumber, 42u);
}

TEST(ElementCommit, ADimensionCommittedWithoutAPixelFactorHasNoOvershoot) {
    CommitFixture f;
    f.state.points[0] = {0, 0}, f.state.points[1] = {100, 0}, f.state.points[2] = {50, -30};
    f.Commit(ElementDimension, PhaseComplete, 0.0);
    const std::vector<Bytes> records = f.NewRecords();
    ASSERT_EQ(records.size(), 2u);
    const auto dimension = ReadAt<DimensionRecord>(records[0], 0);
    EXPECT_EQ(dimension.points[1].y, -30.0f); // extension end of P0 on the dimension line
    EXPECT_EQ(dimension.points[3].y, -30.0f);
}

} // namespace
