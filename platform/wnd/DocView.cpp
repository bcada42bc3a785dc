#include "platform/wnd/DocView.h"

#include "platform/base/CodePage.h"
#include "platform/base/FullPath.h"
#include "platform/base/SafeSave.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <QFileDialog>

#include <cstdio>
#include <unistd.h>

CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), file_(file), mode_(mode) {}

namespace {
CString FileNameOf(const CString& path) {
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Mid(slash + 1) : path;
}

CString FrameworkText(UINT id, const char* fallbackUtf8) {
    CString text;
    if (!AfxLoadString(id, text)) {
        text = GbkFromUtf8(fallbackUtf8);
    }
    return text;
}

template <class List, class T> POSITION FindInList(const List& list, T value) {
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (list.GetNext(pos) == value) {
            return at;
        }
    }
    return nullptr;
}

FileDialogHook& TheFileDialogHook() {
    static FileDialogHook hook;
    return hook;
}
} // namespace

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

// ---- templates -------------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() {
    if (m_hMenuShared) {
        CMenu menu;
        menu.Attach(m_hMenuShared);
    }
}

void CDocTemplate::LoadTemplate() {
    if (m_strDocStrings.IsEmpty()) {
        AfxLoadString(m_nIDResource, m_strDocStrings);
    }
    if (!m_hMenuShared) {
        CMenu menu;
        if (menu.LoadMenu(m_nIDResource)) {
            m_hMenuShared = menu.Detach();
        }
    }
    if (!m_hAccelTable) {
        m_hAccelTable = AfxFindAccelerators(m_nIDResource, &m_nAccelCount);
    }
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    // "\n"-separated fields, as the framework's document strings.
    int start = 0;
    for (int i = 0; i < index; ++i) {
        int next = m_strDocStrings.Find('\n', start);
        if (next < 0) {
            text.Empty();
            return FALSE;
        }
        start = next + 1;
    }
    int end = m_strDocStrings.Find('\n', start);
    text = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = dynamic_cast<CDocument*>(m_pDocClass ? m_pDocClass->CreateObject() : nullptr);
    if (doc) {
        AddDocument(doc);
    }
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*) {
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (!frame) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(), &context)) {
        // A frame whose window never came up is still ours to delete.
        if (!frame->GetSafeHwnd()) {
            delete frame;
        }
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::AddDocument(CDocument* doc) {
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    doc->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR pathName, CDocument*& match) {
    match = nullptr;
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        CDocument* doc = GetNextDoc(pos);
        if (AfxComparePath(doc->GetPathName(), pathName)) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        CString path(pathName);
        if (path.GetLength() >= ext.GetLength() && path.Right(ext.GetLength()).CompareNoCase(ext) == 0) {
            return yesAttemptNative;
        }
    }
    return yesAttemptForeign;
}

BOOL CDocTemplate::SaveAllModified() {
    POSITION pos = GetFirstDocPosition();
    while (pos) {
        if (!GetNextDoc(pos)->SaveModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    while (POSITION pos = GetFirstDocPosition()) {
        CDocument* doc = GetNextDoc(pos);
        doc->OnCloseDocument();
        if (GetFirstDocPosition() && GetNextDoc(pos = GetFirstDocPosition()) == doc) {
            RemoveDocument(doc); // not auto-deleting: stop tracking it all the same
        }
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                     const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    while (!docs_.IsEmpty()) {
        CDocument* doc = docs_.RemoveHead();
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

void CMultiDocTemplate::AddDocument(CDocument* doc) {
    CDocTemplate::AddDocument(doc);
    docs_.AddTail(doc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* doc) {
    CDocTemplate::RemoveDocument(doc);
    if (POSITION pos = FindInList(docs_, doc)) {
        docs_.RemoveAt(pos);
    }
}

POSITION CMultiDocTemplate::GetFirstDocPosition() const {
    return docs_.GetHeadPosition();
}
CDocument* CMultiDocTemplate::GetNextDoc(POSITION& pos) const {
    return docs_.GetNext(pos);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* doc) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty()) {
        name = FrameworkText(AFX_IDS_UNTITLED, "无标题");
    }
    CString title;
    title.Format("%s%u", name.GetString(), m_nUntitledCount + 1);
    doc->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible) {
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        return nullptr;
    }
    BOOL autoDelete = doc->m_bAutoDelete;
    doc->m_bAutoDelete = FALSE; // a frame that fails must not take the document with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete doc;
        return nullptr;
    }
    if (!pathName) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            frame->DestroyWindow();
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        if (!doc->OnOpenDocument(pathName)) {
            // Destroying the frame removes the last view, which deletes the document.
            frame->DestroyWindow();
            return nullptr;
        }
        doc->SetPathName(pathName);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// ---- CDocManager -----------------------------------------------------------------------------------

CDocManager::CDocManager() = default;

CDocManager::~CDocManager() {
    while (!m_templateList.IsEmpty()) {
        delete m_templateList.RemoveHead();
    }
}

void CDocManager::AddDocTemplate(CDocTemplate* docTemplate) {
    if (docTemplate) {
        docTemplate->LoadTemplate();
        m_templateList.AddTail(docTemplate);
    }
}

POSITION CDocManager::GetFirstDocTemplatePosition() const {
    return m_templateList.GetHeadPosition();
}
CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
    return m_templateList.GetNext(pos);
}

CDocument* CDocManager::OpenDocumentFile(LPCTSTR typedName) {
    if (!typedName || !*typedName) {
        return nullptr;
    }
    const CString fullName = AfxFullPath(typedName);
    LPCTSTR fileName = fullName;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(fileName, match);
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
            open = match;
        }
    }
    if (bestMatch == CDocTemplate::yesAlreadyOpen && open) {
        POSITION vpos = open->GetFirstViewPosition();
        if (CView* view = open->GetNextView(vpos)) {
            if (CFrameWnd* frame = view->GetParentFrame()) {
                frame->ActivateFrame();
            }
        }
        return open;
    }
    return best ? best->OpenDocumentFile(fileName) : nullptr;
}

