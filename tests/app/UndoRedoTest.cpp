#include "AppFixture.h"
#include "app/shell/UndoDropDown.h"
#include "engine/store/UndoRecords.h"
#include "platform/wnd/WndDC.h"
#include "support/ModalScript.h"

#include <QLabel>
#include <QListWidget>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

using namespace app_fixture;

namespace {
// The drawing changes reach the view's store and journal through the same engine entry points the
// view calls for the mouse and its commands.
class Undo : public RunningApp {
protected:
    void SetUp() override {
        RunningApp::SetUp();
        doc = Open(PortraitDrawing().Add(ThinLine({300, 300}, {400, 300})));
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
    }
    CFile* Store() const { return doc->DocumentStore; }
    void Click(float x, float y) {
        ToolState& s = view->State;
        s.toolCode = s.actionPhase == PhaseRunning ? ToolConstructing : ToolArmed;
        CClientDC dc(view);
        zp7111(1, x, y, last, 0, 0, 1.0, view->PageGeometry.tenthsMmPerPixelX,
               view->PageGeometry.tenthsMmPerPixelY, Store(), view->Journal, &dc, &s);
    }
    // A polyline of the line tool: one record and one entry per segment.
    void Polyline(std::vector<tagPOINTF> points) {
        Command(CommandClearSelection);
        view->State.armedTool = ElementLine;
        for (tagPOINTF p : points) {
            Click(p.x, p.y);
        }
        CClientDC dc(view);
        zp7121(CommandOk, last[0], last[1], 0, 0, 1.0, view->PageGeometry.tenthsMmPerPixelX,
               view->PageGeometry.tenthsMmPerPixelY, &dc, Store(), view->Journal, &view->State);
        zp7105(Store(), view->Journal, view->PageGeometry.tenthsMmPerPixelY, &dc, &view->State);
    }
    void Command(UINT id) {
        CClientDC dc(view);
        zp7126(id, Store(), &GlobalClipboard, view->Journal, view->PageGeometry.tenthsMmPerPixelX,
               view->PageGeometry.tenthsMmPerPixelY, &dc, &view->State);
    }
    // What the Undo and Redo buttons show after the idle update.
    bool UndoEnabled() {
        AfxUpdateFrameCmdUI(Frame());
        return Frame()->TabToolBar.IsButtonEnabled(ID_EDIT_UNDO);
    }
    bool RedoEnabled() {
        AfxUpdateFrameCmdUI(Frame());
        return Frame()->TabToolBar.IsButtonEnabled(ID_EDIT_REDO);
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        view->SetFocus();
        QTest::keyClick(view->GetWidget(), key, modifiers);
    }
    void AppendEntry(const Bytes& entry) {
        view->UndoJournal.SeekToEnd();
        view->UndoJournal.Write(entry.data(), static_cast<UINT>(entry.size()));
    }
    static Bytes Entry(uint32_t type, std::vector<uint32_t> words) {
        words.insert(words.begin(), type);
        words.push_back(static_cast<uint32_t>(words.size() * 4 + 4));
        Bytes bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        return bytes;
    }

    CvelmoraDoc* doc = nullptr;
    CvelmoraView* view = nullptr;
    float last[2] = {};
};
} // namespace

