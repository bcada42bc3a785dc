// The attribute bar as the main frame builds it: every control on its slot with its width, the
// size list's texts and values, the starting selections, and the series controls waiting for
// their tools. Then the bar on an open drawing, driven by the keys and the mouse: choices set the
// current style and change the selection with undo, the bar shows the one selected element, and
// the point tools take their series, label and number from it.

#include "app/shell/AttribBar.h"
#include "AppFixture.h"
#include "DialogDriving.h"
#include "ProgramFrame.h"
#include "app/shell/UndoDropDown.h"
#include "engine/store/UndoRecords.h"
#include "platform/base/CodePage.h"
#include "support/EditFixtures.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {
class AttributeBar : public ProgramFrame {
protected:
    CPictAttribBar& Bar() { return frame->AttributeBar; }
    CRect Placed(CWnd* control) {
        CRect r;
        control->GetWindowRect(&r);
        Bar().ScreenToClient(&r);
        return r;
    }
};
} // namespace

TEST_F(AttributeBar, EveryControlSitsOnItsSlotWithItsWidth) {
    CPictAttribBar& bar = Bar();
    ASSERT_EQ(bar.GetCount(), 21);
    struct Case {
        int slot;
        int width;
        CWnd* control;
        UINT id;
        int inset; // how far the control lies inside the slot's left edge
    } cases[] = {
        {1, 120, &bar.FaceList, 1074, 0},       {2, 78, &bar.SizeList, 1071, 0},
        {3, 78, &bar.TextColourList, 1070, 0},  {4, 60, &bar.AngleEdit, 1072, 2},
        {10, 115, &bar.LineStyleList, 1079, 0}, {11, 78, &bar.LineColourList, 1078, 0},
        {14, 115, &bar.FillList, 1076, 0},      {15, 78, &bar.FillColourList, 1075, 0},
        {18, 90, &bar.SeriesList, 1091, 0},     {19, 100, &bar.LabelEdit, 1077, 2},
        {20, 65, &bar.NumberEdit, 1080, 2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bar.GetButtonStyle(c.slot) & TBBS_SEPARATOR) << c.slot;
        CRect slot;
        bar.GetItemRect(c.slot, &slot);
        EXPECT_EQ(slot.Width(), c.width) << c.slot;
        EXPECT_EQ(c.control->GetDlgCtrlID(), static_cast<int>(c.id));
        EXPECT_EQ(Placed(c.control).left, slot.left + c.inset) << c.id;
    }
    for (int slot : {0, 5, 6, 7, 9, 13, 17}) {
        EXPECT_FALSE(bar.GetButtonStyle(slot) & TBBS_SEPARATOR) << "a button stays at " << slot;
    }
    EXPECT_EQ(bar.AngleSpin.GetBuddy(), &bar.AngleEdit);
    EXPECT_EQ(bar.NumberSpin.GetBuddy(), &bar.NumberEdit);
    CRect angle;
    bar.GetItemRect(4, &angle);
    EXPECT_EQ(Placed(&bar.AngleSpin).right, angle.right - 2) << "the arrows end where the edit's slot does";
}

TEST_F(AttributeBar, TheSizeListShowsPointsAndNamesWithTenthsAsItemData) {
    CFlatComboBox& sizes = Bar().SizeList;
    ASSERT_EQ(sizes.GetCount(), 23);
    struct Case {
        int index;
        const char* text;
        DWORD tenths;
    } cases[] = {{0, "5    八号", 50},  {1, "5.5  七号", 55},   {4, "8", 80},           {7, "10.5 五号", 105},
                 {9, "12   小四", 120}, {10, "14   四号", 140}, {20, "42   初号", 420}, {22, "72", 720}};
    for (const Case& c : cases) {
        CString text;
        sizes.GetLBText(c.index, text);
        EXPECT_EQ(Utf8FromGbk(text), c.text) << c.index;
        EXPECT_EQ(sizes.GetItemData(c.index), c.tenths) << c.index;
    }
}