BOOL CDocManager::SaveAllModified() {
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        if (!GetNextDocTemplate(pos)->SaveAllModified()) {
            return FALSE;
        }
    }
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL endSession) {
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        GetNextDocTemplate(pos)->CloseAllDocuments(endSession);
    }
}

int CDocManager::GetOpenDocumentCount() {
    int count = 0;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos) {
        CDocTemplate* t = GetNextDocTemplate(pos);
        POSITION dpos = t->GetFirstDocPosition();
        while (dpos) {
            t->GetNextDoc(dpos);
            ++count;
        }
    }
    return count;
}

void CDocManager::OnFileNew() {
    if (m_templateList.IsEmpty()) {
        AfxMessageBox(FrameworkText(AFX_IDP_NO_TEMPLATE, "没有可用的文档模板。"));
        return;
    }
    m_templateList.GetHead()->OpenDocumentFile(nullptr);
}

void CDocManager::OnFileOpen() {
    CString name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) {
        return;
    }
    if (CWinApp* app = AfxGetApp()) {
        app->OpenDocumentFile(name);
    }
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                   CDocTemplate* docTemplate) {
    CFileDialog dialog(openFileDialog, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags,
                       nullptr, nullptr);
    dialog.m_ofn.strTitle = FrameworkText(titleId, openFileDialog ? "打开" : "另存为");
    CString filter;
    auto append = [&](CDocTemplate* t) {
        CString name, ext;
        if (t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty() &&
            t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty()) {
            if (dialog.m_ofn.strDefExt.IsEmpty()) {
                dialog.m_ofn.strDefExt = ext.Mid(1);
            }
            filter += name;
            filter += '\0';
            filter += "*";
            filter += ext;
            filter += '\0';
        }
    };
    if (docTemplate) {
        append(docTemplate);
    } else {
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos) {
            append(GetNextDocTemplate(pos));
        }
    }
    dialog.m_ofn.strFilter = filter;
    dialog.m_ofn.nFilterIndex = 1;
    dialog.m_ofn.strFile = fileName;
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    fileName = dialog.GetPathName();
    return TRUE;
}

// ---- CFileDialog -----------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd*)
    : m_bOpenFileDialog(openFileDialog) {
    m_ofn.Flags = flags;
    m_ofn.strDefExt = defaultExt ? defaultExt : "";
    m_ofn.strFile = fileName ? fileName : "";
    if (filter) {
        // The framework's "|"-separated form, ended by "||".
        CString f(filter);
        f.Replace('|', '\0');
        m_ofn.strFilter = f;
    }
}

CString CFileDialog::GetFileName() const {
    return FileNameOf(path_);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

void AfxSetFileDialogHook(FileDialogHook hook) {
    TheFileDialogHook() = std::move(hook);
}

int CFileDialog::DoModal() {
    if (TheFileDialogHook()) {
        CString path;
        int result = TheFileDialogHook()(*this, path);
        if (result == IDOK) {
            path_ = path;
        }
        return result;
    }
    AfxWinInit();
    QStringList filters;
    std::string_view bytes = m_ofn.strFilter.View();
    while (!bytes.empty()) {
        size_t nameEnd = bytes.find('\0');
        if (nameEnd == std::string_view::npos) {
            break;
        }
        std::string_view name = bytes.substr(0, nameEnd);
        bytes.remove_prefix(nameEnd + 1);
        size_t patternEnd = bytes.find('\0');
        std::string_view pattern = bytes.substr(0, patternEnd);
        bytes.remove_prefix(patternEnd == std::string_view::npos ? bytes.size() : patternEnd + 1);
        if (name.empty()) {
            break;
        }
        QString p = ToQt(CString(pattern));
        p.replace(';', ' ');
        filters << ToQt(CString(name)) + " (" + p + ")";
    }
    QFileDialog dialog(nullptr, ToQt(m_ofn.strTitle), ToQt(m_ofn.strInitialDir), filters.join(";;"));
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The program's filter names already show their patterns, as Windows shows them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (!m_ofn.strDefExt.IsEmpty()) {
        dialog.setDefaultSuffix(ToQt(m_ofn.strDefExt));
    }
    if (!m_ofn.strFile.IsEmpty()) {
        dialog.selectFile(ToQt(m_ofn.strFile));
    }
    if (m_ofn.nFilterIndex > 0 && static_cast<qsizetype>(m_ofn.nFilterIndex) <= filters.size()) {
        dialog.selectNameFilter(filters[static_cast<qsizetype>(m_ofn.nFilterIndex) - 1]);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return IDCANCEL;
    }
    path_ = FromQt(dialog.selectedFiles().first());
    return IDOK;
}