TEST_F(Undo, TheCommandsFollowTheCursorAndThreeUndosAndRedosComeBackToTheStart) {
    EXPECT_FALSE(UndoEnabled()) << "empty journal";
    EXPECT_FALSE(RedoEnabled());
    Command(CommandSelectAll);
    Command(CommandTurn90);
    Polyline({{10, 10}, {60, 10}, {60, 60}});
    const Bytes drawn = ContentOf(*Store());
    const ULONGLONG end = view->UndoJournal.GetPosition();
    EXPECT_TRUE(UndoEnabled());
    EXPECT_FALSE(RedoEnabled()) << "the cursor stands at the end";
    doc->SetModifiedFlag(FALSE);

    for (int i = 0; i < 3; ++i) {
        PressKey(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_TRUE(doc->IsModified()) << "an undo marks the document modified";
    EXPECT_NE(ContentOf(*Store()), drawn);
    EXPECT_TRUE(RedoEnabled());
    for (int i = 0; i < 3; ++i) {
        Frame()->SendMessage(WM_COMMAND, ID_EDIT_REDO);
    }
    EXPECT_EQ(ContentOf(*Store()), drawn);
    EXPECT_EQ(view->UndoJournal.GetPosition(), end);
    EXPECT_FALSE(RedoEnabled());

    // After an undo a new change drops the steps that could have been redone.
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_TRUE(RedoEnabled());
    Command(CommandSelectAll);
    EXPECT_FALSE(RedoEnabled());
    EXPECT_TRUE(UndoEnabled());
}

TEST_F(Undo, SavingAfterUndoingEveryStepWritesTheFileAsItWasOpened) {
    const std::string opened = ReadFile(folder / "plan.zpd");
    Polyline({{10, 10}, {60, 10}, {60, 60}});
    Command(CommandSelectAll);
    Command(CommandTurn90);
    while (UndoEnabled()) {
        Frame()->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    }
    EXPECT_EQ(view->UndoJournal.GetPosition(), 0u);
    ASSERT_TRUE(doc->IsModified());
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(folder / "plan.zpd"), opened);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Undo, AFailedEntrySwitchesTheJournalOffForGoodAndKeepsWhatWasApplied) {
    // The newest entry removes a line that was drawn; the one before it names no record.
    AppendEntry(Entry(UndoElementAdded, {5000}));
    Polyline({{10, 10}, {60, 10}});
    doc->SetModifiedFlag(FALSE);
    view->UndoSteps(2);
    EXPECT_EQ(view->Journal, nullptr);
    EXPECT_TRUE(doc->IsModified()) << "the first step was applied before the walk stopped";
    EXPECT_FALSE(UndoEnabled());
    EXPECT_FALSE(RedoEnabled());

    // Drawing goes on, unjournalled.
    const ULONGLONG journalLength = view->UndoJournal.GetLength();
    const ULONGLONG storeLength = Store()->GetLength();
    Polyline({{100, 100}, {160, 100}});
    EXPECT_GT(Store()->GetLength(), storeLength);
    EXPECT_EQ(view->UndoJournal.GetLength(), journalLength);
    EXPECT_FALSE(UndoEnabled());
}

TEST_F(Undo, ReservedEntriesAreReadOverAndOtherStrangeTypesStopTheJournal) {
    Polyline({{10, 10}, {60, 10}});
    AppendEntry(Entry(UndoReserved12, {0}));
    view->UndoSteps(2);
    EXPECT_NE(view->Journal, nullptr) << "type 12 is read over";
    EXPECT_EQ(view->UndoJournal.GetPosition(), 0u);
    view->RedoSteps(2);
    EXPECT_EQ(view->UndoJournal.GetPosition(), view->UndoJournal.GetLength());

    AppendEntry(Entry(99, {0}));
    view->UndoSteps(1);
    EXPECT_EQ(view->Journal, nullptr) << "type 99 is no entry of ours";
}

// ---- the drop-down

namespace {
class DropDown : public Undo {
protected:
    CZpUndoRedoWnd* Popup() const { return Frame()->UndoRedoWnd; }
    QToolButton* ButtonOf(UINT id) const {
        CToolBar& bar = Frame()->TabToolBar;
        CRect r;
        bar.GetItemRect(bar.CommandToIndex(id), &r);
        return qobject_cast<QToolButton*>(bar.GetWidget()->childAt(r.CenterPoint().x, r.CenterPoint().y));
    }
    // A click on the arrow part of the button, as a person opens the list.
    void ClickArrow(UINT id) {
        QToolButton* button = ButtonOf(id);
        ASSERT_NE(button, nullptr);
        QStyleOptionToolButton option;
        option.initFrom(button);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                            QStyle::SC_ToolButtonMenu, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrow.center());
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (int i = 0; i < Popup()->StepList.GetCount(); ++i) {
            CString text;
            Popup()->StepList.GetText(i, text);
            items.push_back(Utf8FromGbk(text));
        }
        return items;
    }
    std::string Label() const {
        CString text;
        Popup()->StepLabel.GetWindowText(text);
        return Utf8FromGbk(text);
    }
    QWidget* ListViewport() const {
        return qobject_cast<QListWidget*>(Popup()->StepList.GetWidget())->viewport();
    }
    void HoverList(QPoint inViewport) {
        QWidget* top = ListViewport()->window();
        QTest::mouseMove(top->windowHandle(), ListViewport()->mapTo(top, inViewport));
    }
    QPoint ItemCentre(int index) const {
        auto* list = qobject_cast<QListWidget*>(Popup()->StepList.GetWidget());
        return list->visualItemRect(list->item(index)).center();
    }
    std::vector<int> Selected() const {
        std::vector<int> chosen;
        for (int i = 0; i < Popup()->StepList.GetCount(); ++i) {
            if (Popup()->StepList.GetSel(i) > 0) {
                chosen.push_back(i);
            }
        }
        return chosen;
    }
};
} // namespace

