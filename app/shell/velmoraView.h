#pragma once
// The drawing view: it shows the current drawing of a document on its printable page, maps the
// page to client pixels at the zoom, and turns mouse, key and command messages into the engine's
// interaction calls. The engine keeps nothing between calls: the tool state, the journal and the
// view's copy of the stream head live here.

#include "Delvane.h"
#include "platform/base/Files.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Printing.h"

#include <array>
#include <bitset>
#include <optional>
#include <vector>

class CvelmoraDoc;

// 1 when the picture encoders include one for `mimeType`, its id copied out.
int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid);
// Whether a picture encoder lists "*.<extension>", case ignored; its CLSID when so.
bool GetEncoderClsidByExtension(const CString& extension, CLSID* clsid);
class CzpStatusBar;
// The last series slot of that kind owned by the drawing of that own bit, -1 when it has none: the
// series a drawing's tool falls back on when its own is gone.
int LastSeriesOfDrawing(const DrawingSetBlock& head, uint32_t ownBit, uint32_t kind);
class CMenu;
class CTabCtrl;

// The user's unit system shown in the status bar and by the coordinate label.
struct ScaleUnitsRecord {
    float originX = 0, originY = 0;
    float scaleX = 1, scaleY = 1;
    UINT unitKind = 1; // 0 px, 1 mm, 2 cm, 3 dm, 4 m, 5 km
    float factorX = 10, factorY = 10;
    CString unitName;
    float gridStepX = 50, gridStepY = 50;
    int gridCounts[2] = {0, 0}; // horizontal and vertical grid lines
};

struct PageGeometryRecord {
    double zoom = 1.0;
    SHORT paper = 9;
    SHORT orientation = 1;
    SHORT frame = 0;
    RECT margins{191, 254, 191, 254};
    double tenthsMmPerPixelX = 254.0 / 96.0;
    double tenthsMmPerPixelY = 254.0 / 96.0;
    RECT paperRect{};
    RECT printableRectMm{};
    RECT pageRect{};
    // left and top: the printable area's client position at the zoom; width and height: its size
    // in pixels at zoom 1.
    RECT printableRect{};
};

class CvelmoraView : public CScrollView {
    DECLARE_DYNCREATE(CvelmoraView)
public:
    CvelmoraView();
    ~CvelmoraView() override;
    CvelmoraDoc* GetDocument() const;

    // Framework hooks.
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

    // Units and page geometry.
    void ResetScaleUnits();
    void UpdateUnitFactors();
    void FormatCoordinates(float x, float y, int label);
    void UpdateGridCounts();
    void LayoutPage();
    void UpdateScrollLayout();

    // Painting.
    void DrawRubberBand();
    void DrawCoordinateLabel(float x, float y);
    void DrawOutlines(CDC* dc, const RECT& z);
    // The end of every screen paint: the engine's feedback and the coordinate label shown again.
    void ShowFeedback();
    // Takes off what ShowFeedback drew, before the points it was drawn at change.
    void HideFeedback();

    // Interaction.
    BYTE GetToolCode();
    bool SetToolCursor();
    bool CommitPendingAction();
    void FinishToolAction();

    // Commands.
    void OnSelectTool(UINT id);
    void ForwardToOnCommand(UINT id);
    void OnUpdateToolCommand(CCmdUI* ui);
    void OnUpdateEditCommand(CCmdUI* ui);
    void OnUpdatePasteCommand(CCmdUI* ui);
    void OnUpdateTransformCommand(CCmdUI* ui);
    void OnUpdateSelectByKind(CCmdUI* ui);
    void OnUpdateAlwaysEnabled(CCmdUI* ui);
    // mode 0: the part tool's choice of a part.
    void RunViewOperation(BYTE mode);
    void ChoosePart();