TEST_F(AttributeBar, StartsOnTheDefaultsWithTheSeriesControlsDisabled) {
    CPictAttribBar& bar = Bar();
    EXPECT_EQ(bar.SizeList.GetCurSel(), 9);
    for (CComboBox* list :
         {static_cast<CComboBox*>(&bar.TextColourList), static_cast<CComboBox*>(&bar.LineStyleList),
          static_cast<CComboBox*>(&bar.LineColourList), static_cast<CComboBox*>(&bar.FillList),
          static_cast<CComboBox*>(&bar.FillColourList)}) {
        EXPECT_EQ(list->GetCurSel(), 0) << list->GetDlgCtrlID();
    }
    ASSERT_GT(bar.FaceList.GetCount(), 0);
    const int song = bar.FaceList.FindStringExact(-1, GbkFromUtf8("宋体"));
    EXPECT_EQ(bar.FaceList.GetCurSel(), song >= 0 ? song : 0);
    for (int i = 0; i < bar.FaceList.GetCount(); ++i) {
        CString face;
        bar.FaceList.GetLBText(i, face);
        EXPECT_NE(face.Left(1), "@") << "vertical-writing faces stay out";
    }

    CString text;
    bar.AngleEdit.GetWindowText(text);
    EXPECT_EQ(text, "0");
    bar.NumberEdit.GetWindowText(text);
    EXPECT_EQ(text, "1");
    EXPECT_EQ(bar.SeriesList.GetCount(), 1);
    bar.SeriesList.GetLBText(0, text);
    EXPECT_EQ(Utf8FromGbk(text), "无");
    EXPECT_EQ(bar.SeriesList.GetCurSel(), 0);
    EXPECT_FALSE(bar.SeriesList.IsWindowEnabled());
    EXPECT_FALSE(bar.LabelEdit.IsWindowEnabled());
    EXPECT_FALSE(bar.NumberEdit.IsWindowEnabled());
}

TEST_F(AttributeBar, TheNumberBoxesTakeOnlyTheirDigitsAndTheirUpArrowsCountDown) {
    CPictAttribBar& bar = Bar();
    struct Case {
        CEdit* edit;
        CSpinButtonCtrl* spin;
        const char* typed;
        const char* kept;
        const char* afterUp;
    } cases[] = {
        {&bar.AngleEdit, &bar.AngleSpin, "3a456", "345", "344"},
        {&bar.NumberEdit, &bar.NumberSpin, "123456", "1234", "1233"},
    };
    for (const Case& c : cases) {
        c.edit->EnableWindow(TRUE);
        c.edit->SetWindowText("");
        auto* line = qobject_cast<QLineEdit*>(c.edit->GetWidget());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClicks(line, c.typed);
        CString text;
        c.edit->GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), c.kept);
        QTest::keyClick(line, Qt::Key_Up);
        c.edit->GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), c.afterUp) << "the up arrow decreases";
    }
}

// ---- the bar on a drawing: the view's handlers reached through the frame

