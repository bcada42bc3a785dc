// Whole drawing actions played through the view stand-in: every kind drawn by its clicks, the
// selection by click, press and window, the context menu's OK, cancel and back, the edit commands,
// and the feedback rule after every event.

#include "support/EditFixtures.h"
#include "support/ViewStandIn.h"

#include "engine/store/UndoRecords.h"
#include "platform/wnd/Menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr float Far = 300; // the selected element of the fixture lies out of every script's way

// Gives the scripts a store with one selected element. Choosing a tool then has a selection to
// clear, which produces the first journal entry that AddedOrdinals expects, and the line takes
// ordinal 0, so new elements count from 1.
StreamBuilder StreamWithSelectedLine() {
    StreamBuilder builder;
    builder.Add(LineBytes({Far, 250}, {Far + 20, 250}, StateSelected));
    return builder;
}

// Compares exactly, without tolerance, so expected points must be values that the code stores
// unrounded, such as the whole coordinates of the clicks.
bool Same(tagPOINTF a, tagPOINTF b) {
    return a.x == b.x && a.y == b.y;
}

// Reads from offset 0, so Body covers the whole fixed part of a record, its common head included.
// Variable data such as points or text starts at sizeof(Body).
template <class Body> Body BodyOf(const Bytes& record) {
    return ReadAt<Body>(record, 0);
}

// Plays each click as two moves, a press and a release. A click at (10, 0) first moves to (7, -2)
// and then to (10, 0), so that a preview has been drawn and moved before the press, and the
// release keeps one click from running into the next as a drag.
void Clicks(ViewStandIn& v, std::initializer_list<tagPOINTF> points) {
    for (tagPOINTF p : points) {
        v.Move(p.x - 3, p.y - 2);
        v.Move(p.x, p.y);
        v.Press(p.x, p.y);
        v.Release();
    }
}

// Right-clicks at the last position so that the menu brings in no new point. The ASSERT leaves
// only this helper when no menu appears: the command is skipped, but the calling script goes on.
void OkFromMenu(ViewStandIn& v) {
    const tagPOINTF at = v.LastPoint();
    ASSERT_NE(v.RightClick(at.x, at.y), 0);
    v.Command(CommandOk);
}

// One row of the table below. The count in records leaves out the end record, while the list
// handed to check includes it as its last item; check may be null when the common checks are
// enough.
struct KindScript {
    const char* name;
    uint32_t tool;
    std::function<void(ViewStandIn&)> play;
    size_t records;
    std::function<void(const std::vector<Bytes>&, ViewStandIn&, const char*)> check;
};

// The journal as (type, ordinal) pairs of added elements after its first entry, which must be
// the selection entry of the tool command.
std::vector<uint32_t> AddedOrdinals(ViewStandIn& v, const char* name) {
    const Bytes journal = ContentOf(v.Journal());
    std::vector<uint32_t> ordinals;
    // Too short even for the head of the first entry, so reading on would run past the buffer.
    if (journal.size() < sizeof(UndoSelectionHead)) {
        ADD_FAILURE() << name << ": no journal";
        return ordinals;
    }
    EXPECT_EQ(ReadAt<uint32_t>(journal, 0), uint32_t(UndoSelectionChanged)) << name;
    // Skips the selection entry: its head, four bytes for each unit of FullCount(), and four more.
    // With a count of 1 the added elements start 8 bytes after the head.
    size_t at = sizeof(UndoSelectionHead) + 4 * ReadAt<UndoSelectionHead>(journal, 0).FullCount() + 4;
    // Each added entry takes 12 bytes: the type, the ordinal and a last word that must hold 12 as
    // well. The loop stops at an incomplete entry instead of reading beyond the journal.
    while (at + 12 <= journal.size()) {
        EXPECT_EQ(ReadAt<uint32_t>(journal, at), uint32_t(UndoElementAdded)) << name;
        EXPECT_EQ(ReadAt<uint32_t>(journal, at + 8), 12u) << name;
        ordinals.push_back(ReadAt<uint32_t>(journal, at + 4));
        at += 12;
    }
    // Catches leftover bytes, such as a cut-off entry at the end.
    EXPECT_EQ(at, journal.size()) << name;
    return ordinals;
}

