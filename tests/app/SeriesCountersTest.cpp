// Numbers that the engine gives out while pasting, mirroring and inserting parts reach the store's
// head at once, so a save keeps them and the next numbered point never repeats one.

#include "ViewDriving.h"
#include "support/ModalScript.h"

#include <QPushButton>

#include <algorithm>
#include <ostream>
#include <set>

using namespace app_fixture;

namespace {

Bytes PointOfSeries0(float x, uint32_t system, uint32_t shown) {
    NumberedPointRecord point{};
    point.pen = {LineThinSolid, 0};
    point.font.size = 120;
    point.point = {x, 120};
    point.seriesIndex = 0;
    point.systemNumber = system;
    point.displayNumber = shown;
    point.label[0] = '$';
    return RecordBytes(ElementNumberedPoint, point);
}

struct Counters {
    uint32_t system, shown;
    bool operator==(const Counters&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Counters& c) {
        return out << "next system " << c.system << ", next shown " << c.shown;
    }
};

Counters CountersOf(const Bytes& stream) {
    DrawingSetBlock head;
    std::memcpy(&head, stream.data(), sizeof head);
    return {head.series[0].nextSystemNumber, head.series[0].nextDisplayNumber};
}

class SeriesCounters : public PersonAtTheView {
protected:
    void SetUp() override {
        PersonAtTheView::SetUp();
        StreamBuilder drawing = PortraitDrawing();
        drawing.Head().series[0].nextSystemNumber = 3;
        drawing.Head().series[0].nextDisplayNumber = 4;
        drawing.Add(PointOfSeries0(100, 0, 1)).Add(PointOfSeries0(150, 1, 2)).Add(PointOfSeries0(200, 2, 3));
        path = folder / "inspection.zpd";
        WriteFile(path, drawing.Build());
        fs::create_directories(folder / "parts" / "pumps");
        WriteFile(folder / "parts" / "pumps" / "gauge.par",
                  PartFileBytes(ValidPartHeader(120, 80),
                                {NumberedPointBytes(0, 1, "$"), NumberedPointBytes(1, 2, "$")}));
        ASSERT_NE(OpenFile(path), nullptr);
    }

    Counters ViewCounters() const { return CountersOf(view->BlockCopy); }
    Counters StoreCounters() const { return CountersOf(ContentOf(*doc->DocumentStore)); }

    // The live numbered points of the store: system and displayed numbers.
    std::vector<std::pair<uint32_t, uint32_t>> Numbers() const {
        std::vector<std::pair<uint32_t, uint32_t>> numbers;
        for (const Bytes& r : Records()) {
            if (ReadAt<uint32_t>(r, 0) == ElementNumberedPoint && ReadAt<uint8_t>(r, 8) != StateDeleted) {
                numbers.emplace_back(ReadAt<uint32_t>(r, offsetof(NumberedPointRecord, systemNumber)),
                                     ReadAt<uint32_t>(r, offsetof(NumberedPointRecord, displayNumber)));
            }
        }
        return numbers;
    }

    void CopyAndPasteAll() {
        FrameCommand(CommandSelectAll);
        FrameCommand(CommandCopy);
        FrameCommand(CommandPaste);
    }
    // The selection mirrored in a vertical line, the sources kept.
    void MirrorSelection() {
        FrameCommand(CommandMirrorInLine);
        answer = IDNO;
        Click(400, 40);
        Click(400, 300);
        answer = IDOK;
    }
    // The part of two numbered points from the library, exploded into the drawing.
    void InsertExplodedPart() {
        WhenModalShows([](QWidget* d) {
            QTest::mouseClick(DialogControl<QPushButton>(d, 1274), Qt::LeftButton);
            QTest::mouseClick(DialogControl<QAbstractButton>(d, 1180), Qt::LeftButton);
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
        });
        FrameCommand(ElementPartFigure);
        ASSERT_EQ(view->State.armedTool, uint32_t(ElementPartFigure));
        ASSERT_EQ(view->State.toolOption, 1u) << "exploded";
        Click(100, 300);
        Click(220, 380);
        if (view->State.actionPhase != PhaseNone) {
            Click(260, 320);
        }
    }
    // Saves, closes and opens the file again; the head's counters as the file holds them.
    Counters SaveAndReopen() {
        FrameCommand(ID_FILE_SAVE);
        const Counters onDisk = CountersOf(FileBytes(path));
        CloseDocument();
        EXPECT_NE(OpenFile(path), nullptr);
        return onDisk;
    }
    // One more numbered point with the tool, as its bar shows the series.
    void PlacePoint(float x, float y) {
        FrameCommand(ElementNumberedPoint);
        Click(x, y);
    }