namespace {
using namespace app_fixture;

// A text "abc" in a plain font; the size in tenths of a point.
Bytes PlainText(tagPOINTF anchor, uint32_t tenths, uint32_t colour = 0, int32_t angle = 0) {
    TextRecord text{};
    std::strcpy(text.font.face, "Sans");
    text.font.size = tenths;
    text.font.colour = colour;
    text.font.angle = angle;
    text.anchor = anchor;
    text.textLength = 3;
    return RecordBytes(ElementText, text, "abc");
}

Bytes PenLine(tagPOINTF from, tagPOINTF to, PenStyle pen) {
    LineRecord line{};
    line.pen = pen;
    line.from = from;
    line.to = to;
    return RecordBytes(ElementLine, line);
}

void Name(char* field, size_t size, const char* utf8) {
    const CString gbk = GbkFromUtf8(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, gbk.GetString(), std::min<size_t>(size - 1, gbk.GetLength()));
}

template <class Record> Record As(const Bytes& bytes) {
    Record record{};
    std::memcpy(&record, bytes.data(), std::min(sizeof record, bytes.size()));
    return record;
}

class AttributeBarOnADrawing : public RunningApp {
protected:
    void SetUp() override {
        RunningApp::SetUp();
        Frame()->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
    }
    void OpenWith(const StreamBuilder& drawing) {
        doc = Open(drawing);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->GetWidget()));
        view->SetFocus();
        AfxPumpMessages();
    }
    CPictAttribBar& Bar() { return Frame()->AttributeBar; }

    QPoint At(float x, float y) const {
        const auto& g = view->PageGeometry;
        return QPoint(int(x * g.zoom + g.printableRect.left + view->ViewportOrigin.x),
                      int(y * g.zoom + g.printableRect.top + view->ViewportOrigin.y));
    }
    // A click on the page at a document point; the idle update follows, as after any input.
    void ClickAt(float x, float y) {
        QWidget* w = view->GetWidget();
        // The pointer may already stand there, and a move to where it stands is no move.
        QTest::mouseMove(w, At(x, y) + QPoint(40, 40));
        AfxPumpMessages();
        QTest::mouseMove(w, At(x, y));
        AfxPumpMessages();
        QTest::mousePress(w, Qt::LeftButton, {}, At(x, y));
        QTest::mouseRelease(w, Qt::LeftButton, {}, At(x, y));
        AfxPumpMessages();
    }
    // A menu or tool-bar command.
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    // Picks a row of one of the bar's lists as one choice: the list drops down, the arrow keys go
    // to the row and Enter takes it.
    void Pick(CComboBox& list, int row) {
        auto* combo = qobject_cast<QComboBox*>(list.GetWidget());
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEnabled());
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_F4);
        QAbstractItemView* rows = combo->view();
        ASSERT_TRUE(WaitUntil([&] { return rows->isVisible(); }));
        for (int presses = 0; rows->currentIndex().row() != row && presses <= combo->count(); ++presses) {
            QTest::keyClick(rows, rows->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
        }
        QTest::keyClick(rows, Qt::Key_Return);
        ASSERT_EQ(combo->currentIndex(), row);
        AfxPumpMessages();
    }
    QLineEdit* LineOf(CEdit& edit) { return qobject_cast<QLineEdit*>(edit.GetWidget()); }
    // Empties the edit with the keys, then types the text.
    void Retype(CEdit& edit, const QString& text) {
        QLineEdit* line = LineOf(edit);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->isEnabled());
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        TypeText(line, text);
        AfxPumpMessages();
    }
    QToolButton* ButtonOf(CToolBar& bar, UINT id) {
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        return qobject_cast<QToolButton*>(bar.GetWidget()->childAt(r.CenterPoint().x, r.CenterPoint().y));
    }
    std::string Text(const CWnd& control) {
        CString text;
        control.GetWindowText(text);
        return Utf8FromGbk(text);
    }
    std::vector<std::string> Entries(const CComboBox& list) {
        std::vector<std::string> entries;
        for (int i = 0; i < list.GetCount(); ++i) {
            CString text;
            list.GetLBText(i, text);
            entries.push_back(Utf8FromGbk(text));
        }
        return entries;
    }
    // The types of the journal's entries up to the undo cursor, oldest first.
    std::vector<uint32_t> EntryTypes() {
        CMemFile& journal = view->UndoJournal;
        const ULONGLONG cursor = journal.GetPosition();
        journal.SeekToBegin();
        std::vector<uint32_t> types;
        UndoEntryExtent entry;
        while (journal.GetPosition() < cursor && StepUndoEntryForward(journal, &entry)) {
            types.push_back(entry.type);
        }
        journal.Seek(static_cast<LONGLONG>(cursor), CFile::begin);
        return types;
    }
    // Forgets what opening and selecting did, so that a test sees only its own step.
    void StartAfresh() {
        view->UndoJournal.SetLength(0);
        doc->SetModifiedFlag(FALSE);
    }
    std::vector<Bytes> Records() {
        const Bytes bytes = ContentOf(*doc->DocumentStore);
        std::vector<Bytes> records = SplitRecords(bytes, sizeof(DrawingSetBlock));
        records.pop_back(); // the EndRecord
        return records;
    }
    DrawingSetBlock& ViewHead() { return *reinterpret_cast<DrawingSetBlock*>(view->BlockCopy.data()); }

    CvelmoraDoc* doc = nullptr;
    CvelmoraView* view = nullptr;
};
} // namespace

