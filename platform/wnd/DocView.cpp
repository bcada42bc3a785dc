// CArchive, documents (open, save through SaveFileSafely, the modified flag, the views) and views
// with scroll views (the mapping, the scroll sizes, the wheel). Relies on DocInternal.h for the
// helpers it shares with DocTemplates.cpp and on the window's surface DC (WndDC).
#include "platform/wnd/DocView.h"

#include "platform/base/CodePage.h"
#include "platform/base/FullPath.h"
#include "platform/base/SafeSave.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocInternal.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <QFileDialog>

#include <cstdio>
#include <unistd.h>

CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), file_(file), mode_(mode) {}

// ---- CDocument -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    if (m_pDocTemplate) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR pathName) {
    CFile file;
    CFileException error;
    if (!file.Open(pathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        ReportSaveLoadException(pathName, &error, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (const CFileException& e) {
        DeleteContents();
        ReportSaveLoadException(pathName, &e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR pathName) {
    CString target(pathName);
    // The rename would replace a read-only file, which a save must not do.
    const DWORD targetAttributes = GetFileAttributes(target);
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_READONLY)) {
        CFileException e(CFileException::accessDenied, 0, pathName);
        ReportSaveLoadException(pathName, &e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    CFileException error;
    BOOL saved = SaveFileSafely(
        target,
        [this](CFile& file) {
            CArchive ar(&file, CArchive::store);
            Serialize(ar);
            ar.Close();
        },
        &error);
    if (!saved) {
        ReportSaveLoadException(pathName, &error, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR pathName, const CFileException*, BOOL saving,
                                        UINT defaultPrompt) {
    CString prompt = saving ? FrameworkText(defaultPrompt, "无法保存文档 %s。")
                            : FrameworkText(defaultPrompt, "无法打开文档 %s。");
    CString text;
    text.Format(prompt.GetString(), pathName ? pathName : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument() {
    // Closing the frames removes the views; the flag keeps the last removal from closing again.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!views_.IsEmpty()) {
        CView* view = views_.GetHead();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame) {
            frame->DestroyWindow();
        } else {
            view->DestroyWindow();
        }
        if (!views_.IsEmpty() && views_.GetHead() == view) {
            views_.RemoveHead();
        }
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete) {
        delete this;
    }
}

void CDocument::DeleteContents() {}

BOOL CDocument::SaveModified() {
    if (!IsModified()) {
        return TRUE;
    }
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    CString prompt;
    prompt.Format(FrameworkText(AFX_IDP_ASK_TO_SAVE, "是否保存对 %s 的更改?").GetString(), name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view && view->GetParentFrame() != frame) {
            return TRUE; // another frame still shows the document
        }
    }
    return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR pathName, BOOL replace) {
    CString newName(pathName ? pathName : "");
    if (newName.IsEmpty()) {
        CDocTemplate* docTemplate = GetDocTemplate();
        newName = m_strPathName;
        if (newName.IsEmpty()) {
            newName = m_strTitle;
        }
        CWinApp* app = AfxGetApp();
        if (!app || !app->m_pDocManager ||
            !app->m_pDocManager->DoPromptFileName(newName, AFX_IDS_SAVEFILE,
                                                  OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, docTemplate)) {
            return FALSE;
        }
    }
    if (!OnSaveDocument(newName)) {
        return FALSE;
    }
    if (replace) {
        SetPathName(newName);
    }
    return TRUE;
}

BOOL CDocument::DoFileSave() {
    // A path that does not exist or cannot be written asks for a name, as Save As does.
    DWORD attributes = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(m_strPathName);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        return DoSave(nullptr);
    }
    return DoSave(m_strPathName);
}

void CDocument::SetTitle(LPCTSTR title) {
    m_strTitle = title ? title : "";
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCTSTR pathName, BOOL addToMRU) {
    m_strPathName = AfxFullPath(pathName);
    SetTitle(FileNameOf(m_strPathName));
    if (addToMRU) {
        if (CWinApp* app = AfxGetApp()) {
            app->AddToRecentFileList(m_strPathName);
        }
    }
}

void CDocument::OnChangedViewList() {
    if (views_.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

BOOL CDocument::IsModified() {
    return m_bModified;
}
void CDocument::SetModifiedFlag(BOOL modified) {
    m_bModified = modified;
}

void CDocument::AddView(CView* view) {
    views_.AddTail(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    POSITION pos = FindInList(views_, view);
    if (!pos) {
        return;
    }
    views_.RemoveAt(pos);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const {
    return views_.GetHeadPosition();
}
CView* CDocument::GetNextView(POSITION& pos) const {
    return views_.GetNext(pos);
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (view != sender) {
            view->OnUpdate(sender, hint, hintObject);
        }
    }
}

void CDocument::UpdateFrameCounts() {
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr) {
            frame->OnUpdateFrameTitle(TRUE);
        }
    }
}

void CDocument::OnFileClose() {
    if (!SaveModified()) {
        return;
    }
    OnCloseDocument();
}

void CDocument::OnFileSave() {
    DoFileSave();
}
void CDocument::OnFileSaveAs() {
    DoSave(nullptr);
}

// ---- CView -----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;

CView::~CView() {
    if (m_pDocument) {
        m_pDocument->RemoveView(this);
    }
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}
void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}
void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
        return TRUE;
    }
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc) {
        context->m_pCurrentDoc->AddView(this);
    }
    return 0;
}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this) {
        frame->SetActiveView(nullptr, FALSE);
    }
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    if (m_pDocument) {
        m_pDocument->RemoveView(this);
    }
    delete this;
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnSetFocus(CWnd*) {
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->SetActiveView(this, TRUE);
    }
}