    fs::path path;
};

TEST_F(SeriesCounters, PasteMirrorAndPartNumbersReachTheFileAndAreNeverGivenAgain) {
    CopyAndPasteAll();
    EXPECT_EQ(ViewCounters(), (Counters{6, 7}));
    EXPECT_EQ(StoreCounters(), ViewCounters()) << "the head holds what the paste gave out";
    MirrorSelection();
    EXPECT_EQ(ViewCounters(), (Counters{9, 10}));
    EXPECT_EQ(StoreCounters(), ViewCounters()) << "the head holds what the mirror gave out";
    InsertExplodedPart();
    EXPECT_EQ(ViewCounters(), (Counters{11, 12}));
    EXPECT_EQ(StoreCounters(), ViewCounters()) << "the head holds what the part gave out";
    ASSERT_EQ(Numbers().size(), 11u);

    const Counters beforeSave = ViewCounters();
    EXPECT_EQ(SaveAndReopen(), beforeSave);
    PlacePoint(300, 500);
    const auto numbers = Numbers();
    ASSERT_EQ(numbers.size(), 12u);
    std::set<uint32_t> systems, shown;
    for (const auto& [system, display] : numbers) {
        systems.insert(system);
        shown.insert(display);
    }
    EXPECT_EQ(systems.size(), numbers.size()) << "every system number once";
    EXPECT_EQ(shown.size(), numbers.size()) << "every displayed number once";
    EXPECT_EQ(numbers.back(), (std::pair<uint32_t, uint32_t>{11, 12}))
        << "the new point is numbered above all";
    EXPECT_EQ(*shown.rbegin(), 12u);
}

// An undone paste takes its points away, not its numbers: they were given out once in this
// document and are not given again.
TEST_F(SeriesCounters, AnUndonePasteKeepsItsNumbersGivenOut) {
    CopyAndPasteAll();
    ASSERT_EQ(Numbers().size(), 6u);
    view->SetFocus();
    QTest::keyClick(Widget(), Qt::Key_Z, Qt::ControlModifier);
    AfxPumpMessages();
    ASSERT_EQ(Numbers().size(), 3u) << "the paste is undone";
    EXPECT_EQ(ViewCounters(), (Counters{6, 7}));
    EXPECT_EQ(StoreCounters(), ViewCounters());

    const Counters beforeSave = ViewCounters();
    EXPECT_EQ(SaveAndReopen(), beforeSave);
    PlacePoint(300, 500);
    const auto numbers = Numbers();
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers.back(), (std::pair<uint32_t, uint32_t>{6, 7}));
}

// The numbered-point tool takes its next number from the bar: a paste while the tool stays armed
// moves the bar on, or the next point would repeat a pasted number.
TEST_F(SeriesCounters, TheArmedToolsBarFollowsTheNumbersAPasteGaveOut) {
    PlacePoint(300, 500);
    ASSERT_EQ(Numbers().back(), (std::pair<uint32_t, uint32_t>{3, 4}));
    CopyAndPasteAll();
    ASSERT_EQ(Numbers().size(), 8u);
    EXPECT_EQ(view->ToolButtonId, UINT(ElementNumberedPoint)) << "the tool stays armed";
    Click(350, 520);
    const auto numbers = Numbers();
    ASSERT_EQ(numbers.size(), 9u);
    EXPECT_EQ(numbers.back(), (std::pair<uint32_t, uint32_t>{8, 9}));
}

} // namespace