TEST_F(AttributeBarOnADrawing, WithNothingSelectedAChoiceOnlySetsTheStyleOfNewElements) {
    OpenWith(PortraitDrawing().Add(PlainText({100, 100}, 120)));
    const Bytes before = ContentOf(*doc->DocumentStore);
    StartAfresh();
    Pick(Bar().SizeList, 10);
    EXPECT_EQ(Entries(Bar().SizeList)[10], "14   四号");
    Pick(Bar().LineColourList, 5);
    Pick(Bar().FillList, 3);
    EXPECT_EQ(view->State.font.size, 10u);
    EXPECT_EQ(view->State.lineColour, 5);
    EXPECT_EQ(view->State.fillPattern, 3);
    EXPECT_TRUE(EntryTypes().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ContentOf(*doc->DocumentStore), before);
}

TEST_F(AttributeBarOnADrawing, EachListWritesItsAttributeIntoTheSelectedElementsThatCarryIt) {
    OpenWith(PortraitDrawing()
                 .Add(PenLine({300, 500}, {450, 500}, {LineThinSolid, 0}))
                 .Add(PointListBytes(ElementFill, {{10, 10}, {60, 10}, {60, 60}, FillContourBreak}))
                 .Add(PlainText({100, 100}, 120)));
    Command(CommandSelectAll);
    struct Case {
        CComboBox* list;
        int row;
        std::function<int(const std::vector<Bytes>&)> stored;
    } cases[] = {
        {&Bar().LineStyleList, 3, [](auto& r) { return As<LineRecord>(r[0]).pen.lineStyle; }},
        {&Bar().LineColourList, 5, [](auto& r) { return As<LineRecord>(r[0]).pen.colour; }},
        {&Bar().FillList, 5, [](auto& r) { return As<FillRecord>(r[1]).fill.pattern; }},
        {&Bar().FillColourList, 7, [](auto& r) { return As<FillRecord>(r[1]).fill.colour; }},
        {&Bar().TextColourList, 4, [](auto& r) { return int(As<TextRecord>(r[2]).font.colour); }},
        // The list's index 10 stands for 14 points.
        {&Bar().SizeList, 10, [](auto& r) { return int(As<TextRecord>(r[2]).font.size) / 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->GetDlgCtrlID());
        StartAfresh();
        Pick(*c.list, c.row);
        EXPECT_EQ(c.stored(Records()), c.list == &Bar().SizeList ? 14 : c.row);
        EXPECT_EQ(EntryTypes(), std::vector<uint32_t>{UndoAttributeChanged}) << "one element carries it";
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(AttributeBarOnADrawing, AColourAndBoldOnOneTextAreUndoableStepsOfTheirOwn) {
    OpenWith(PortraitDrawing().Add(PlainText({100, 100}, 120, 0)));
    ClickAt(100, 100);
    ASSERT_EQ(view->State.selectedCount, 1u);
    StartAfresh();
    Pick(Bar().TextColourList, 9);
    EXPECT_EQ(As<TextRecord>(Records()[0]).font.colour, 9u);
    EXPECT_EQ(EntryTypes(), std::vector<uint32_t>{UndoAttributeChanged});
    EXPECT_TRUE(doc->IsModified());

    QToolButton* bold = ButtonOf(Bar(), 32791);
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    AfxPumpMessages();
    EXPECT_EQ(view->State.font.bold, 1);
    EXPECT_EQ(As<TextRecord>(Records()[0]).font.bold, 1);
    EXPECT_TRUE(Bar().IsButtonChecked(32791));
    QTest::mouseClick(bold, Qt::LeftButton);
    AfxPumpMessages();
    EXPECT_EQ(As<TextRecord>(Records()[0]).font.bold, 0);
    EXPECT_FALSE(Bar().IsButtonChecked(32791));
    EXPECT_EQ(EntryTypes().size(), 3u);

    // The undo list names the steps, newest first.
    QToolButton* undo = ButtonOf(Frame()->TabToolBar, ID_EDIT_UNDO);
    ASSERT_NE(undo, nullptr);
    QStyleOptionToolButton option;
    option.initFrom(undo);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    const QRect arrow =
        undo->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, undo);
    QTest::mouseClick(undo, Qt::LeftButton, Qt::NoModifier, arrow.center());
    CZpUndoRedoWnd* popup = Frame()->UndoRedoWnd;
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsWindowVisible());
    ASSERT_EQ(popup->StepList.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CString text;
        popup->StepList.GetText(i, text);
        EXPECT_EQ(Utf8FromGbk(text), "更改图元属性") << i;
    }
}

TEST_F(AttributeBarOnADrawing, TypingAnAngleAppliesEveryKeystroke) {
    OpenWith(PortraitDrawing().Add(PlainText({100, 100}, 120)));
    ClickAt(100, 100);
    ASSERT_EQ(view->State.selectedCount, 1u);
    Retype(Bar().AngleEdit, "");
    StartAfresh();
    QTest::keyClicks(LineOf(Bar().AngleEdit), "370");
    AfxPumpMessages();
    EXPECT_EQ(view->State.font.angle, 100);
    EXPECT_EQ(As<TextRecord>(Records()[0]).font.angle, 100);
    EXPECT_EQ(EntryTypes(), std::vector<uint32_t>(3, UndoAttributeChanged)) << "3, 37 and 10 degrees";
}

TEST_F(AttributeBarOnADrawing, TheBarShowsTheOneSelectedElementAndSizesOffTheList) {
    Bytes thirty = PlainText({100, 300}, 300, 5, 900);
    OpenWith(PortraitDrawing()
                 .Add(PlainText({100, 100}, 3000, 2))
                 .Add(thirty)
                 .Add(PenLine({300, 500}, {450, 500}, {LineDashed, 6})));
    CPictAttribBar& bar = Bar();
    ClickAt(100, 100);
    ASSERT_EQ(view->State.selectedCount, 1u);
    ASSERT_EQ(bar.SizeList.GetCount(), 24);
    EXPECT_EQ(Entries(bar.SizeList)[23], "300");
    EXPECT_EQ(bar.SizeList.GetCurSel(), 23);
    ClickAt(100, 100); // deselected again

    // 30 points: an entry of its own, though "300" begins with it.
    ClickAt(100, 300);
    ASSERT_EQ(view->State.selectedCount, 1u);
    ASSERT_EQ(bar.SizeList.GetCount(), 25);
    EXPECT_EQ(Entries(bar.SizeList)[24], "30");
    EXPECT_EQ(bar.SizeList.GetCurSel(), 24);
    EXPECT_EQ(bar.TextColourList.GetCurSel(), 5);
    EXPECT_EQ(Text(bar.AngleEdit), "90");
    const std::vector<uint32_t> types = EntryTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), UndoAttributeChanged), 0)
        << "showing the element is not taken for the user's choice";

    // A second element leaves the bar as it is; back to one, the bar shows the remaining line.
    ClickAt(300, 500);
    ASSERT_EQ(view->State.selectedCount, 2u);
    EXPECT_EQ(bar.LineStyleList.GetCurSel(), 0);
    EXPECT_EQ(bar.TextColourList.GetCurSel(), 5);
    ClickAt(100, 300);
    ASSERT_EQ(view->State.selectedCount, 1u);
    EXPECT_EQ(bar.LineStyleList.GetCurSel(), LineDashed);
    EXPECT_EQ(bar.LineColourList.GetCurSel(), 6);
    EXPECT_EQ(bar.SizeList.GetCurSel(), 24) << "the line has no font";

    // Choosing an appended entry sets whole points, not an index.
    Pick(bar.SizeList, 23);
    EXPECT_EQ(view->State.font.size, 300u);
    Pick(bar.SizeList, 24);
    EXPECT_EQ(view->State.font.size, 30u);
    EXPECT_EQ(As<TextRecord>(Records()[1]).font.size, 300u) << "the deselected text keeps its size";
}