    // Printing and picture export (ViewPrinting.cpp).
    struct PrinterGeometry {
        double factorX = 0, factorY = 0; // tenths of a millimetre per printer pixel
        int offsetX = 0, offsetY = 0;    // where the printer's origin stands on the paper
        RECT paper{};                    // printer pixels
        RECT printable{};                // the page's printable area in printer pixels
        RECT clip{};                     // printable AND paper
    };
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    BOOL GetPageOrientation(BOOL& landscape) const override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // With PrintEveryDrawing each page of a print job is the drawing at that place among the tabs.
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    // Chooses the drawing tab at `place` (1 for the first drawing) as a click on it does; FALSE
    // when there is no such tab.
    BOOL ChooseDrawingTab(int place);
    // Set by the command line's --all for one print job.
    BOOL PrintEveryDrawing = FALSE;
    bool HasDrawingTabs() const;
    // The print path of OnDraw: the print copy clipped to the printable area, with the frame.
    void DrawPrintPage(CDC* dc);
    // Mode 0 chooses a part, mode 1 writes a BMP file image, mode 2 draws the print copy; 1 in
    // every mode.
    BYTE RunViewOperation(BYTE mode, CFile* file, const BITMAPINFOHEADER* info,
                          const BITMAPFILEHEADER* fileHeader, const void* pixels, UINT byteCount, CDC* dc);
    // Replaces the export copy in `file` by the picture file's bytes; 0 when nothing can be made.
    BYTE ExportPicture(const CString& extension, CFile* file, const RECT& box);
    PrinterGeometry Printer;

    // Undo and redo (ViewUndo.cpp).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnUpdateEditRedo(CCmdUI* cmdUI);
    void OnEditUndo();
    void OnEditRedo();
    bool ReplayJournalRecord(BYTE direction, BYTE* appliedFlag);
    void UndoSteps(UINT count);
    void RedoSteps(UINT count);
    void UndoRedoSteps(BYTE mode, UINT count);
    bool FillUndoRedoList(class CListBox* list, BYTE mode);

    // Series number editor (ViewSeriesEditor.cpp).
    // Runs the number editor for one series; afterwards the document is modified, the page/series
    // tabs are back on their first tab and the highlight is off.
    void RunSeriesEditor(BYTE series);
    // Highlights the numbered point or annotation line at that store position.
    void SetHighlightPoint(DWORD low, DWORD high);

    // Tabs, status panes and view settings (ViewTabs.cpp, ViewSettings.cpp)
    // The shared bars show this view's document: called when its child frame becomes active.
    void SyncFrameBars();
    void OnStatusPaneClick(NMHDR* header, LRESULT* result);
    // 4 enlarges, 5 shrinks the selected elements.
    void ScaleSelection(BYTE code);
    void OnScaleCommand();
    void FillDrawingTabs();
    void FillSeriesTabs();
    void OnDrawingTabChanged(NMHDR* header, LRESULT* result);
    void OnSeriesTabChanged(NMHDR* header, LRESULT* result);
    void OnDrawingManager();
    void OnSeriesManager();
    void RunPageSetup();
    void OnPageSetupCommand();
    // The main frame's two tab rows, shared by every view (null without a main frame).
    CTabCtrl* DrawingTabs = nullptr;
    CTabCtrl* SeriesTabs = nullptr;
    // One value per page/series tab: a series index 0..99, SeriesTabPageSetup or SeriesTabIcon.
    std::vector<UINT> TabValues;
    static constexpr UINT SeriesTabIcon = 1000;
    static constexpr UINT SeriesTabPageSetup = 2000;
    // Panes 1 to 3 stand raised exactly while their toggle is off.
    void SyncTogglePanes();
    void EmptyJournal();

    // Attribute bar (ViewAttributes.cpp).
    // The bar's notifications, routed to the active view by the frame; each does nothing while
    // EchoGuard is set, that is while the view itself sets the bar's controls.
    void OnFontFaceChanged();
    void OnFontSizeChanged();
    void OnTextColourChanged();
    void OnTextAngleChanged();
    void OnLineStyleChanged();
    void OnLineColourChanged();
    void OnFillPatternChanged();
    void OnFillColourChanged();
    void OnCurrentSeriesChanged();
    // Applies one AttributeCode of the tool state to the selection.
    void ApplyAttribute(BYTE code);
    // Puts the tool state's group into the bar: 0 line, 1 fill, 2 font.
    void RefreshAttributeBar(BYTE group);
    void OnUpdateAttributeButtons(CCmdUI* ui);
    void OnFontStyleCommand(UINT id);
    // The numbered-point (or annotation-line) tool's series, label and number on the bar.
    void ShowToolSeries(UINT tool);
    // The bar's label and number into the armed tool's series, before its element is written.
    void TakeBarSeries();
    // After the element is written: a series that gave its largest number stays at it, and the
    // user hears once that it is full.
    void HoldFullSeries();
    void ShowElementProperties();
    class CPictAttribBar* AttributeBar() const;
    BYTE EchoGuard = 0;
    SeriesRecord* FullSeries_ = nullptr;
    std::bitset<MaxSeries> FullSeriesTold_;

