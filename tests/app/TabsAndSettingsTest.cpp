// The drawing and page/series tabs, the status-bar toggles and scaling, the scale dialog, the page
// setup and the two managers, as a person uses them in the running program: real clicks on the
// shared tab rows, the status panes and the dialogs.

#include "AppFixture.h"
#include "DialogDriving.h"
#include "app/dialogs/ManagerList.h"
#include "app/shell/Resources.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/TabControl.h"
#include "support/ModalScript.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <climits>
#include <cstring>
#include <functional>
#include <random>

using namespace app_fixture;

namespace {
constexpr double ViewScale = 254.0 / 96;
constexpr UINT NumberedPointTool = 32825;

template <size_t N> void SetText(char (&field)[N], const char* utf8) {
    std::memset(field, 0, N);
    const CString gbk = GbkFromUtf8(utf8);
    std::memcpy(field, gbk.GetString(), std::min<size_t>(gbk.GetLength(), N - 1));
}

void OwnSeries(DrawingSetBlock& head, int slot, int drawing, uint32_t kind, const char* name) {
    SetText(head.series[slot].name, name);
    head.series[slot].ownerBit = head.drawings[drawing].ownBit;
    head.series[slot].seriesKind = kind;
    ++head.seriesCount;
}

// The main drawing and two attached ones, shown in the order 主图, 射线检测, 超声波检测:
// 超声波检测 (drawing 1) has its own A3 landscape page and a third series 裂纹; 射线检测
// (drawing 2) takes its page setup from the main drawing.
StreamBuilder ThreeDrawings() {
    StreamBuilder builder = PortraitDrawing();
    DrawingSetBlock& head = builder.Head();
    DrawingRecord& ultrasonic = head.drawings[1];
    SetText(ultrasonic.name, "超声波检测");
    ultrasonic.paper = 8;
    ultrasonic.orientation = OrientationLandscape;
    OwnSeries(head, 2, 1, SeriesNumberedPoints, "测点");
    OwnSeries(head, 3, 1, SeriesAnnotations, "注释");
    OwnSeries(head, 4, 1, SeriesNumberedPoints, "裂纹");
    ultrasonic.pointSeriesIndex = 2;
    ultrasonic.annotationSeriesIndex = 3;
    DrawingRecord& radiographic = head.drawings[2];
    SetText(radiographic.name, "射线检测");
    radiographic.pageSetupParent = 0;
    OwnSeries(head, 5, 2, SeriesNumberedPoints, "射线测点");
    OwnSeries(head, 6, 2, SeriesAnnotations, "射线注释");
    radiographic.pointSeriesIndex = 5;
    radiographic.annotationSeriesIndex = 6;
    head.drawingCount = 3;
    head.drawingOrder[1] = 2;
    head.drawingOrder[2] = 1;
    return builder;
}

int PixelsAtZoom1(int tenths) {
    return static_cast<int>(tenths / ViewScale + 0.5);
}

class TabsAndSettings : public RunningApp {
protected:
    void SetUp() override {
        RunningApp::SetUp();
        Frame()->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
    }
    CvelmoraView* OpenView(const StreamBuilder& drawing, const std::string& name = "plan.zpd") {
        CvelmoraDoc* doc = Open(drawing, name);
        if (!doc) {
            return nullptr;
        }
        view = ViewOf(doc);
        AfxPumpMessages();
        return view;
    }
    CTabCtrl& DrawingRow() { return Frame()->TabToolBar.DrawingTabs; }
    CTabCtrl& SeriesRow() { return Frame()->TabToolBar.SeriesTabs; }