TEST_F(AttributeBarOnADrawing, SeriesControlsFollowThePointToolsAndShowTheSeriesInUse) {
    StreamBuilder drawing = PortraitDrawing();
    DrawingSetBlock& head = drawing.Head();
    // "测点A" comes before the series in use, "测点", which a prefix search would stop at.
    Name(head.series[0].name, sizeof head.series[0].name, "测点A");
    head.series[0].ownerBit = 1;
    head.series[0].seriesKind = SeriesNumberedPoints;
    Name(head.series[3].name, sizeof head.series[3].name, "测点");
    head.series[3].ownerBit = 1;
    head.series[3].seriesKind = SeriesNumberedPoints;
    head.series[3].nextDisplayNumber = 7;
    Name(head.series[3].labelTemplate, sizeof head.series[3].labelTemplate, "P$");
    Name(head.series[4].name, sizeof head.series[4].name, "测点");
    head.series[4].ownerBit = 2; // another drawing's
    head.series[4].seriesKind = SeriesNumberedPoints;
    Name(head.series[5].name, sizeof head.series[5].name, "注释B");
    head.series[5].ownerBit = 1;
    head.series[5].seriesKind = SeriesAnnotations;
    head.series[5].nextDisplayNumber = 3;
    head.seriesCount = 5;
    head.drawings[0].pointSeriesIndex = 3;
    head.drawings[0].annotationSeriesIndex = 5;
    OpenWith(drawing);

    CPictAttribBar& bar = Bar();
    auto enabled = [&] {
        const bool on = bar.SeriesList.IsWindowEnabled();
        EXPECT_EQ(bool(bar.LabelEdit.IsWindowEnabled()), on);
        EXPECT_EQ(bool(bar.NumberEdit.IsWindowEnabled()), on);
        EXPECT_EQ(bool(bar.NumberSpin.IsWindowEnabled()), on);
        return on;
    };
    EXPECT_FALSE(enabled());
    Command(ElementLine);
    EXPECT_FALSE(enabled());

    Command(ElementNumberedPoint);
    EXPECT_TRUE(enabled());
    EXPECT_EQ(Entries(bar.SeriesList), (std::vector<std::string>{"测点A", "测点"}));
    EXPECT_EQ(bar.SeriesList.GetItemData(0), 0u);
    EXPECT_EQ(bar.SeriesList.GetItemData(1), 3u);
    EXPECT_EQ(bar.SeriesList.GetCurSel(), 1) << "the series the points go to";
    EXPECT_EQ(Text(bar.NumberEdit), "7");
    EXPECT_EQ(Text(bar.LabelEdit), "P$");

    Command(ElementAnnotation);
    EXPECT_TRUE(enabled());
    EXPECT_EQ(Entries(bar.SeriesList), (std::vector<std::string>{"注释", "注释B"}));
    EXPECT_EQ(bar.SeriesList.GetCurSel(), 1);
    EXPECT_EQ(Text(bar.NumberEdit), "3");

    // Choosing another series makes it the drawing's numbered-point series.
    Command(ElementNumberedPoint);
    Pick(bar.SeriesList, 0);
    EXPECT_EQ(view->State.pointSeries, &ViewHead().series[0]);
    EXPECT_EQ(ViewHead().drawings[0].pointSeriesIndex, 0);
    EXPECT_EQ(view->State.seriesIndices, 5u * 256 + 0);
    EXPECT_EQ(view->State.blockChanged, 1);
    EXPECT_EQ(Text(bar.NumberEdit), "1");
    EXPECT_EQ(Text(bar.LabelEdit), "$");
    ClickAt(200, 200);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(As<NumberedPointRecord>(Records()[0]).seriesIndex, 0);

    Command(ElementLine);
    EXPECT_FALSE(enabled());
}