TEST_F(DropDown, ListsTheStepsByNameNewestFirstAndRunsTheHoveredNumber) {
    Command(CommandSelectAll);
    Command(CommandClearSelection);
    Command(CommandSelectAll);
    Command(CommandTurn90);
    Polyline({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    ASSERT_NE(Popup(), nullptr);
    ClickArrow(ID_EDIT_UNDO);
    ASSERT_TRUE(Popup()->IsWindowVisible());
    // The polyline's tool cleared the selection the turn left: a deselection of its own.
    EXPECT_EQ(Items(), (std::vector<std::string>{"新建图元", "新建图元", "新建图元", "清除选中图元",
                                                 "90度旋转", "选中图元", "清除选中图元", "选中图元"}));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Label(), "撤消 1 个操作");

    HoverList(ItemCentre(3));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Label(), "撤消 4 个操作");
    const QPoint below(ItemCentre(7).x(), ListViewport()->height() - 2);
    HoverList(below);
    EXPECT_EQ(Selected().size(), 8u) << "below the last item every step";
    EXPECT_EQ(Label(), "撤消 8 个操作");

    // Four steps, newest first: the three segments and the deselection.
    HoverList(ItemCentre(3));
    const ULONGLONG cursor = view->UndoJournal.GetPosition();
    QTest::mouseClick(ListViewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(3));
    EXPECT_FALSE(Popup()->IsWindowVisible());
    AfxPumpMessages();
    EXPECT_EQ(CWnd::GetFocus(), view);
    const ULONGLONG now = view->UndoJournal.GetPosition();
    view->UndoJournal.Seek(static_cast<LONGLONG>(cursor), CFile::begin);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(StepUndoEntryBack(view->UndoJournal));
    }
    EXPECT_EQ(now, view->UndoJournal.GetPosition()) << "exactly four steps";
    view->UndoJournal.Seek(static_cast<LONGLONG>(now), CFile::begin);

    ClickArrow(ID_EDIT_REDO);
    ASSERT_TRUE(Popup()->IsWindowVisible());
    EXPECT_EQ(Items(), (std::vector<std::string>{"清除选中图元", "新建图元", "新建图元", "新建图元"}));
    EXPECT_EQ(Label(), "重复 1 个操作");
}

TEST_F(DropDown, OneStepGivesTheSmallestWindowAndManyTheLargest) {
    Command(CommandSelectAll);
    ClickArrow(ID_EDIT_UNDO);
    ASSERT_TRUE(Popup()->IsWindowVisible());
    EXPECT_EQ(Items().size(), 1u);
    EXPECT_EQ(Label(), "撤消 1 个操作");
    CRect r;
    Popup()->GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 130 + 4);
    EXPECT_EQ(r.Height(), 50 + 27);
    // Below the button's left edge.
    CToolBar& bar = Frame()->TabToolBar;
    CRect button;
    bar.SendMessage(TB_GETRECT, ID_EDIT_UNDO, reinterpret_cast<LPARAM>(&button));
    bar.ClientToScreen(&button);
    EXPECT_EQ(r.left, button.left);
    EXPECT_EQ(r.top, button.bottom);

    // A click on the label closes it.
    QTest::mouseClick(Popup()->StepLabel.GetWidget(), Qt::LeftButton);
    EXPECT_FALSE(Popup()->IsWindowVisible());

    for (int i = 0; i < 60; ++i) {
        Command(i % 2 ? CommandSelectAll : CommandClearSelection);
    }
    ClickArrow(ID_EDIT_UNDO);
    Popup()->GetWindowRect(&r);
    EXPECT_GE(Items().size(), 50u);
    EXPECT_EQ(r.Height(), 300 + 27);
    EXPECT_GE(r.Width(), 134);
    EXPECT_LE(r.Width(), 304);
    // The focus going elsewhere closes it and the view has it again.
    Frame()->GetWidget()->activateWindow();
    view->SetFocus();
    AfxPumpMessages();
    EXPECT_FALSE(Popup()->IsWindowVisible());
    EXPECT_EQ(CWnd::GetFocus(), view);
}

TEST_F(DropDown, OpeningItWhileALineIsDrawnAsksAndDoesNotOpen) {
    Command(CommandSelectAll);
    view->State.armedTool = ElementLine;
    Click(10, 10);
    Click(50, 10);
    ASSERT_EQ(zp7125(&view->State), 2u);
    answer = IDNO;
    ClickArrow(ID_EDIT_UNDO);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "上一次的操作未保存,是否保存?");
    EXPECT_FALSE(Popup()->IsWindowVisible());
    EXPECT_EQ(zp7125(&view->State), 0u) << "the action was cancelled";
}