    static std::vector<std::string> Captions(CTabCtrl& tabs) {
        std::vector<std::string> captions;
        for (int i = 0; i < tabs.GetItemCount(); ++i) {
            char text[100] = {};
            TCITEM item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            tabs.GetItem(i, &item);
            captions.push_back(Utf8FromGbk(CString(text)));
        }
        return captions;
    }
    static void ClickTab(CTabCtrl& tabs, int index) {
        CRect r;
        ASSERT_TRUE(tabs.GetItemRect(index, &r));
        QTest::mouseClick(tabs.GetWidget(), Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        AfxPumpMessages();
    }
    // Arms `script` for the dialog the tab opens, then clicks the tab.
    static void ClickTabWithDialog(CTabCtrl& tabs, int index, std::function<void(QWidget*)> script) {
        WhenModalShowsThenCancel(std::move(script));
        ClickTab(tabs, index);
    }
    void CommandWithDialog(UINT id, std::function<void(QWidget*)> script) {
        WhenModalShowsThenCancel(std::move(script));
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    void ClickPane(int pane) {
        QList<QLabel*> labels = qobject_cast<QStatusBar*>(Frame()->StatusBar.GetWidget())
                                    ->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_GT(labels.size(), pane);
        QTest::mouseClick(labels[pane], Qt::LeftButton);
        AfxPumpMessages();
    }
    bool PaneRaised(int pane) const { return Frame()->StatusBar.GetPaneStyle(pane) & SBPS_POPOUT; }

    QPoint At(float x, float y) const {
        const auto& g = view->PageGeometry;
        return QPoint(int(x * g.zoom + g.printableRect.left + view->ViewportOrigin.x),
                      int(y * g.zoom + g.printableRect.top + view->ViewportOrigin.y));
    }
    void ClickView(float x, float y) {
        QTest::mouseMove(view->GetWidget(), At(x, y));
        QTest::mouseClick(view->GetWidget(), Qt::LeftButton, {}, At(x, y));
        AfxPumpMessages();
    }
    void Command(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    QImage Screen() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
        return view->GetSurface()->copy();
    }

    DrawingSetBlock StoreHead() const {
        DrawingSetBlock head{};
        view->StoreFile->SeekToBegin();
        view->StoreFile->Read(&head, sizeof head);
        return head;
    }
    DrawingSetBlock& ViewHead() const { return *reinterpret_cast<DrawingSetBlock*>(view->BlockCopy.data()); }
    template <class Record> Record RecordAt(size_t offset) const {
        const Bytes bytes = ContentOf(*view->StoreFile);
        Record r{};
        std::memcpy(&r, bytes.data() + offset, sizeof r);
        return r;
    }
    // Something to undo: selecting everything is journalled.
    void FillJournal() {
        Command(ID_EDIT_SELECT_ALL);
        Command(ID_EDIT_CLEAR_SELECTION);
        ASSERT_NE(view->UndoJournal.GetLength(), 0u);
    }
    bool Modified() const { return view->GetDocument()->IsModified(); }

    CvelmoraView* view = nullptr;
};
} // namespace

TEST_F(TabsAndSettings, TheDrawingTabsFollowTheDisplayOrderAndASwitchShowsThatDrawing) {
    ASSERT_TRUE(OpenView(ThreeDrawings().Add(ThinLine({10, 10}, {110, 60}))));
    EXPECT_EQ(Captions(DrawingRow()), (std::vector<std::string>{"", "主图", "射线检测", "超声波检测"}));
    EXPECT_EQ(DrawingRow().GetCurSel(), 1);
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释"}));
    EXPECT_EQ(view->TabValues, (std::vector<UINT>{1000, 2000, 0, 1}));
    EXPECT_FALSE(Modified());

    FillJournal();
    Command(ElementLine);
    ASSERT_EQ(view->State.armedTool, UINT(ElementLine));
    ClickTab(DrawingRow(), 3);
    EXPECT_EQ(view->State.armedTool, 0u) << "a switch disarms the tool";
    EXPECT_EQ(view->ToolButtonId, 0u);
    EXPECT_EQ(ViewHead().currentDrawing, 1);
    const DrawingSetBlock written = StoreHead();
    EXPECT_EQ(std::memcmp(&written, view->BlockCopy.data(), sizeof written), 0)
        << "the whole head is written";
    EXPECT_TRUE(Modified());
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u) << "nothing left to undo";
    EXPECT_EQ(view->State.pointSeries, &ViewHead().series[2]);
    EXPECT_EQ(view->State.annotationSeries, &ViewHead().series[3]);
    EXPECT_EQ(view->State.seriesIndices, 3u * 256 + 2);
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释", "裂纹"}));
    EXPECT_EQ(view->TabValues, (std::vector<UINT>{1000, 2000, 2, 3, 4}));
    EXPECT_EQ(SeriesRow().GetCurSel(), 0);
    // Its own A3 landscape page is laid out.
    const auto& g = view->PageGeometry;
    EXPECT_EQ(g.paper, 8);
    EXPECT_EQ(g.orientation, OrientationLandscape);
    EXPECT_EQ(g.printableRect.right - g.printableRect.left, PixelsAtZoom1(4200 - 382));
    EXPECT_EQ(g.printableRect.bottom - g.printableRect.top, PixelsAtZoom1(2970 - 508));

    // A drawing that inherits its page setup has no page-setup tab and shows its parent's page.
    ClickTab(DrawingRow(), 2);
    EXPECT_EQ(ViewHead().currentDrawing, 2);
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "射线测点", "射线注释"}));
    EXPECT_EQ(view->TabValues, (std::vector<UINT>{1000, 5, 6}));
    EXPECT_EQ(g.paper, PaperA4);
    EXPECT_EQ(g.printableRect.right - g.printableRect.left, 649);

    // The icon tab leads to the first drawing.
    ClickTab(DrawingRow(), 0);
    EXPECT_EQ(DrawingRow().GetCurSel(), 1);
    EXPECT_EQ(ViewHead().currentDrawing, 0);
    EXPECT_EQ(StoreHead().currentDrawing, 0);
    EXPECT_EQ(view->State.pointSeries, &ViewHead().series[0]);
}