TEST_F(AttributeBarOnADrawing, ANumberedPointTakesTheBarsLabelAndNumberAndTheNumberAdvances) {
    OpenWith(PortraitDrawing());
    CPictAttribBar& bar = Bar();
    Command(ElementNumberedPoint);
    Retype(bar.LabelEdit, "Q$");
    Retype(bar.NumberEdit, "5");
    ClickAt(200, 200);
    EXPECT_EQ(Text(bar.NumberEdit), "6");
    ClickAt(300, 200);
    EXPECT_EQ(Text(bar.NumberEdit), "7");
    std::vector<Bytes> records = Records();
    ASSERT_EQ(records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto point = As<NumberedPointRecord>(records[i]);
        EXPECT_EQ(point.displayNumber, 5u + i);
        EXPECT_STREQ(point.label, "Q$");
    }
    EXPECT_EQ(view->State.pointSeries->nextDisplayNumber, 7u);
    // The store's head holds the series as the points left it, without waiting for a save.
    DrawingSetBlock stored;
    view->StoreFile->SeekToBegin();
    ASSERT_EQ(view->StoreFile->Read(&stored, sizeof stored), sizeof stored);
    EXPECT_EQ(stored.series[0].nextDisplayNumber, 7u);
    EXPECT_STREQ(stored.series[0].labelTemplate, "Q$");

    // A label of 100 bytes keeps its 49 whole characters, not 49 and half of the 50th.
    Retype(bar.LabelEdit, QString(50, QChar(0x6D4B)));
    ClickAt(400, 200);
    records = Records();
    ASSERT_EQ(records.size(), 3u);
    std::string fortyNine;
    for (int i = 0; i < 49; ++i) {
        fortyNine += "测";
    }
    EXPECT_EQ(Utf8FromGbk(CString(As<NumberedPointRecord>(records[2]).label)), fortyNine);
    EXPECT_EQ(Utf8FromGbk(CString(view->State.pointSeries->labelTemplate)), fortyNine);
}