    // The engine numbers new, pasted, mirrored and inserted points and annotation lines from the
    // series in the copy of the DrawingSetBlock (the tool state points into it). Every engine call
    // that can do so is bracketed by these two: when the call advanced a counter, the copy goes
    // over the store's head at once, so the next command, a save, the print copy and an export all
    // see the numbers given out, and the bar shows the tool's next number.
    using SeriesCounters = std::array<uint32_t, 2 * MaxSeries>;
    SeriesCounters CopiedSeriesCounters() const;
    void KeepAdvancedCounters(const SeriesCounters& before);

    // Writes the view's changed copy of the DrawingSetBlock over the head of the store.
    void WriteBackDrawingSetBlock(CFile& store);
    // The view's copy of the DrawingSetBlock written over the head of the store, changed or not,
    // and read back from it after the engine rewrote the head.
    void WriteDrawingSetBlock(CFile& store);
    void ReadDrawingSetBlock();

    CzpStatusBar* StatusBar = nullptr;
    CString CoordTextX, CoordTextY, ZoomText;
    float MousePoint[2] = {0, 0};
    float LastPoint[2] = {0, 0};
    float CursorPoint[2] = {0, 0};
    float ShownPoint[2] = {0, 0};
    CPoint PanStart;
    BYTE PanState = 0;
    BYTE MoveSkipCount = 0;
    CFont ViewFont;
    BYTE ViewActive = 0;
    ScaleUnitsRecord ScaleUnits;
    BYTE GridOn = 0, SnapToggle = 1, DrawingBoard = 0;
    HCURSOR ToolCursors[7] = {};
    CPoint ViewportOrigin, PreviousViewportOrigin;
    CPen FeedbackPen;
    CPen ShadowPens[9];
    CPen GridPen, GuidePen, FramePen, LabelPen;
    CFont LabelFont;
    BYTE LabelShown = 0;
    // Set when a scroll moved the surface's pixels, the feedback's with them, since the last paint.
    bool FeedbackMoved = false;
    // Where the cursor points follow to in the next paint, after its feedback came off: the
    // release point of a pan, whose scroll paints only the uncovered strips.
    std::optional<CPoint> FollowInPaint;
    CString LabelText;
    int FrameInset = 0;
    UINT ToolButtonId = 0;
    std::vector<BYTE> BlockCopy;
    UINT RelayoutInProgress = 0;
    CPoint CentringOffset;
    CMemFile* StoreFile = nullptr;
    CMemFile PrintCopy{1024};
    PageGeometryRecord PageGeometry;
    ToolState State;
    CMemFile UndoJournal{1024};
    CFile* Journal = nullptr;
    BYTE HighlightOn = 0;
    ULONGLONG HighlightedRecordPos = 0;

    // The stream head's bookkeeping kept for the document's save.
    BYTE BlockChanged = 0;

    DECLARE_MESSAGE_MAP()

private:
    void FinishWalk(BYTE appliedFlag);
    DrawingSetBlock* Head();
    void PointSeriesAtCurrentDrawing();
    // The client point in document units.
    void DocumentPoint(CPoint client, float* out) const;
    void LockToAxis(float* point, UINT flags) const;
    void FollowCursorAfterRelayout(CPoint client);
    // A client DC prepared for the engine's XOR feedback; release with ReleaseFeedbackDC.
    CDC* FeedbackDC(bool transparent = false);
    void ReleaseFeedbackDC(CDC* dc);
    void RunActionCommand(UINT id);
    int EditCommand(UINT id);
    void ShowPaneText(int pane, const CString& text);
    void RunTextDialog();
    void ChangePicture();
    void EditText();
    void MakePart();
    // A picture file chosen by the user, fitted into 1024 x 768 and encoded as JPEG; false when
    // the user cancelled or it failed (after saying why when `report`).
    int LoadPictureFile(CString& bytes, int* width, int* height);
    void ImportPicture();

    bool ImportedPicture_ = false;
};
