// Document templates, the document manager and the file dialog: how a template makes its document,
// frame and view, how File New and File Open find the template and the file (and never open one
// file twice), and the Qt file dialog behind CFileDialog with its hook for test scripts. Relies on
// CDocument and CView (DocView.cpp) and on the frames (Frames.h) that the templates create.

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

namespace {
FileDialogHook& TheFileDialogHook() {
    static FileDialogHook hook;
    return hook;
}
} // namespace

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