// A series number comes from the file: the box reads it as the platform's atoi would, so a series
// numbers up to the largest 32-bit number and stays there.
TEST_F(AttributeBarOnADrawing, ASeriesAtItsLargestNumberGivesItOnceMoreAndSaysItIsFull) {
    for (uint32_t start : {2147483647u, 4000000000u}) {
        SCOPED_TRACE(start);
        StreamBuilder drawing = PortraitDrawing();
        DrawingSetBlock& head = drawing.Head();
        SeriesRecord& series = head.series[head.drawings[0].pointSeriesIndex];
        series.nextDisplayNumber = start;
        const std::string name = Utf8FromGbk(CString(series.name));
        OpenWith(drawing);
        CPictAttribBar& bar = Bar();
        Command(ElementNumberedPoint);
        messages.clear();
        ClickAt(200, 200);
        ASSERT_EQ(Records().size(), 1u);
        EXPECT_EQ(As<NumberedPointRecord>(Records()[0]).displayNumber, 2147483647u);
        EXPECT_EQ(Text(bar.NumberEdit), "2147483647");
        EXPECT_EQ(view->State.pointSeries->nextDisplayNumber, 2147483647u) << "it stays at the largest";
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "序列 " + name + " 已满,序号停在最大值 2147483647.");
        ClickAt(300, 200);
        ASSERT_EQ(Records().size(), 2u);
        EXPECT_EQ(As<NumberedPointRecord>(Records()[1]).displayNumber, 2147483647u);
        EXPECT_EQ(view->State.pointSeries->nextDisplayNumber, 2147483647u);
        EXPECT_EQ(messages.size(), 1u) << "told once";
        // A number set anew below the largest numbers on; reaching the largest again says so again.
        Retype(bar.NumberEdit, "9");
        ClickAt(400, 200);
        EXPECT_EQ(As<NumberedPointRecord>(Records()[2]).displayNumber, 9u);
        EXPECT_EQ(Text(bar.NumberEdit), "10");
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
        AfxPumpMessages();
    }
}

TEST_F(AttributeBarOnADrawing, PropertiesShowTheElementInTheViewsUnitsAndChangeNothing) {
    OpenWith(PortraitDrawing().Add(PenLine({100, 50}, {300, 50}, {LineThinSolid, 0})));
    ClickAt(100, 50);
    ASSERT_EQ(view->State.selectedCount, 1u);
    view->ScaleUnits.unitKind = 2; // centimetres
    view->ScaleUnits.originX = 1;
    view->UpdateUnitFactors();
    StartAfresh();
    const Bytes before = ContentOf(*doc->DocumentStore);
    for (int answer : {IDOK, IDCANCEL}) {
        std::set<std::string> shown;
        WhenModalShows([&](QWidget* d) {
            auto* grid = DialogControl<QListWidget>(d, 1353);
            ASSERT_NE(grid, nullptr);
            for (int i = 0; i < grid->count(); ++i) {
                const QRect r = grid->visualItemRect(grid->item(i));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  QPoint(r.right() - 10, r.center().y()));
                auto* value = DialogControl<QLineEdit>(d, 1064);
                if (value && value->isVisible()) {
                    shown.insert(value->text().toStdString());
                }
            }
            Click(d, answer);
        });
        view->SendMessage(WM_COMMAND, CommandElementProperties, 0);
        AfxPumpMessages();
        EXPECT_TRUE(shown.count("3.65")) << "start x: 100 pixels are 2.65 cm, then the origin";
        EXPECT_TRUE(shown.count("1.32")) << "start y";
        EXPECT_TRUE(shown.count("5.29")) << "the length";
        EXPECT_EQ(ContentOf(*doc->DocumentStore), before);
        EXPECT_TRUE(EntryTypes().empty());
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(AttributeBarOnADrawing, TheTextToolsDialogFontIsShownOnTheBar) {
    OpenWith(PortraitDrawing());
    Command(ElementText);
    WhenModalShows([](QWidget* d) {
        auto* text = DialogControl<QPlainTextEdit>(d, 1088);
        ASSERT_NE(text, nullptr);
        text->setFocus();
        QTest::keyClicks(text, "AB");
        TypeInto(d, 1086, "45");
        PickRow(d, 1085, 9);
        Click(d, IDOK);
    });
    ClickAt(200, 200);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(As<TextRecord>(Records()[0]).font.colour, 9u);
    EXPECT_EQ(Text(Bar().AngleEdit), "45");
    EXPECT_EQ(Bar().TextColourList.GetCurSel(), 9);
    const std::vector<uint32_t> types = EntryTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), UndoAttributeChanged), 0);
}

