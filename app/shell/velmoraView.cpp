#include "app/shell/velmoraView.h"

#include "app/shell/AttribBar.h"
#include "app/shell/MainFrm.h"
#include "app/shell/NewDocumentSettings.h"
#include "app/shell/ViewCursors.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CvelmoraView, CScrollView)

BEGIN_MESSAGE_MAP(CvelmoraView, CScrollView)
ON_COMMAND_RANGE(32811, 32828, &CvelmoraView::OnSelectTool)
ON_COMMAND_RANGE(32854, 32859, &CvelmoraView::ForwardToOnCommand)
ON_COMMAND_RANGE(32860, 32862, &CvelmoraView::ForwardToOnCommand)
ON_COMMAND_RANGE(32865, 32868, &CvelmoraView::ForwardToOnCommand)
ON_COMMAND_RANGE(32869, 32873, &CvelmoraView::ForwardToOnCommand)
ON_COMMAND_RANGE(33121, 33179, &CvelmoraView::ForwardToOnCommand)
ON_COMMAND_RANGE(ID_ELEMENT_PROPERTIES, ID_ELEMENT_PROPERTIES, &CvelmoraView::ForwardToOnCommand)
ON_UPDATE_COMMAND_UI_RANGE(32811, 32828, &CvelmoraView::OnUpdateToolCommand)
ON_UPDATE_COMMAND_UI(32854, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI_RANGE(32855, 32857, &CvelmoraView::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(32858, &CvelmoraView::OnUpdatePasteCommand)
ON_UPDATE_COMMAND_UI(32859, &CvelmoraView::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(32865, 32868, &CvelmoraView::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(32860, 32862, &CvelmoraView::OnUpdateTransformCommand)
ON_UPDATE_COMMAND_UI_RANGE(32869, 32873, &CvelmoraView::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI(ID_ELEMENT_PROPERTIES, &CvelmoraView::OnUpdateEditCommand)
ON_UPDATE_COMMAND_UI_RANGE(33121, 33179, &CvelmoraView::OnUpdateSelectByKind)
ON_UPDATE_COMMAND_UI_RANGE(1100, 1101, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33217, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33220, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(57607, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(57609, &CvelmoraView::OnUpdateAlwaysEnabled)
ON_NOTIFY(NM_CLICK, AFX_IDW_STATUS_BAR, &CvelmoraView::OnStatusPaneClick)
ON_NOTIFY(TCN_SELCHANGE, IDC_DRAWING_TABS, &CvelmoraView::OnDrawingTabChanged)
ON_NOTIFY(TCN_SELCHANGE, IDC_PAGE_TABS, &CvelmoraView::OnSeriesTabChanged)
ON_COMMAND(ID_SET_SCALE, &CvelmoraView::OnScaleCommand)
ON_COMMAND(ID_PAGE_SETUP, &CvelmoraView::OnPageSetupCommand)
ON_COMMAND(ID_ATTACHED_DRAWINGS, &CvelmoraView::OnDrawingManager)
ON_COMMAND(ID_SERIES, &CvelmoraView::OnSeriesManager)
ON_CBN_SELCHANGE(IDC_FONT_FACE, &CvelmoraView::OnFontFaceChanged)
ON_CBN_SELCHANGE(IDC_FONT_SIZE, &CvelmoraView::OnFontSizeChanged)
ON_CBN_SELCHANGE(IDC_TEXT_COLOUR, &CvelmoraView::OnTextColourChanged)
ON_EN_CHANGE(IDC_TEXT_ANGLE, &CvelmoraView::OnTextAngleChanged)
ON_CBN_SELCHANGE(IDC_LINE_STYLE, &CvelmoraView::OnLineStyleChanged)
ON_CBN_SELCHANGE(IDC_LINE_COLOUR, &CvelmoraView::OnLineColourChanged)
ON_CBN_SELCHANGE(IDC_FILL_PATTERN, &CvelmoraView::OnFillPatternChanged)
ON_CBN_SELCHANGE(IDC_FILL_COLOUR, &CvelmoraView::OnFillColourChanged)
ON_CBN_SELCHANGE(IDC_SERIES_LIST, &CvelmoraView::OnCurrentSeriesChanged)
ON_COMMAND_RANGE(32790, 32796, &CvelmoraView::OnFontStyleCommand)
ON_UPDATE_COMMAND_UI_RANGE(32790, 32796, &CvelmoraView::OnUpdateAttributeButtons)
END_MESSAGE_MAP()

CvelmoraView::CvelmoraView() {
    FeedbackPen.CreatePen(PS_SOLID, 1, RGB(200, 200, 200));
    static constexpr COLORREF shadows[9] = {RGB(130, 130, 130), RGB(140, 140, 140), RGB(150, 150, 150),
                                            RGB(160, 160, 160), RGB(178, 178, 178), RGB(186, 186, 186),
                                            RGB(191, 191, 191), RGB(195, 195, 195), RGB(197, 197, 197)};
    for (int i = 0; i < 9; ++i) {
        ShadowPens[i].CreatePen(PS_SOLID, 1, shadows[i]);
    }
    GridPen.CreatePen(PS_DOT, 1, RGB(199, 199, 199));
    GuidePen.CreatePen(PS_DOT, 1, RGB(0, 255, 128));
    LabelPen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    RegisterViewCursors();
    ToolCursors[0] = AfxLoadCursorResource(CursorPencil);
    ToolCursors[1] = LoadStandardCursor(IDC_CROSS);
    ToolCursors[2] = AfxLoadCursorResource(CursorHand);
    ToolCursors[3] = AfxLoadCursorResource(CursorOneSelected);
    ToolCursors[4] = AfxLoadCursorResource(CursorSeveralSelected);
    ToolCursors[5] = LoadStandardCursor(IDC_SIZENS);
    ToolCursors[6] = LoadStandardCursor(IDC_SIZEWE);
    Journal = &UndoJournal;
    {
        CString face = GbkFromUtf8("宋体");
        std::memset(State.font.face, 0, sizeof State.font.face);
        std::memcpy(State.font.face, face.View().data(), std::min<size_t>(face.GetLength(), 63));
    }
    State.font.size = 9;
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) {
        if (auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd)) {
            StatusBar = &frame->StatusBar;
            DrawingTabs = &frame->TabToolBar.DrawingTabs;
            SeriesTabs = &frame->TabToolBar.SeriesTabs;
        }
    }
}

CvelmoraView::~CvelmoraView() = default;

CvelmoraDoc* CvelmoraView::GetDocument() const {
    return static_cast<CvelmoraDoc*>(m_pDocument);
}

DrawingSetBlock* CvelmoraView::Head() {
    return BlockCopy.size() >= sizeof(DrawingSetBlock) ? reinterpret_cast<DrawingSetBlock*>(BlockCopy.data())
                                                       : nullptr;
}

int LastSeriesOfDrawing(const DrawingSetBlock& head, uint32_t ownBit, uint32_t kind) {
    for (int slot = MaxSeries - 1; slot >= 0; --slot) {
        if (head.series[slot].ownerBit == ownBit && head.series[slot].seriesKind == kind) {
            return slot;
        }
    }
    return -1;
}

void CvelmoraView::PointSeriesAtCurrentDrawing() {
    State.pointSeries = nullptr;
    State.annotationSeries = nullptr;
    State.seriesIndices = 0;
    DrawingSetBlock* head = Head();
    if (!head) {
        return;
    }
    const DrawingRecord& drawing = head->drawings[head->currentDrawing % MaxDrawings];
    // New elements take the owner bit of the tool's series as their drawing bit: an index that names
    // a free slot, another drawing's series or one of the other kind (a damaged file) would file
    // them where this drawing never shows them. It reads as the drawing's last series of the kind,
    // as after that series was deleted; with none the tool has no series.
    auto ownSeries = [&](uint8_t index, uint32_t kind) {
        if (index < MaxSeries && head->series[index].ownerBit == drawing.ownBit &&
            head->series[index].seriesKind == kind) {
            return int{index};
        }
        return LastSeriesOfDrawing(*head, drawing.ownBit, kind);
    };
    const int point = ownSeries(drawing.pointSeriesIndex, SeriesNumberedPoints);
    const int annotation = ownSeries(drawing.annotationSeriesIndex, SeriesAnnotations);
    if (point >= 0) {
        State.pointSeries = &head->series[point];
    }
    if (annotation >= 0) {
        State.annotationSeries = &head->series[annotation];
    }
    State.seriesIndices = UINT(annotation >= 0 ? annotation : drawing.annotationSeriesIndex) * 256 +
                          UINT(point >= 0 ? point : drawing.pointSeriesIndex);
}

void CvelmoraView::ShowPaneText(int pane, const CString& text) {
    if (StatusBar && StatusBar->GetSafeHwnd()) {
        StatusBar->SetPaneText(pane, text);
    }
}

void CvelmoraView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    RelayoutInProgress = 1;
    CClientDC dc(this);
    PageGeometry.zoom = 1.0;
    PageGeometry.tenthsMmPerPixelX = 254.0 / dc.GetDeviceCaps(LOGPIXELSX);
    PageGeometry.tenthsMmPerPixelY = 254.0 / dc.GetDeviceCaps(LOGPIXELSY);
    CvelmoraDoc* doc = GetDocument();
    if (!doc) {
        RelayoutInProgress = 0;
        return;
    }
    StoreFile = doc->DocumentStore;
    GridOn = 0;
    SnapToggle = 1;
    DrawingBoard = 0;
    SyncTogglePanes();
    ZoomText = GbkFromUtf8("缩放 1.00");
    ShowPaneText(7, ZoomText);
    CentringOffset = CPoint(0, 0);
    LastPoint[0] = LastPoint[1] = 0;
    CursorPoint[0] = CursorPoint[1] = 0;
    ViewportOrigin = CPoint(0, 0);
    ResetScaleUnits();
    UpdateUnitFactors();

    // The import is decided by what the document accepted at open, not by the file's name: a
    // drawing stream opened under another extension stays the drawing it is.
    ImportedPicture_ = false;
    if (doc->OpenedFromPicture == 1) {
        ImportPicture();
        ImportedPicture_ = true;
    }
    if (NewDocumentFromDialog && !ImportedPicture_) {
        PageGeometry.paper = NewDocumentSettings.paper;
        PageGeometry.orientation = NewDocumentSettings.orientation;
        PageGeometry.frame = NewDocumentSettings.frame;
        PageGeometry.margins = RECT{NewDocumentSettings.marginLeft, NewDocumentSettings.marginTop,
                                    NewDocumentSettings.marginRight, NewDocumentSettings.marginBottom};
    }
    zp7101(StoreFile, &PageGeometry.paper, &PageGeometry.orientation, &PageGeometry.frame,
           &PageGeometry.tenthsMmPerPixelX, &PageGeometry.tenthsMmPerPixelY, &PageGeometry.margins);
    ReadDrawingSetBlock();
    FillDrawingTabs();
    FillSeriesTabs();

    State.snapOn = SnapToggle;
    State.armedTool = ToolButtonId;
    State.toolCode = 0;
    State.actionPhase = 0;
    State.snapKind = 0;
    State.snapStatus = 0;
    State.mouseFlags = 0;
    State.transformCommand = 0;
    State.singleSelectionKind = 0;
    State.snapHandle = State.pressHandle = 0;
    State.snapRecordPos = State.pressRecordPos = 0;
    State.selectedCount = 0;
    State.blockChanged = 0;
    State.shownCount = 0;
    PointSeriesAtCurrentDrawing();

    const int dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    ViewFont.DeleteObject();
    ViewFont.CreateFont(-MulDiv(95, dpiY, 720), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                        CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, GbkFromUtf8("宋体"));
    LabelFont.DeleteObject();
    LabelFont.CreateFont(-MulDiv(14, dpiY, 72), 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                         CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, GbkFromUtf8("黑体"));
    FramePen.DeleteObject();
    FramePen.CreatePen(PS_SOLID, static_cast<int>(60.0 * 0.1 / PageGeometry.tenthsMmPerPixelX),
                       RGB(128, 128, 128));
    LayoutPage();

    if (ImportedPicture_ && !State.pictureBytes.IsEmpty()) {
        Gdiplus::Bitmap picture(State.pictureBytes);
        double w = picture.GetWidth(), h = picture.GetHeight();
        const RECT& pr = PageGeometry.printableRect;
        const double pw = pr.right - pr.left, ph = pr.bottom - pr.top;
        const double sx = w > pw ? pw / w : 1.0, sy = h > ph ? ph / h : 1.0;
        const double s = std::min(sx, sy);
        if (s < 1) {
            w = static_cast<int>(w * s);
            h = static_cast<int>(h * s);
        }
        // The renderer shows only the frame of a picture that spans 3 pixels or less either way, so
        // a long thin picture (3000 x 1) is stretched across its thin side to be seen at zoom 1.
        constexpr double SmallestShownSide = 4;
        w = std::max(w, SmallestShownSide);
        h = std::max(h, SmallestShownSide);
        State.toolCode = ToolConstructing;
        State.actionPhase = PhaseComplete;
        State.armedTool = ElementPicture;
        State.mouseFlags = 1;
        State.stepCount = 2;
        State.points[0] = {0, 0};
        State.points[1] = {static_cast<float>(w), static_cast<float>(h)};
        FinishToolAction();
        State.armedTool = ToolButtonId;
        State.lastTool = 0;
    }
    RelayoutInProgress = 0;
}

void CvelmoraView::ImportPicture() {
    CvelmoraDoc* doc = GetDocument();
    const ULONGLONG length = StoreFile->GetLength();
    CString fileBytes;
    if (length > 0 && length < 0x7FFFFFFF) {
        std::vector<char> buffer(static_cast<size_t>(length));
        StoreFile->SeekToBegin();
        const UINT got = StoreFile->Read(buffer.data(), static_cast<UINT>(buffer.size()));
        fileBytes = CString(buffer.data(), static_cast<int>(got));
    }
    Gdiplus::Bitmap picture(fileBytes);
    int width = picture.GetLastStatus() == Gdiplus::Ok ? static_cast<int>(picture.GetWidth()) : 0;
    int height = picture.GetLastStatus() == Gdiplus::Ok ? static_cast<int>(picture.GetHeight()) : 0;
    State.pictureBytes.Empty();
    CLSID jpeg{};
    if (width <= 0 || height <= 0) {
        // Nothing to place: say so and leave an empty A4 drawing rather than an empty picture.
        AfxMessageBox(GbkFromUtf8("不是正确的图像文件格式."), MB_OK);
        width = height = 0;
    } else if (GetEncoderClsid(L"image/jpeg", &jpeg)) {
        const double sx = width > 1024 ? 1024.0 / width : 1.0, sy = height > 1024 ? 1024.0 / height : 1.0;
        const double s = std::min(sx, sy);
        // A long thin picture (3000 x 1) keeps a side of at least one pixel: truncated to 0 it
        // would make no bitmap and leave an empty drawing.
        if (s < 1) {
            width = std::max(1, static_cast<int>(width * s));
            height = std::max(1, static_cast<int>(height * s));
        }
        Gdiplus::Bitmap fitted(width, height, picture.GetPixelFormat());
        Gdiplus::Graphics graphics(&fitted);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(&picture, 0, 0, width, height);
        if (fitted.Save(&State.pictureBytes, &jpeg) != Gdiplus::Ok || State.pictureBytes.IsEmpty()) {
            State.pictureBytes.Empty();
            AfxMessageBox(GbkFromUtf8("jpeg文件流错误."), MB_OK);
        }
    } else {
        State.pictureBytes = fileBytes;
    }
    PageGeometry.paper = 9;
    PageGeometry.orientation =
        width > height && width > 1800.0 / PageGeometry.tenthsMmPerPixelX ? SHORT(2) : SHORT(1);
    PageGeometry.margins = RECT{191, 254, 191, 254};
    PageGeometry.frame = 0;
    // The new drawing has no file yet: its first Save asks for a name, so that importing a picture
    // of the same name later never overwrites this drawing unasked.
    CString title = doc->GetTitle();
    const int dot = title.ReverseFind('.');
    CString stem = dot >= 0 ? title.Left(dot) : title;
    doc->OpenedFromPicture = 0;
    doc->m_strPathName.Empty();
    doc->SetTitle(stem);
    StoreFile->SetLength(0);
}

int GetEncoderClsid(const WCHAR* mimeType, CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (count == 0 || size == 0) {
        return 0;
    }
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType && std::wstring(encoders[i].MimeType) == mimeType) {
            *clsid = encoders[i].Clsid;
            return 1;
        }
    }
    return 0;
}

void CvelmoraView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
    ViewActive = activate ? 1 : 0;
    CScrollView::OnActivateView(activate, activateView, deactiveView);
}

CvelmoraView::SeriesCounters CvelmoraView::CopiedSeriesCounters() const {
    SeriesCounters counters{};
    if (BlockCopy.size() == sizeof(DrawingSetBlock)) {
        const auto* head = reinterpret_cast<const DrawingSetBlock*>(BlockCopy.data());
        for (int i = 0; i < MaxSeries; ++i) {
            counters[2 * i] = head->series[i].nextSystemNumber;
            counters[2 * i + 1] = head->series[i].nextDisplayNumber;
        }
    }
    return counters;
}

void CvelmoraView::WriteBackDrawingSetBlock(CFile& store) {
    if ((BlockChanged != 1 && State.blockChanged != 1) || BlockCopy.size() != sizeof(DrawingSetBlock)) {
        return;
    }
    WriteDrawingSetBlock(store);
    BlockChanged = 0;
    State.blockChanged = 0;
}

void CvelmoraView::WriteDrawingSetBlock(CFile& store) {
    store.SeekToBegin();
    store.Write(BlockCopy.data(), static_cast<UINT>(BlockCopy.size()));
}

void CvelmoraView::ReadDrawingSetBlock() {
    BlockCopy.assign(sizeof(DrawingSetBlock), 0);
    StoreFile->SeekToBegin();
    StoreFile->Read(BlockCopy.data(), static_cast<UINT>(BlockCopy.size()));
}