// ---- CScrollView -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

CScrollView::CScrollView() = default;

QWidget* CScrollView::CreateWidget(QWidget* parent) {
    return CView::CreateWidget(parent);
}

void CScrollView::SetScrollSizes(int, SIZE total, const SIZE& page, const SIZE& line) {
    total_ = CSize(std::max(0, total.cx), std::max(0, total.cy));
    page_ = CSize(page.cx > 0 ? page.cx : total_.cx / 10, page.cy > 0 ? page.cy : total_.cy / 10);
    line_ = CSize(line.cx > 0 ? line.cx : page_.cx / 10, line.cy > 0 ? line.cy : page_.cy / 10);
    UpdateBars();
}

void CScrollView::UpdateBars() {
    QWidget* widget = GetWidget();
    if (insideUpdate_ || !widget) {
        return;
    }
    // Showing a bar sends WM_SIZE, whose handling comes back here.
    insideUpdate_ = true;
    const int thickness = GetSystemMetrics(SM_CXVSCROLL);
    const int fullWidth = widget->width(), fullHeight = widget->height();
    bool needX = total_.cx > fullWidth, needY = total_.cy > fullHeight;
    // A bar takes room from the other direction, which may then need its bar too.
    for (int pass = 0; pass < 2; ++pass) {
        needX = needX || (needY && total_.cx > fullWidth - thickness);
        needY = needY || (needX && total_.cy > fullHeight - thickness);
    }
    const int clientWidth = std::max(0, fullWidth - (needY ? thickness : 0));
    const int clientHeight = std::max(0, fullHeight - (needX ? thickness : 0));
    const CPoint before = GetScrollPosition();
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = std::max(0, total_.cx - 1);
    info.nPage = static_cast<UINT>(clientWidth);
    SetScrollInfo(SB_HORZ, &info);
    info.nMax = std::max(0, total_.cy - 1);
    info.nPage = static_cast<UINT>(clientHeight);
    SetScrollInfo(SB_VERT, &info);
    ShowScrollBar(SB_HORZ, needX);
    ShowScrollBar(SB_VERT, needY);
    insideUpdate_ = false;
    if (GetScrollPosition() != before) {
        Invalidate(FALSE);
    }
}

CPoint CScrollView::GetScrollPosition() const {
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT pt) {
    const CPoint now = GetScrollPosition();
    OnScrollBy(CSize(pt.x - now.x, pt.y - now.y));
}

BOOL CScrollView::OnScrollBy(CSize size, BOOL doScroll) {
    const CPoint from = GetScrollPosition();
    const CPoint to(std::clamp(from.x + size.cx, 0, GetScrollLimit(SB_HORZ)),
                    std::clamp(from.y + size.cy, 0, GetScrollLimit(SB_VERT)));
    if (to == from) {
        return FALSE;
    }
    if (doScroll) {
        SetScrollPos(SB_HORZ, to.x);
        SetScrollPos(SB_VERT, to.y);
        // The pixels that stay in view move; only the uncovered strip paints, at once, so that
        // what the window shows and where the mouse points agree before the next input.
        ScrollWindow(from.x - to.x, from.y - to.y);
        UpdateWindow();
    }
    return TRUE;
}

void CScrollView::OnScroll(int bar, UINT code) {
    SCROLLINFO info;
    GetScrollInfo(bar, &info, SIF_ALL);
    const int line = bar == SB_HORZ ? line_.cx : line_.cy;
    const int page = bar == SB_HORZ ? page_.cx : page_.cy;
    int to = info.nPos;
    switch (code) {
    case SB_LINEUP:
        to -= line;
        break;
    case SB_LINEDOWN:
        to += line;
        break;
    case SB_PAGEUP:
        to -= page;
        break;
    case SB_PAGEDOWN:
        to += page;
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_BOTTOM:
        to = GetScrollLimit(bar);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // The full track position: the message's 16 bits would cut a long range short.
        to = info.nTrackPos;
        break;
    default:
        return;
    }
    const int by = to - info.nPos;
    OnScrollBy(bar == SB_HORZ ? CSize(by, 0) : CSize(0, by));
}

void CScrollView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CScrollView::OnSize(UINT, int, int) {
    UpdateBars();
}

void CScrollView::OnHScroll(UINT code, UINT, CScrollBar* bar) {
    if (!bar) {
        OnScroll(SB_HORZ, code);
    }
}
void CScrollView::OnVScroll(UINT code, UINT, CScrollBar* bar) {
    if (!bar) {
        OnScroll(SB_VERT, code);
    }
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
    // Three lines a notch, as the desktop's default.
    OnScrollBy(CSize(0, -delta * 3 * std::max(1, line_.cy) / 120));
    return TRUE;
}