namespace {
// The pixels of an image that an entry's text accounts for: those that change when the text goes.
int TextPixels(const QImage& with, const QImage& without) {
    int n = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            n += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 96;
        }
    }
    return n;
}

// The pixels `text` inks in `font` when nothing cuts it.
int WholeTextPixels(const QFont& font, const QString& text) {
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QImage blank = image;
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(10, 25), text);
    }
    return TextPixels(image, blank);
}

// The entries of `combo` that its face or its dropped list show cut: each entry's text is taken
// away and the pixels it leaves are counted against what the whole text inks.
std::vector<std::string> EntriesCut(CComboBox& list) {
    auto* combo = static_cast<QComboBox*>(list.GetWidget());
    std::vector<std::string> cut;
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* dropped = combo->view();
    EXPECT_TRUE(dropped->isVisible()) << "a click drops the list";
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const QRect row = dropped->visualRect(combo->model()->index(i, 0));
        list.SetCurSel(i);
        // The row under the highlight shows its text another way; another row takes it.
        dropped->setCurrentIndex(combo->count() > 1 ? combo->model()->index((i + 1) % combo->count(), 0)
                                                    : QModelIndex());
        auto shown = [&] {
            combo->repaint();
            dropped->viewport()->repaint();
            return std::make_pair(combo->grab().toImage(), dropped->viewport()->grab(row).toImage());
        };
        const auto with = shown();
        combo->setItemText(i, QString());
        const auto without = shown();
        combo->setItemText(i, text);
        const int whole = WholeTextPixels(combo->font(), text);
        const int inFace = TextPixels(with.first, without.first);
        const int inList = TextPixels(with.second, without.second);
        if (inFace < whole * 9 / 10 || inList < whole * 9 / 10) {
            cut.push_back(text.toStdString() + ": " + std::to_string(whole) + " pixels, the face shows " +
                          std::to_string(inFace) + ", the list " + std::to_string(inList));
        }
    }
    QTest::keyClick(dropped, Qt::Key_Escape);
    return cut;
}
} // namespace

TEST_F(AttributeBar, EveryEntryOfTheListsFitsInTheListsFontAndTheFaceListShowsSong) {
    CPictAttribBar& bar = Bar();
    for (CComboBox* list : std::initializer_list<CComboBox*>{
             &bar.SizeList, &bar.TextColourList, &bar.LineStyleList, &bar.LineColourList, &bar.FillList,
             &bar.FillColourList, &bar.SeriesList}) {
        const int chosen = list->GetCurSel();
        const BOOL wasDisabled = list->EnableWindow(TRUE);
        for (const std::string& entry : EntriesCut(*list)) {
            ADD_FAILURE() << list->GetDlgCtrlID() << " " << entry;
        }
        list->SetCurSel(chosen);
        list->EnableWindow(!wasDisabled);
    }
    auto* faces = static_cast<QComboBox*>(bar.FaceList.GetWidget());
    EXPECT_EQ(faces->currentText(), "宋体") << "the Windows names come first and the default face is there";
    EXPECT_EQ(faces->itemText(0), "宋体");
}