TEST_F(TabsAndSettings, PageSetupWritesOnlyTheChangedFieldsAndTheTabRowReturnsToTheIconTab) {
    ASSERT_TRUE(OpenView(ThreeDrawings().Add(ThinLine({10, 10}, {110, 60}))));
    FillJournal();
    const ULONGLONG journal = view->UndoJournal.GetLength();
    ClickTabWithDialog(SeriesRow(), 1, [](QWidget* d) {
        EXPECT_EQ(TextOf(d, 1002), "254");
        EXPECT_EQ(TextOf(d, 1004), "191");
        Click(d, 1351); // landscape
        Click(d, 1365); // frame
        Click(d, IDOK);
    });
    DrawingSetBlock written = StoreHead();
    const DrawingRecord& main = written.drawings[0];
    EXPECT_EQ(main.orientation, OrientationLandscape);
    EXPECT_EQ(main.frame, 1);
    EXPECT_EQ(main.paper, PaperA4);
    EXPECT_EQ(main.marginLeft, 191);
    EXPECT_EQ(main.marginTop, 254);
    EXPECT_EQ(std::memcmp(&written, view->BlockCopy.data(), sizeof written), 0) << "the copy is read back";
    EXPECT_TRUE(Modified());
    EXPECT_EQ(view->UndoJournal.GetLength(), journal) << "page setup leaves the journal alone";
    EXPECT_EQ(SeriesRow().GetCurSel(), 0);
    EXPECT_EQ(view->PageGeometry.printableRect.right - view->PageGeometry.printableRect.left,
              PixelsAtZoom1(2970 - 382));
    EXPECT_EQ(view->FrameInset, 1);

    // OK without a change, and Cancel, write nothing.
    view->GetDocument()->SetModifiedFlag(FALSE);
    const Bytes before = ContentOf(*view->StoreFile);
    ClickTabWithDialog(SeriesRow(), 1, [](QWidget* d) { Click(d, IDOK); });
    EXPECT_EQ(SeriesRow().GetCurSel(), 0) << "the same tab opens it again";
    CommandWithDialog(ID_PAGE_SETUP, [](QWidget* d) {
        TypeInto(d, 1005, U("300"));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ContentOf(*view->StoreFile), before);
    EXPECT_FALSE(Modified());

    // The menu command changes the margins of the drawing whose page setup the current one uses.
    ClickTab(DrawingRow(), 2);
    CommandWithDialog(ID_PAGE_SETUP, [](QWidget* d) {
        TypeInto(d, 1005, U("300"));
        Click(d, IDOK);
    });
    written = StoreHead();
    EXPECT_EQ(written.drawings[0].marginRight, 300);
    EXPECT_EQ(written.drawings[2].marginRight, 191);
    EXPECT_EQ(view->PageGeometry.margins.right, 300);
}

// Numbered points count on in the view's copy of the head; a page setup once read the stale head
// of the store back over it, and the third point repeated the first one's numbers.
TEST_F(TabsAndSettings, APointAfterAPaperChangeTakesTheNextNumbers) {
    ASSERT_TRUE(OpenView(PortraitDrawing()));
    Command(NumberedPointTool);
    ClickView(100, 100);
    ClickView(200, 100);
    CommandWithDialog(ID_PAGE_SETUP, [](QWidget* d) {
        PickRow(d, 1000, 0); // A3
        Click(d, IDOK);
    });
    ASSERT_EQ(StoreHead().drawings[0].paper, 8);
    ASSERT_EQ(view->State.armedTool, NumberedPointTool) << "the numbered-point tool stays armed";
    ClickView(300, 100);

    const ULONGLONG first = HeadSize;
    const ULONGLONG second = first + sizeof(NumberedPointRecord);
    const ULONGLONG third = second + sizeof(NumberedPointRecord);
    struct Case {
        ULONGLONG offset;
        uint32_t systemNumber, displayNumber;
    } cases[] = {{first, 0, 1}, {second, 1, 2}, {third, 2, 3}};
    for (const Case& c : cases) {
        const auto point = RecordAt<NumberedPointRecord>(c.offset);
        ASSERT_EQ(point.start.header.kind, uint32_t{ElementNumberedPoint}) << c.offset;
        EXPECT_EQ(point.systemNumber, c.systemNumber) << c.offset;
        EXPECT_EQ(point.displayNumber, c.displayNumber) << c.offset;
    }
    EXPECT_EQ(ViewHead().series[0].nextSystemNumber, 3u);
    EXPECT_EQ(ViewHead().series[0].nextDisplayNumber, 4u);
}

TEST_F(TabsAndSettings, WithoutADocumentBothRowsAreEmptyAndDisabled) {
    ASSERT_TRUE(OpenView(ThreeDrawings()));
    AfxUpdateFrameCmdUI(Frame());
    EXPECT_TRUE(DrawingRow().IsWindowEnabled());
    EXPECT_TRUE(SeriesRow().IsWindowEnabled());
    EXPECT_EQ(DrawingRow().GetItemCount(), 4);
    app->CloseAllDocuments(TRUE);
    AfxPumpMessages();
    AfxUpdateFrameCmdUI(Frame());
    for (CTabCtrl* row : {&DrawingRow(), &SeriesRow()}) {
        EXPECT_EQ(row->GetItemCount(), 0);
        EXPECT_FALSE(row->IsWindowEnabled());
    }
}

TEST_F(TabsAndSettings, TheBarsFollowTheActiveViewAndHideWhileItsPreviewIsOpen) {
    CvelmoraView* three = OpenView(ThreeDrawings(), "three.zpd");
    CvelmoraView* single = OpenView(PortraitDrawing(), "single.zpd");
    ASSERT_TRUE(three && single);
    EXPECT_EQ(Captions(DrawingRow()), (std::vector<std::string>{"", "主图"}));
    // Each view keeps its own toggles; the panes show the active one's.
    ClickPane(1);
    ASSERT_EQ(single->GridOn, 1);
    CMainFrame* frame = Frame();
    CToolBar* bars[] = {&frame->TabToolBar, &frame->ToolsBar, &frame->EditBar, &frame->AttributeBar};

    single->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(single->GetDocument()->PrintingNow, 1u);
    frame->MDIActivate(three->GetParentFrame());
    AfxPumpMessages();
    for (CToolBar* bar : bars) {
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    EXPECT_EQ(Captions(DrawingRow()), (std::vector<std::string>{"", "主图", "射线检测", "超声波检测"}));
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释"}));
    EXPECT_TRUE(PaneRaised(1)) << "this view's grid is off";

    frame->MDIActivate(single->GetParentFrame());
    AfxPumpMessages();
    for (CToolBar* bar : bars) {
        EXPECT_FALSE(bar->IsWindowVisible()) << "its preview is still open";
    }
    EXPECT_FALSE(PaneRaised(1));

    auto* close = frame->GetWidget()->findChild<QPushButton*>("PreviewClose");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    AfxPumpMessages();
    frame->MDIActivate(three->GetParentFrame());
    frame->MDIActivate(single->GetParentFrame());
    AfxPumpMessages();
    for (CToolBar* bar : bars) {
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    EXPECT_EQ(Captions(DrawingRow()), (std::vector<std::string>{"", "主图"}));
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释"}));
}

TEST_F(TabsAndSettings, TheFirstThreePanesToggleAndSinkWhileOn) {
    ASSERT_TRUE(OpenView(PortraitDrawing()));
    struct Case {
        int pane;
        BYTE CvelmoraView::*toggle;
        BYTE startsAs;
    } cases[] = {{1, &CvelmoraView::GridOn, 0},
                 {2, &CvelmoraView::SnapToggle, 1},
                 {3, &CvelmoraView::DrawingBoard, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(view->*c.toggle, c.startsAs) << c.pane;
        EXPECT_EQ(PaneRaised(c.pane), c.startsAs == 0) << c.pane;
        ClickPane(c.pane);
        EXPECT_EQ(view->*c.toggle, 1 - c.startsAs) << c.pane;
        EXPECT_EQ(PaneRaised(c.pane), c.startsAs == 1) << c.pane;
        ClickPane(c.pane);
        EXPECT_EQ(view->*c.toggle, c.startsAs) << c.pane;
        EXPECT_EQ(PaneRaised(c.pane), c.startsAs == 0) << c.pane;
    }

    // The grid: dotted grey rows every 5 mm of the printable area.
    const CRect pr(view->PageGeometry.printableRect);
    const int row = pr.top + int(50 / ViewScale);
    auto greyInRow = [&](const QImage& screen) {
        int grey = 0;
        for (int x = pr.left + 1; x < pr.left + 41; ++x) {
            grey += (screen.pixel(x, row) & 0xFFFFFF) == (qRgb(199, 199, 199) & 0xFFFFFF);
        }
        return grey;
    };
    EXPECT_EQ(greyInRow(Screen()), 0);
    ClickPane(1);
    EXPECT_GE(greyInRow(view->GetSurface()->copy()), 15) << "the click repaints the view";
    ClickPane(1);

    // Snapping reaches the engine with the next mouse move.
    ClickPane(2);
    EXPECT_EQ(view->State.snapOn, 1);
    QTest::mouseMove(view->GetWidget(), At(50, 50));
    AfxPumpMessages();
    EXPECT_EQ(view->State.snapOn, 0);

    // The drawing board: white all over, no desk and no page colour.
    EXPECT_EQ(view->GetSurface()->pixel(pr.left + 5, pr.top + 5) & 0xFFFFFF, qRgb(204, 232, 207) & 0xFFFFFF);
    ClickPane(3);
    const QImage board = view->GetSurface()->copy();
    EXPECT_EQ(board.pixel(pr.left + 5, pr.top + 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(board.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TabsAndSettings, EnlargeAndShrinkScaleTheSelectionAndEmptyTheJournal) {
    StreamBuilder drawing = PortraitDrawing();
    drawing.Add(ThinLine({10, 10}, {110, 60}));
    ASSERT_TRUE(OpenView(drawing));
    auto line = [&] { return RecordAt<LineRecord>(drawing.RecordOffset(0)); };
    Command(ID_EDIT_SELECT_ALL);
    ASSERT_NE(view->UndoJournal.GetLength(), 0u);
    ClickPane(4);
    LineRecord scaled = line();
    EXPECT_EQ(scaled.from.x, 11.0f);
    EXPECT_EQ(scaled.from.y, 11.0f);
    EXPECT_EQ(scaled.to.x, 121.0f);
    EXPECT_EQ(scaled.to.y, 66.0f);
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u);
    EXPECT_TRUE(Modified());
    ClickPane(5);
    EXPECT_NEAR(line().to.x, 110.0f, 1e-4);
    EXPECT_NEAR(line().to.y, 60.0f, 1e-4);

    // With nothing selected no element changes, yet the journal goes and the document is modified.
    FillJournal();
    view->GetDocument()->SetModifiedFlag(FALSE);
    const LineRecord before = line();
    ClickPane(4);
    EXPECT_EQ(line().to.x, before.to.x);
    EXPECT_EQ(line().from.y, before.from.y);
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u);
    EXPECT_TRUE(Modified());
}

TEST_F(TabsAndSettings, EnlargingAnEmptyDrawingDoesNothing) {
    ASSERT_TRUE(OpenView(PortraitDrawing()));
    const Bytes before = ContentOf(*view->StoreFile);
    ClickPane(4);
    ClickPane(5);
    EXPECT_EQ(ContentOf(*view->StoreFile), before);
    EXPECT_FALSE(Modified());
}

TEST_F(TabsAndSettings, TheScaleDialogSetsTheUnitsOfTheStatusBar) {
    ASSERT_TRUE(OpenView(PortraitDrawing()));
    CommandWithDialog(ID_SET_SCALE, [](QWidget* d) {
        EXPECT_EQ(TextOf(d, 1000), "mm");
        TypeInto(d, 1095, U("100"));
        TypeInto(d, 1096, U("100"));
        Click(d, IDOK);
    });
    EXPECT_EQ(view->ScaleUnits.scaleX, 100.0f);
    EXPECT_EQ(view->ScaleUnits.unitKind, 1u);
    QTest::mouseMove(view->GetWidget(), At(100, 0));
    AfxPumpMessages();
    EXPECT_EQ(Utf8FromGbk(Frame()->StatusBar.GetPaneText(8)), "2645.8 mm");

    CommandWithDialog(ID_SET_SCALE, [](QWidget* d) {
        PickRow(d, 1000, 2);
        TypeInto(d, 1093, U("5"));
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(view->ScaleUnits.unitKind, 1u) << "Cancel keeps the units";
    EXPECT_EQ(view->ScaleUnits.originX, 0.0f);
}

TEST_F(TabsAndSettings, DeletingTheCurrentDrawingInTheManagerMakesTheMainDrawingCurrent) {
    StreamBuilder drawings = ThreeDrawings();
    drawings.Head().currentDrawing = 1;
    drawings.Add(ThinLine({10, 10}, {110, 60}));
    drawings.Add(LineBytes({10, 10}, {110, 60}, StateNormal, drawings.Head().drawings[1].ownBit));
    ASSERT_TRUE(OpenView(drawings));
    ASSERT_EQ(view->State.pointSeries, &ViewHead().series[2]);
    FillJournal();
    answer = IDYES;
    CommandWithDialog(ID_ATTACHED_DRAWINGS, [](QWidget* d) {
        ClickRow(Report(d), 2); // 超声波检测, the current drawing
        Click(d, 1356);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ViewHead().currentDrawing, 0);
    EXPECT_EQ(ViewHead().drawingCount, 2);
    const DrawingSetBlock written = StoreHead();
    EXPECT_EQ(std::memcmp(&written, view->BlockCopy.data(), sizeof written), 0);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u);
    EXPECT_EQ(view->State.pointSeries, &ViewHead().series[0]);
    EXPECT_EQ(view->State.annotationSeries, &ViewHead().series[1]);
    EXPECT_EQ(view->State.seriesIndices, 1u * 256 + 0);
    EXPECT_EQ(Captions(DrawingRow()), (std::vector<std::string>{"", "主图", "射线检测"}));
    EXPECT_EQ(DrawingRow().GetCurSel(), 1);
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释"}));
    EXPECT_EQ(view->PageGeometry.paper, PaperA4) << "the main drawing's page";

    // Leaving the manager without a change writes nothing.
    view->GetDocument()->SetModifiedFlag(FALSE);
    FillJournal();
    const Bytes before = ContentOf(*view->StoreFile);
    CommandWithDialog(ID_ATTACHED_DRAWINGS, [](QWidget* d) { Click(d, IDCANCEL); });
    EXPECT_EQ(ContentOf(*view->StoreFile), before);
    EXPECT_FALSE(Modified());
    EXPECT_NE(view->UndoJournal.GetLength(), 0u);
}

TEST_F(TabsAndSettings, DeletingASeriesInTheManagerRefillsTheTabsAndRepairsTheTool) {
    StreamBuilder drawing = PortraitDrawing();
    OwnSeries(drawing.Head(), 7, 0, SeriesNumberedPoints, "裂纹");
    NumberedPointRecord crack{};
    crack.seriesIndex = 7;
    std::strcpy(crack.label, "$");
    drawing.Add(RecordBytes(ElementNumberedPoint, crack));
    ASSERT_TRUE(OpenView(drawing));
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释", "裂纹"}));
    // The tool numbers into 裂纹, as when it was chosen on the attribute bar.
    view->State.pointSeries = &ViewHead().series[7];
    FillJournal();
    answer = IDYES;
    CommandWithDialog(ID_SERIES, [](QWidget* d) {
        ClickRow(Report(d), 2);
        Click(d, 1356);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(ViewHead().series[7].ownerBit, 0u);
    EXPECT_EQ(StoreHead().series[7].ownerBit, 0u) << "the block is written";
    EXPECT_EQ(RecordAt<NumberedPointRecord>(drawing.RecordOffset(0)).start.header.state, StateDeleted);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u);
    EXPECT_EQ(view->State.pointSeries, &ViewHead().series[0]) << "the drawing's last numbered-point series";
    EXPECT_EQ(ViewHead().drawings[0].pointSeriesIndex, 0);
    EXPECT_EQ(Captions(SeriesRow()), (std::vector<std::string>{"", "页面设置", "测点", "注释"}));
    EXPECT_EQ(view->TabValues, (std::vector<UINT>{1000, 2000, 0, 1}));
}

TEST_F(TabsAndSettings, ASeriesTabOutsideItsValuesIsRefusedAsAnInvalidArgument) {
    ASSERT_TRUE(OpenView(PortraitDrawing()));
    SeriesRow().SetCurSel(3);
    view->TabValues.resize(2);
    LRESULT result = 1;
    EXPECT_THROW(view->OnSeriesTabChanged(nullptr, &result), CInvalidArgException);
    EXPECT_EQ(result, 0);
}

TEST_F(TabsAndSettings, ASeriesTabRunsTheNumberEditorAndTheRowReturnsToTheIconTab) {
    NumberedPointRecord point{};
    point.seriesIndex = 0;
    std::strcpy(point.label, "$");
    ASSERT_TRUE(OpenView(ThreeDrawings().Add(RecordBytes(ElementNumberedPoint, point))));
    Command(ElementLine);
    bool highlighted = false;
    ClickTabWithDialog(SeriesRow(), 2, [&](QWidget*) { highlighted = view->HighlightOn == 1; });
    EXPECT_TRUE(highlighted) << "the editor of 测点 shows the point of the row it edits";
    EXPECT_EQ(view->State.armedTool, 0u);
    EXPECT_TRUE(Modified()) << "whatever the editor's answer";
    EXPECT_EQ(SeriesRow().GetCurSel(), 0);
    EXPECT_EQ(view->HighlightOn, 0);
}

namespace {
// Where a person sees tab `index` of the row: the part of it left of the row's right edge and of
// the scroll arrows when they show; empty when the tab lies hidden behind them or beyond the edge.
CRect ShownPart(CTabCtrl& tabs, int index) {
    CRect r, client;
    tabs.GetItemRect(index, &r);
    tabs.GetClientRect(&client);
    int right = client.right;
    if (CWnd* arrows = FindChildWindowOfClass(&tabs, "msctls_updown32");
        arrows && arrows->IsWindowVisible()) {
        CRect a;
        arrows->GetWindowRect(&a);
        tabs.ScreenToClient(&a);
        right = std::min<int>(right, a.left);
    }
    r.left = std::max<int>(r.left, client.left);
    r.right = std::min(r.right, right);
    return r.right > r.left ? r : CRect();
}
} // namespace

// Any run of drawing switches and series and page-setup tabs, each dialog ended with OK or
// Cancel: every tab the row shows opens its dialog when clicked, and no dialog changes the view's
// client area. A frame wide enough for all tabs and one that hides the last tabs behind the
// arrows; the editor used to leave the frame wider than it found it, its last tab under the arrows.
TEST_F(TabsAndSettings, EveryShownTabOpensItsDialogAfterAnyRunOfSwitchesAndEditors) {
    NumberedPointRecord point{};
    std::strcpy(point.label, "$");
    for (const int frameWidth : {1280, 1110}) {
        SCOPED_TRACE(frameWidth);
        Frame()->ShowWindow(SW_RESTORE);
        Frame()->MoveWindow(0, 0, frameWidth, 1024);
        AfxPumpMessages();
        ASSERT_TRUE(OpenView(ThreeDrawings().Add(RecordBytes(ElementNumberedPoint, point)),
                             "tabs" + std::to_string(frameWidth) + ".zpd"));
        std::mt19937 rng(static_cast<uint32_t>(frameWidth));
        int opened = 0, hidden = 0;
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(step);
            if (rng() % 3 == 0) {
                ClickTab(DrawingRow(), 1 + static_cast<int>(rng() % 3));
                continue;
            }
            CTabCtrl& row = SeriesRow();
            const int tab = 1 + static_cast<int>(rng() % static_cast<UINT>(row.GetItemCount() - 1));
            const CRect shown = ShownPart(row, tab);
            if (shown.IsRectEmpty()) {
                ++hidden;
                continue;
            }
            const UINT value = view->TabValues[static_cast<size_t>(tab)];
            const unsigned expected = value == 2000 ? 168u : 200u;
            const bool ok = rng() % 2 == 0;
            unsigned came = 0;
            CRect client, during;
            view->GetClientRect(&client);
            QTimer watcher;
            QObject::connect(&watcher, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (came != 0 || !modal || !modal->isVisible()) {
                    return;
                }
                came = WindowIdOf(modal);
                view->GetClientRect(&during);
                Click(modal, ok && expected == 200u ? IDOK : IDCANCEL);
            });
            watcher.start(10);
            QTest::mouseClick(row.GetWidget(), Qt::LeftButton, {},
                              QPoint(shown.CenterPoint().x, shown.CenterPoint().y));
            AfxPumpMessages();
            watcher.stop();
            ASSERT_EQ(came, expected) << "tab " << tab << " of " << row.GetItemCount() << " answers";
            ++opened;
            CRect after;
            view->GetClientRect(&after);
            EXPECT_EQ(during, client) << "the dialog leaves the view as it was";
            EXPECT_EQ(after, client) << "and so does its end";
            EXPECT_EQ(row.GetCurSel(), 0) << "the row is back on its icon tab";
        }
        EXPECT_GT(opened, 15);
        if (frameWidth < 1280) {
            EXPECT_GT(hidden, 0) << "the narrow frame hides tabs behind the arrows";
        } else {
            EXPECT_EQ(hidden, 0);
        }
        app->CloseAllDocuments(TRUE);
        AfxPumpMessages();
    }
}

// A frame narrower than its status bar's panes, as a maximized frame on a small screen is, with
// the prompts of the tool bar's buttons in the message pane and dialogs opened and closed: the
// panes and the prompt used to widen the frame at Qt's next layout, which moved the view's edges.
TEST_F(TabsAndSettings, PromptsAndDialogsLeaveANarrowFrameAndItsViewAsTheyWere) {
    ASSERT_TRUE(OpenView(ThreeDrawings()));
    CRect frame, client;
    Frame()->GetWindowRect(&frame);
    view->GetClientRect(&client);
    auto unchanged = [&](const char* after) {
        CRect frameNow, clientNow;
        Frame()->GetWindowRect(&frameNow);
        view->GetClientRect(&clientNow);
        EXPECT_EQ(frameNow.Width(), frame.Width()) << after;
        EXPECT_EQ(clientNow, client) << after;
    };
    auto* bar = qobject_cast<QToolBar*>(Frame()->TabToolBar.GetWidget());
    ASSERT_NE(bar, nullptr);
    // The bar rebuilds its buttons when the frame's size changes: each is looked up afresh.
    auto button = [bar](int i) {
        const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
        return i < buttons.size() ? buttons[i] : nullptr;
    };
    int longest = -1;
    for (int i = 0, prompt = 0; button(i); ++i) {
        if (!button(i)->isVisible() || !button(i)->defaultAction()) {
            continue;
        }
        MovePointerOver(button(i));
        AfxPumpMessages();
        const int width =
            QFontMetrics(bar->font())
                .horizontalAdvance(QString::fromStdString(Utf8FromGbk(Frame()->StatusBar.GetPaneText(0))));
        if (width > prompt) {
            prompt = width;
            longest = i;
        }
    }
    ASSERT_GE(longest, 0);
    unchanged("the prompts");
    for (const UINT command : {UINT{33201}, UINT{33217}, UINT{32799}}) {
        ASSERT_NE(button(longest), nullptr);
        MovePointerOver(button(longest));
        AfxPumpMessages();
        CommandWithDialog(command, [](QWidget*) {});
        unchanged(std::to_string(command).c_str());
    }
}

// ---- damaged and foreign documents through the tabs, the bar, the editor and the managers

namespace {
// A point of series 0 whose label and font are what a damaged file may hold.
Bytes OddPoint(uint16_t series, tagPOINTF at) {
    NumberedPointRecord point{};
    point.seriesIndex = series;
    point.point = at;
    point.systemNumber = 0xFFFFFFFFu;
    point.displayNumber = 0x80000000u;
    point.decimals = 255;
    point.font.size = 0xFFFFFFFFu;
    point.font.colour = 0xFFFFFFFFu;
    point.font.angle = INT32_MIN;
    std::memset(point.label, '$', sizeof point.label);
    std::memset(point.font.face, 'F', sizeof point.font.face);
    return RecordBytes(ElementNumberedPoint, point);
}

Bytes OddText(tagPOINTF at) {
    TextRecord text{};
    std::memset(text.font.face, 'F', sizeof text.font.face);
    text.font.size = 0xFFFFFFFFu;
    text.font.colour = 0xFFFFFFFFu;
    text.font.angle = INT32_MIN;
    text.anchor = at;
    text.textLength = 3;
    return RecordBytes(ElementText, text, "abc");
}

Bytes OddLine(tagPOINTF from, tagPOINTF to) {
    LineRecord line{};
    line.pen = {255, 255};
    line.from = from;
    line.to = to;
    return RecordBytes(ElementLine, line);
}

struct DamagedCase {
    const char* name;
    std::function<void(DrawingSetBlock&)> damage;
};

const DamagedCase DamagedHeads[] = {
    {"the current drawing is unused and not in the order", [](DrawingSetBlock& h) { h.currentDrawing = 17; }},
    {"the order names unused and absent drawings",
     [](DrawingSetBlock& h) {
         h.drawingCount = 5;
         const uint8_t order[] = {0, 200, 7, 0, 31};
         std::memcpy(h.drawingOrder, order, sizeof order);
     }},
    {"drawings in use all in the main drawing's place",
     [](DrawingSetBlock& h) {
         h.drawingCount = 6;
         std::memset(h.drawingOrder, 0, sizeof h.drawingOrder);
     }},
    {"series slots with absurd owners, kinds and numbers and unterminated texts",
     [](DrawingSetBlock& h) {
         h.seriesCount = 255;
         for (int i : {0, 1, 2, 3, 4, 5, 97, 98, 99}) {
             SeriesRecord& s = h.series[i];
             std::memset(s.name, 'S', sizeof s.name);
             std::memset(s.labelTemplate, '$', sizeof s.labelTemplate);
             s.ownerBit = i < 6 ? 1u : 0xFFFFFFFFu;
             s.seriesKind = i % 3 == 0 ? 7u : (i % 3 == 1 ? SeriesNumberedPoints : SeriesAnnotations);
             s.nextSystemNumber = 0xFFFFFFFFu;
             s.nextDisplayNumber = 0xFFFFFFFFu;
             s.decimals = 255;
         }
     }},
    {"the drawing's series indexes name a free slot and a slot past the table",
     [](DrawingSetBlock& h) {
         h.drawings[0].pointSeriesIndex = 99;
         h.drawings[0].annotationSeriesIndex = 253;
     }},
    {"page setup parents in a loop and an absurd title parent",
     [](DrawingSetBlock& h) {
         h.drawingCount = 2;
         h.drawingOrder[1] = 1;
         h.drawings[0].pageSetupParent = 1;
         h.drawings[1].pageSetupParent = 0;
         h.drawings[1].titleBlockParent = 200;
         h.drawings[1].visibilityMask = 0xFFFFFFFFu;
     }},
    {"margins at the ends of their range",
     [](DrawingSetBlock& h) {
         h.drawings[0].marginLeft = INT32_MIN;
         h.drawings[0].marginRight = INT32_MIN;
         h.drawings[0].marginTop = INT32_MAX;
         h.drawings[0].marginBottom = INT32_MIN;
     }},
    {"an attached drawing with an absurd page",
     [](DrawingSetBlock& h) {
         h.drawingCount = 2;
         h.drawingOrder[1] = 1;
         DrawingRecord& d = h.drawings[1];
         std::memset(d.name, 'N', sizeof d.name);
         d.paper = 9999;
         d.orientation = 0;
         d.frame = 7;
         d.marginLeft = -1000000000;
         d.marginRight = -1000000000;
         d.marginTop = INT32_MIN;
         d.marginBottom = INT32_MAX;
     }},
};

class DamagedDocuments : public TabsAndSettings {
protected:
    // The properties of every row of a manager, each left with Cancel.
    static void OpenEveryRow(QWidget* manager) {
        for (int row = 0; row < Report(manager)->topLevelItemCount(); ++row) {
            ClickRow(Report(manager), row);
            if (!Enabled(manager, IDC_MANAGER_PROPERTIES)) {
                continue;
            }
            WhenModalShowsThat([manager](QWidget* w) { return w != manager; },
                               [](QWidget* w) { Click(w, IDCANCEL); },
                               [](const std::string& failure) { ADD_FAILURE() << failure; });
            Click(manager, IDC_MANAGER_PROPERTIES);
        }
    }
    // Every tab of the two rows; a series tab's editor gets keys and typing, then OK or Cancel.
    void ClickEveryTab() {
        for (int d = 0; d < DrawingRow().GetItemCount(); ++d) {
            ClickTab(DrawingRow(), d);
            for (int s = 1; s < SeriesRow().GetItemCount(); ++s) {
                const bool ok = s % 2 == 0;
                ClickTabWithDialog(SeriesRow(), s, [ok](QWidget* dialog) {
                    // The page setup tab opens its own dialog: it is only cancelled.
                    if (!DialogControl<QLineEdit>(dialog, 33221)) {
                        return;
                    }
                    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
                        QWidget* focus = QApplication::focusWidget();
                        if (qobject_cast<QLineEdit*>(focus)) {
                            QTest::keyClicks(focus, "9999999999$$");
                            QTest::keyClick(focus, key);
                        }
                    }
                    Click(dialog, 1354);
                    Click(dialog, ok ? IDOK : IDCANCEL);
                });
            }
        }
    }
};
} // namespace

TEST_F(DamagedDocuments, TabsBarEditorAndManagersEndCleanlyAndTheDrawingStillSaves) {
    for (const DamagedCase& c : DamagedHeads) {
        SCOPED_TRACE(c.name);
        StreamBuilder drawing = PortraitDrawing();
        c.damage(drawing.Head());
        drawing.Add(OddPoint(0, {60, 60})).Add(OddText({200, 200})).Add(OddLine({60, 300}, {300, 300}));
        drawing.Add(OddPoint(99, {260, 60}));
        ASSERT_TRUE(OpenView(drawing, "damaged.zpd"));
        ClickEveryTab();
        for (tagPOINTF at : {tagPOINTF{60, 60}, tagPOINTF{200, 200}, tagPOINTF{100, 300}}) {
            ClickView(at.x, at.y);
        }
        for (UINT tool : {NumberedPointTool, UINT{ElementAnnotation}}) {
            Command(tool);
            ClickView(400, 100);
            ClickView(420, 140);
        }
        Command(ID_EDIT_CLEAR_SELECTION);
        CommandWithDialog(ID_ATTACHED_DRAWINGS, [](QWidget* d) { OpenEveryRow(d); });
        CommandWithDialog(ID_SERIES, [](QWidget* d) { OpenEveryRow(d); });
        for (int pane : {1, 2, 3, 4, 5, 3}) {
            ClickPane(pane);
        }
        Screen();
        Command(ID_FILE_SAVE);
        const Bytes saved = [&] {
            const std::string bytes = ReadFile(folder / "damaged.zpd");
            return Bytes(bytes.begin(), bytes.end());
        }();
        auto reread = MemFileOf(saved);
        SHORT paper = 0, orientation = 0, frame = 0;
        double sx = ViewScale, sy = ViewScale;
        RECT margins{};
        EXPECT_NE(zp7101(reread.get(), &paper, &orientation, &frame, &sx, &sy, &margins), 0)
            << "the saved drawing opens again";
        app->CloseAllDocuments(TRUE);
        AfxPumpMessages();
    }
}

// New elements take their drawing bit from the tool's numbered-point series: a damaged drawing
// record naming a free slot, another drawing's series or a series of the other kind must not file
// what a person draws under a drawing that does not show it.
TEST_F(DamagedDocuments, ASeriesIndexNamingNoSeriesOfTheDrawingLeavesNewPointsInTheDrawing) {
    struct Case {
        const char* name;
        uint8_t pointIndex, annotationIndex;
    } cases[] = {
        {"free slots", 99, 98},
        {"the other drawing's series", 2, 3},
        {"the kinds swapped", 1, 0},
        {"past the table", 200, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBuilder drawings = ThreeDrawings();
        drawings.Head().drawings[0].pointSeriesIndex = c.pointIndex;
        drawings.Head().drawings[0].annotationSeriesIndex = c.annotationIndex;
        ASSERT_TRUE(OpenView(drawings, "damaged.zpd"));
        EXPECT_EQ(view->State.pointSeries, &ViewHead().series[0])
            << "the drawing's own numbered-point series";
        EXPECT_EQ(view->State.annotationSeries, &ViewHead().series[1]);
        EXPECT_EQ(view->State.seriesIndices, 1u * 256 + 0);
        Command(NumberedPointTool);
        ClickView(100, 100);
        ASSERT_GE(view->StoreFile->GetLength(), HeadSize + sizeof(NumberedPointRecord))
            << "a point was placed";
        const auto point = RecordAt<NumberedPointRecord>(HeadSize);
        ASSERT_EQ(point.start.header.kind, uint32_t{ElementNumberedPoint});
        EXPECT_EQ(point.start.header.drawingBit, 1u) << "the point stays in the main drawing";
        EXPECT_EQ(point.seriesIndex, 0);
        app->CloseAllDocuments(TRUE);
        AfxPumpMessages();
    }
}

// Margins far below zero make the printable area hundreds of millions of pixels wide; the grid
// is drawn where the view shows it, and the rest costs no paint.
TEST_F(DamagedDocuments, TheGridOfAPrintableAreaMillionsOfStepsWideIsDrawnWhereItIsShown) {
    StreamBuilder drawing = PortraitDrawing();
    drawing.Head().drawings[0].marginLeft = -1000000000;
    drawing.Head().drawings[0].marginRight = -1000000000;
    ASSERT_TRUE(OpenView(drawing, "damaged.zpd"));
    ASSERT_GT(view->ScaleUnits.gridCounts[1], 10000000);
    ClickPane(1);
    ASSERT_EQ(view->GridOn, 1);
    const QImage screen = Screen();
    const CRect pr(view->PageGeometry.printableRect);
    auto greyInRow = [&](int row) {
        int grey = 0;
        for (int x = 100; x < 140; ++x) {
            grey += (screen.pixel(x, row) & 0xFFFFFF) == (qRgb(199, 199, 199) & 0xFFFFFF);
        }
        return grey;
    };
    EXPECT_GE(greyInRow(pr.top + int(50 / ViewScale)), 15) << "a grid row";
    EXPECT_GE(greyInRow(pr.top + int(100 / ViewScale)), 15) << "the next one";
    EXPECT_LE(greyInRow(pr.top + int(75 / ViewScale)), 4) << "between them only the columns cross";
}