TEST(DrawingScripts, EveryKindIsDrawnByItsClicks) {
    const KindScript scripts[] = {
        {"line", ElementLine,
         [](ViewStandIn& v) {
             // Three clicks give two joined segments, the second starting where the first ends. OK
             // at (10, 10), the last click, must not add a third segment of no length.
             Clicks(v, {{0, 0}, {10, 0}, {10, 10}});
             OkFromMenu(v);
         },
         2,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             LineRecord first{}, second{};
             // Style and colour come from the state that the loop further down sets before the
             // tool is chosen.
             first.pen = second.pen = {LineDashDot, 12};
             first.from = {0, 0}, first.to = {10, 0}, second.from = {10, 0}, second.to = {10, 10};
             EXPECT_EQ(r[0], RecordBytes(ElementLine, first, {}, StateSelected, 1)) << n;
             EXPECT_EQ(r[1], RecordBytes(ElementLine, second, {}, StateSelected, 1)) << n;
         }},
        {"freehand line", ElementFreehand,
         [](ViewStandIn& v) {
             Clicks(v, {{20, 20}});
             v.Move(25, 22);
             v.Move(30, 26);
             v.Move(30, 26);
             // The second press ends the stroke, so no menu is needed.
             v.Press(30, 26);
             v.Release();
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             // Each sampled position arrives twice; the repeats are dropped.
             const auto head = BodyOf<PointListRecord>(r[0]);
             // The three positions left are (20, 20), (25, 22) and (30, 26); the moves made before
             // the first press do not count.
             EXPECT_EQ(head.pointCount, 3u) << n;
             EXPECT_TRUE(Same(ReadAt<tagPOINTF>(r[0], sizeof(head)), {20, 20})) << n;
         }},
        {"circle", ElementCircle,
         [](ViewStandIn& v) {
             Clicks(v, {{50, 50}, {80, 50}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             // The second click is stored as a point on the rim, so the radius of 30 is implied by
             // the distance from (50, 50).
             EXPECT_TRUE(Same(BodyOf<CircleRecord>(r[0]).rim, {80, 50})) << n;
         }},
        {"arc", ElementArc,
         [](ViewStandIn& v) {
             Clicks(v, {{10, 40}, {70, 40}, {40, 20}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             // The two ends are clicked first and the point between them last, but the record
             // keeps them in order along the arc, so the third click lands at index 1.
             EXPECT_TRUE(Same(BodyOf<ThreePointRecord>(r[0]).points[1], {40, 20})) << n;
         }},
        {"ellipse", ElementEllipse,
         [](ViewStandIn& v) {
             Clicks(v, {{10, 40}, {90, 40}, {50, 60}});
         },
         1, nullptr},
        {"half-ellipse", ElementHalfEllipse,
         [](ViewStandIn& v) {
             Clicks(v, {{10, 40}, {90, 40}, {50, 60}});
         },
         1, nullptr},
        {"rectangle", ElementRectangle,
         [](ViewStandIn& v) {
             Clicks(v, {{20, 20}, {90, 60}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             // The clicks give two opposite corners. Corner 1 is derived from both: x from the
             // first click, y from the second.
             EXPECT_TRUE(Same(BodyOf<RectangleRecord>(r[0]).corners[1], {20, 60})) << n;
         }},
        {"Bezier curve", ElementBezier,
         [](ViewStandIn& v) {
             // The fourth click completes the curve by itself, unlike the spline, which takes
             // points until OK.
             Clicks(v, {{10, 80}, {30, 20}, {70, 20}, {90, 80}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_TRUE(Same(BodyOf<BezierRecord>(r[0]).points[3], {90, 80})) << n;
         }},
        {"spline", ElementSpline,
         [](ViewStandIn& v) {
             Clicks(v, {{10, 80}, {40, 30}, {70, 70}});
             // OK takes this hovered position as one more point: three clicks and this move make
             // the four points checked below.
             v.Move(100, 40);
             OkFromMenu(v);
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_EQ(BodyOf<PointListRecord>(r[0]).pointCount, 4u) << n;
         }},
        {"text", ElementText,
         [](ViewStandIn& v) {
             Clicks(v, {{30, 30}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             const auto text = BodyOf<TextRecord>(r[0]);
             EXPECT_EQ(text.font.size, 120u) << n;
             // The characters follow the fixed part of the record and are read by textLength, so
             // no terminator is needed.
             EXPECT_EQ(
                 std::string(reinterpret_cast<const char*>(r[0].data()) + sizeof(text), text.textLength),
                 "text")
                 << n;
         }},
        {"fill from its contours", ElementFill,
         [](ViewStandIn& v) {
             // A fill is not built from clicks here: its contour goes straight into the point
             // list, and the phase is set to complete by hand before FinishAction writes the
             // record. The contour break takes a place in the list, so three corners give a count
             // of 4.
             for (tagPOINTF p : {tagPOINTF{0, 0}, {9, 0}, {9, 9}, FillContourBreak}) {
                 v.State().pointList.AddTail(p);
             }
             v.State().actionPhase = PhaseComplete;
             v.FinishAction();
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_EQ(BodyOf<FillRecord>(r[0]).pointCount, 4u) << n;
         }},
        {"annotation line", ElementAnnotation,
         [](ViewStandIn& v) {
             v.seriesLabel = "A$";
             v.seriesNumber = 7;
             Clicks(v, {{10, 10}, {40, 60}});
             OkFromMenu(v);
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn& v, const char* n) {
             const auto note = BodyOf<AnnotationRecord>(r[0]);
             // The label keeps the x of the second click and sits 18 less in y: 60 - 18 = 42.
             EXPECT_TRUE(Same(note.labelAnchor, {40, 42})) << n;
             EXPECT_EQ(note.displayNumber, 7u) << n;
             EXPECT_STREQ(note.label, "A$") << n;
             // The element takes number 7 and the series moves on to 8, ready for the next
             // annotation.
             EXPECT_EQ(v.State().annotationSeries->nextDisplayNumber, 8u) << n;
         }},
        {"dimension line", ElementDimension,
         [](ViewStandIn& v) {
             Clicks(v, {{0, 100}, {100, 150}, {50, 70}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             // The first two clicks span 100 in x and 50 in y, an inclination of about 26.57
             // degrees. 360 - 26.57 is 333.43, and the expected value is that in tenths of a
             // degree with the fraction of a degree dropped.
             EXPECT_EQ(BodyOf<DimensionRecord>(r[0]).font.angle, 3330) << n;
         }},
        {"point", ElementPoint,
         [](ViewStandIn& v) {
             Clicks(v, {{33, 44}});
         },
         1, nullptr},
        {"numbered point stays armed", ElementNumberedPoint,
         [](ViewStandIn& v) {
             v.seriesLabel = "P$";
             v.seriesNumber = 3;
             Clicks(v, {{33, 44}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn& v, const char* n) {
             EXPECT_EQ(BodyOf<NumberedPointRecord>(r[0]).displayNumber, 3u) << n;
             EXPECT_STREQ(BodyOf<NumberedPointRecord>(r[0]).label, "P$") << n;
             // Points count in a series of their own, separate from the annotations: 3 is used and
             // 4 comes next.
             EXPECT_EQ(v.State().pointSeries->nextDisplayNumber, 4u) << n;
             EXPECT_EQ(v.State().armedTool, uint32_t(ElementNumberedPoint)) << n;
         }},
        {"picture", ElementPicture,
         [](ViewStandIn& v) {
             // The length is passed explicitly because these are raw bytes and not text.
             v.State().pictureBytes = CString("\xff\xd8\xff", 3);
             // The clicks below span 60 by 30, which agrees with the ratio 2.0 and the 30 stored
             // here.
             v.State().points[2] = {2.0f, 30};
             Clicks(v, {{20, 20}, {80, 50}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_EQ(BodyOf<PictureRecord>(r[0]).imageLength, 3u) << n;
         }},
        {"rays", ElementRayFigure,
         [](ViewStandIn& v) {
             v.State().toolOption = RaysOnly, v.State().rayCount = 8;
             // A leftover value in a slot that RaysOnly has no use for. The record must hold (0,
             // 0) as its second radius and not this point.
             v.State().points[2] = {5, 5};
             Clicks(v, {{60, 60}, {90, 60}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_TRUE(Same(BodyOf<RayFigureRecord>(r[0]).radius2, {0, 0})) << n;
         }},
        {"star polygon", ElementRayFigure,
         [](ViewStandIn& v) {
             v.State().toolOption = StarPolygon, v.State().rayCount = 5;
             // This option takes a third click, which becomes radius2.
             Clicks(v, {{60, 60}, {90, 60}, {60, 75}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_TRUE(Same(BodyOf<RayFigureRecord>(r[0]).radius2, {60, 75})) << n;
         }},
        {"part figure", ElementPartFigure,
         [](ViewStandIn& v) {
             // Being static, the file outlives this lambda, so it still exists while the loop
             // checks the record.
             static const TempFile part("script-part.par",
                                        PartFileBytes(ValidPartHeader(12, 12), {TaggedLine(3)}));
             v.State().partPath = part.Path().c_str();
             v.State().points[2] = {1.0f, 12};
             Clicks(v, {{20, 20}, {80, 80}});
         },
         1,
         [](const std::vector<Bytes>& r, ViewStandIn&, const char* n) {
             EXPECT_TRUE(Same(BodyOf<PartFigureRecord>(r[0]).corners[2], {80, 80})) << n;
         }},
    };
    for (const auto& script : scripts) {
        ViewStandIn v(StreamWithSelectedLine());
        // Set by hand to agree with the one selected line in the store.
        v.State().selectedCount = 1;
        v.State().lineStyle = LineDashDot;
        v.State().lineColour = 12;
        // The store ends with the end record, so its offset is where the first new element will
        // begin. It has to be taken before the script runs, because drawing moves the end.
        const ULONGLONG firstNew = v.Store().GetLength() - sizeof(EndRecord);
        v.SelectTool(script.tool);
        script.play(v);
        const std::vector<Bytes> records = v.RecordsFrom(firstNew);
        // One more than the script draws, for the end record. This is an ASSERT because the loop
        // below indexes into the list; a failure ends the whole test, later rows included.
        ASSERT_EQ(records.size(), script.records + 1) << script.name;
        EXPECT_EQ(HeaderOf(records.back()).kind, uint32_t(ElementEnd)) << script.name;
        for (size_t i = 0; i < script.records; ++i) {
            EXPECT_EQ(HeaderOf(records[i]).kind, script.tool) << script.name;
            EXPECT_EQ(HeaderOf(records[i]).state, StateSelected) << script.name;
            EXPECT_EQ(HeaderOf(records[i]).drawingBit, 1u) << script.name;
            EXPECT_EQ(ReadAt<RecordStart>(records[i], 0).reserved[0], 0u) << script.name;
        }
        // Ordinal 0 belongs to the line already in the store, so the line script, with two
        // elements, expects 1 and 2.
        std::vector<uint32_t> expectedOrdinals;
        for (size_t i = 0; i < script.records; ++i) {
            expectedOrdinals.push_back(static_cast<uint32_t>(1 + i));
        }
        EXPECT_EQ(AddedOrdinals(v, script.name), expectedOrdinals) << script.name;
        // Counts the new elements only: the old line lost its selection when the tool was chosen.
        EXPECT_EQ(v.State().selectedCount, script.records) << script.name;
        EXPECT_EQ(v.State().lastTool, script.tool) << script.name;
        if (script.tool != ElementNumberedPoint) {
            EXPECT_EQ(v.State().armedTool, 0u) << script.name;
        }
        EXPECT_EQ(v.State().actionPhase, PhaseNone) << script.name;
        // Rows without a check of their own rely on the common checks above.
        if (script.check) {
            script.check(records, v, script.name);
        }
        // front() is evaluated only when the expectation fails, because gtest builds the message
        // only then, so an empty list is never asked for its first item.
        EXPECT_TRUE(v.FeedbackFaults().empty()) << script.name << ": " << v.FeedbackFaults().front();
    }
}

// An unselected line from (0, 0) to (60, 0) and a circle far away.
StreamBuilder StreamWithLine(uint8_t state = StateNormal) {
    StreamBuilder builder;
    builder.Add(LineBytes({0, 0}, {60, 0}, state));
    return builder;
}

// HeadSize is the offset of the first record, so this needs a store with at least one element; in
// an empty one the first record is the end record.
uint8_t FirstState(ViewStandIn& v) {
    return HeaderOf(v.RecordsFrom(HeadSize)[0]).state;
}

void ExpectNoFeedbackFault(ViewStandIn& v, const char* name) {
    EXPECT_TRUE(v.FeedbackFaults().empty()) << name << ": " << v.FeedbackFaults().front();
}

TEST(DrawingScripts, AClickOnAnElementSelectsItAndAPressWithoutDragDeselectsIt) {
    ViewStandIn v(StreamWithLine());
    v.Move(30, 3);
    // The pointer is 3 away from the line, near enough to snap. Hovering sets snapKind but leaves
    // the tool idle.
    ASSERT_EQ(v.State().toolCode, ToolIdle);
    ASSERT_NE(v.State().snapKind, 0u);
    v.Press(30, 3);
    EXPECT_EQ(v.LastResult(), 1);
    v.Release();
    EXPECT_EQ(FirstState(v), StateSelected);
    EXPECT_EQ(v.State().selectedCount, 1u);

    v.Move(30, 2);
    v.Press(30, 2);
    // A press on a selected element may be the start of a drag, so it only changes the tool code;
    // the element loses its selection at the release, when no drag has come in between.
    EXPECT_EQ(v.State().toolCode, ToolPressedOnSelection);
    v.Release();
    EXPECT_EQ(v.LastResult(), 1);
    EXPECT_EQ(FirstState(v), StateNormal);
    EXPECT_EQ(v.State().toolCode, ToolIdle);
    ExpectNoFeedbackFault(v, "click and press");
}

TEST(DrawingScripts, ADragEndsInACommitThatResetsThePress) {
    ViewStandIn v(StreamWithLine(StateSelected));
    v.State().selectedCount = 1;
    v.Move(30, 1);
    v.Press(30, 1);
    ASSERT_EQ(v.State().toolCode, ToolPressedOnSelection);
    // Half a unit in each direction still counts as a press. Only the longer move to (40, 20)
    // turns it into a drag.
    v.Move(30.5f, 1.5f, 1);
    EXPECT_EQ(v.State().toolCode, ToolPressedOnSelection);
    v.Move(40, 20, 1);
    EXPECT_EQ(v.State().toolCode, ToolDragging);
    EXPECT_EQ(v.Pending(), 2u);
    v.Release();
    EXPECT_EQ(v.State().toolCode, ToolIdle);
    EXPECT_EQ(v.State().actionPhase, PhaseNone);
    ExpectNoFeedbackFault(v, "drag");
}

TEST(DrawingScripts, AWindowSelectsWhatLiesInsideIt) {
    ViewStandIn v(StreamWithLine());
    v.Move(-5, -20);
    v.Press(-5, -20);
    EXPECT_EQ(v.State().toolCode, ToolWindowSelecting);
    EXPECT_EQ(v.Pending(), 1u);
    // At this point the window ends at x = 30 and does not hold the line, which reaches to 60. The
    // window at the release counts: from (-5, -20) to (70, 15) it encloses the line.
    v.Move(30, 10, 1);
    v.Move(70, 15, 1);
    v.Release();
    EXPECT_EQ(FirstState(v), StateSelected);
    EXPECT_EQ(v.State().toolCode, ToolIdle);
    ExpectNoFeedbackFault(v, "window");
}

TEST(DrawingScripts, TheMenuOfALineTakesItsBandAndBackReturnsIt) {
    ViewStandIn v;
    v.SelectTool(ElementLine);
    Clicks(v, {{10, 10}});
    v.Move(50, 40);
    // Taken before the menu opens, so that going back can be compared with the exact picture, not
    // merely with a surface that is not blank.
    const std::vector<uint32_t> withBand = v.Surface().Snapshot();
    ASSERT_FALSE(v.Surface().IsBlank());
    v.RightClick(50, 40);
    EXPECT_TRUE(v.Surface().IsBlank());
    v.Command(CommandBackToAction);
    EXPECT_EQ(v.Surface().Snapshot(), withBand);
    v.RightClick(50, 40);
    v.Command(CommandCancel);
    EXPECT_EQ(v.State().actionPhase, PhaseNone);
    EXPECT_TRUE(v.Surface().IsBlank());
    // Only the end record remains: the cancelled line has left nothing in the store.
    EXPECT_EQ(v.RecordsFrom(HeadSize).size(), 1u);
    ExpectNoFeedbackFault(v, "line menu");
}

// OK uses the pointer position as the next step's point. Here that position is the last click
// itself, which would give a circle without radius or a rectangle without sides, so the action
// must end without writing.
TEST(DrawingScripts, OkOnAToolWhoseStepCannotUseThePointWritesNothing) {
    struct Case {
        const char* name;
        uint32_t tool, option;
        std::vector<tagPOINTF> clicks;
    } cases[] = {
        {"circle on its centre", ElementCircle, 0, {{100, 100}}},
        {"rectangle on its corner", ElementRectangle, 0, {{100, 100}}},
        {"rays on the centre", ElementRayFigure, RaysWithCircle, {{100, 100}}},
        {"arc on its end", ElementArc, 0, {{50, 50}, {100, 100}}},
    };
    for (const auto& c : cases) {
        ViewStandIn v;
        v.SelectTool(c.tool);
        v.State().toolOption = c.option;
        for (tagPOINTF p : c.clicks) {
            Clicks(v, {p});
        }
        // The helper clicks at the last point, which is what makes the two points coincide.
        OkFromMenu(v);
        EXPECT_EQ(v.RecordsFrom(HeadSize).size(), 1u) << c.name;
        // The store had no selection to clear, so not even choosing the tool leaves an entry here.
        EXPECT_EQ(v.Journal().GetLength(), 0u) << c.name;
        EXPECT_EQ(v.State().actionPhase, PhaseNone) << c.name;
        // The tool counts as the last one used even though it drew nothing, so the menu can offer
        // to repeat it.
        EXPECT_EQ(v.State().lastTool, c.tool) << c.name;
        ExpectNoFeedbackFault(v, c.name);
    }
}

TEST(DrawingScripts, AnIgnoredClickLeavesThePreviewAsItStands) {
    {
        ViewStandIn v;
        v.SelectTool(ElementDimension);
        Clicks(v, {{100, 100}, {100, 150}});
        v.Move(130, 120);
        v.KeyDown(16);
        v.Move(140, 125, 4);
        // This press, made while key 16 is held, must neither finish nor end the action. The moves
        // after it show whether the preview still follows correctly, and the later click completes
        // the dimension.
        v.Press(140, 125, 4);
        EXPECT_EQ(v.State().actionPhase, PhaseRunning);
        v.Move(150, 130, 4);
        v.KeyUp(16);
        v.Move(150, 132);
        Clicks(v, {{150, 132}});
        EXPECT_EQ(v.RecordsFrom(HeadSize).size(), 2u);
        ExpectNoFeedbackFault(v, "dimension");
    }
    {
        ViewStandIn v;
        v.SelectTool(ElementRayFigure);
        v.State().toolOption = RaysBetweenCircles;
        // The first radius is 40. The third click lies 42 from the centre, a gap of 2, and is
        // ignored; the click below lies 42.01 away and is accepted, so the gap has to exceed 2.
        Clicks(v, {{100, 100}, {140, 100}, {142, 100}});
        EXPECT_EQ(v.State().actionPhase, PhaseRunning);
        v.Move(100, 142.01f);
        Clicks(v, {{100, 142.01f}});
        EXPECT_EQ(v.RecordsFrom(HeadSize).size(), 2u);
        ExpectNoFeedbackFault(v, "two circles");
    }
}

TEST(DrawingScripts, ACommandThatSettlesAPendingRotationTakesTheMarkerWithIt) {
    ViewStandIn v(StreamWithLine(StateSelected));
    v.State().selectedCount = 1;
    v.ToggleTransform(CommandRotateAboutPoint);
    Clicks(v, {{100, 100}});
    ASSERT_EQ(v.State().toolCode, ToolRotateCentreTaken);
    // Brings the pointer near the line while the rotation is pending, so that preview and snap
    // marker are both on the screen when the command arrives.
    v.Move(30, 1);
    ASSERT_NE(v.State().snapKind, 0u);
    // Has to be set before the command, which settles the pending rotation by this answer. With
    // false the rotation is dropped: the tool is idle again and the transform command is cleared.
    v.savePendingAnswer = false;
    v.Command(CommandCopy);
    EXPECT_EQ(v.LastResult(), 0);
    EXPECT_EQ(v.State().toolCode, ToolIdle);
    EXPECT_EQ(v.State().transformCommand, 0u);
    EXPECT_TRUE(v.Surface().IsBlank()) << v.Surface().InkedList();
    ExpectNoFeedbackFault(v, "rotate");
}

TEST(DrawingScripts, CancelTakesEveryConstructionOffTheScreenAndWritesNothing) {
    // Each list of clicks stops while the action is still running, so there is a construction to
    // cancel. Kinds finished by a single click, such as points and text, have no such stage.
    struct Case {
        uint32_t tool, option;
        std::vector<tagPOINTF> clicks;
    } cases[] = {
        {ElementLine, 0, {{10, 10}, {50, 10}}},
        {ElementFreehand, 0, {{10, 10}}},
        {ElementCircle, 0, {{60, 60}}},
        {ElementArc, 0, {{10, 40}, {70, 40}}},
        {ElementEllipse, 0, {{10, 40}, {90, 40}}},
        {ElementHalfEllipse, 0, {{10, 40}, {90, 40}}},
        {ElementRectangle, 0, {{20, 20}}},
        {ElementBezier, 0, {{10, 80}, {30, 20}, {70, 20}}},
        {ElementSpline, 0, {{10, 80}, {40, 30}}},
        {ElementAnnotation, 0, {{10, 10}, {40, 60}}},
        {ElementDimension, 0, {{0, 100}, {100, 150}}},
        {ElementPicture, 0, {{20, 20}}},
        {ElementRayFigure, RaysWithCircle, {{60, 60}}},
        {ElementRayFigure, SawTeeth, {{60, 60}, {90, 60}}},
    };
    for (const auto& c : cases) {
        ViewStandIn v;
        v.SelectTool(c.tool);
        v.State().toolOption = c.option;
        v.State().points[2] = {1.5f, 20};
        for (tagPOINTF p : c.clicks) {
            Clicks(v, {p});
        }
        // Moves away from the last click so that the preview has some extent; the ASSERT after it
        // makes sure there is ink to remove.
        v.Move(120, 90);
        ASSERT_FALSE(v.Surface().IsBlank()) << c.tool;
        v.RightClick(120, 90);
        v.Command(CommandCancel);
        EXPECT_TRUE(v.Surface().IsBlank()) << c.tool << " " << v.Surface().InkedList();
        // For the line row, the segment already fixed by two clicks is dropped as well, not only
        // the band that follows the pointer.
        EXPECT_EQ(v.RecordsFrom(HeadSize).size(), 1u) << c.tool;
        EXPECT_EQ(v.State().armedTool, 0u) << c.tool;
        EXPECT_EQ(v.State().lastTool, c.tool) << c.tool;
        ExpectNoFeedbackFault(v, "cancel");
    }
}

} // namespace
