#pragma once
// Documents, views, document templates and the document manager.

#include "platform/base/Collections.h"
#include "platform/base/Files.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/wnd/Frames.h"

#include <vector>

class CDocTemplate;
class CView;
class CWinApp;
struct CPrintInfo;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode);
    BOOL IsLoading() const { return mode_ == load; }
    BOOL IsStoring() const { return mode_ == store; }
    CFile* GetFile() const { return file_; }
    UINT Read(void* buffer, UINT count) { return file_->Read(buffer, count); }
    void Write(const void* buffer, UINT count) { file_->Write(buffer, count); }
    void Flush() { file_->Flush(); }
    void Close() { Flush(); }

    CFile* m_pFile;

private:
    CFile* file_;
    UINT mode_;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    virtual void Serialize(CArchive& ar);
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCTSTR pathName);
    // Writes through Serialize into a temporary file beside the target, then renames it over the
    // target: a failed save never leaves a partial file nor loses the old one.
    virtual BOOL OnSaveDocument(LPCTSTR pathName);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // Save (replace TRUE) or save as; prompts for a name when the path is empty or not writable.
    virtual BOOL DoSave(LPCTSTR pathName, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    virtual void SetTitle(LPCTSTR title);
    virtual void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE);
    virtual void OnChangedViewList();
    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);
    // The framework's reports of failed file operations.
    virtual void ReportSaveLoadException(LPCTSTR pathName, const CFileException* e, BOOL saving,
                                         UINT defaultPrompt);

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetPathName() const { return m_strPathName; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    void UpdateFrameCounts();

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    CList<CView*, CView*> views_;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    // The print steps of the framework's print loop and preview (Printing.cpp).
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The print dialog (none for a preview); FALSE when it was cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);
    // The orientation the view's page prints in (TRUE landscape), which a job and print setup
    // start from while the user has chosen none; FALSE when the view has no page of its own.
    virtual BOOL GetPageOrientation(BOOL& landscape) const;
    void OnFilePrint();
    // Printing without the dialog (the command line's print).
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnPaint() override;
    void OnSetFocus(CWnd* oldWnd) override;

    CDocument* m_pDocument = nullptr;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void PrintJob(BOOL direct);
};

// A view larger than its window: the window shows its own scroll bars while the total size exceeds
// the client area (each bar that appears takes client space from the other direction too) and hides
// them when it fits. A scroll moves the pixels that stay in view and paints the uncovered strip at
// once (ScrollWindow).
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView();
    // Page and line sizes of zero take the defaults: a tenth of the total, a tenth of the page.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = SIZE{}, const SIZE& line = SIZE{});
    CPoint GetScrollPosition() const;
    // Kept within the scroll range.
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return total_; }
    // Sets the DC's viewport origin to the negative scroll position; a printing DC's to (0, 0).
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

protected:
    // Scrolls by `size` pixels within the range; FALSE when the position stayed.
    virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void UpdateBars();
    void OnScroll(int bar, UINT code);
    CSize total_;
    CSize page_;
    CSize line_;
    bool insideUpdate_ = false;
};

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible = TRUE) = 0;
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
    virtual Confidence MatchDocType(LPCTSTR pathName, CDocument*& match);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    virtual void SetDefaultTitle(CDocument* doc) = 0;
    void LoadTemplate();

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    HMENU m_hMenuShared = nullptr;
    const ACCEL* m_hAccelTable = nullptr;
    size_t m_nAccelCount = 0;
};

class CMultiDocTemplate : public CDocTemplate {
public:
    CMultiDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                      const CRuntimeClass* viewClass);
    ~CMultiDocTemplate() override;
    CDocument* OpenDocumentFile(LPCTSTR pathName, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& pos) const override;
    void SetDefaultTitle(CDocument* doc) override;

    UINT m_nUntitledCount = 0;

private:
    CList<CDocument*, CDocument*> docs_;
};

// Flags of the file dialogs.
enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_EXPLORER = 0x00080000,
    OFN_ENABLESIZING = 0x00800000,
};

enum : UINT {
    AFX_IDS_SAVEFILE = 0xF000,
    AFX_IDS_OPENFILE = 0xF001,
    AFX_IDS_UNTITLED = 0xF002,
    AFX_IDP_ASK_TO_SAVE = 0xF003,
    AFX_IDP_FAILED_TO_OPEN_DOC = 0xF004,
    AFX_IDP_FAILED_TO_SAVE_DOC = 0xF005,
    AFX_IDP_NO_TEMPLATE = 0xF006
};

class CDocManager {
public:
    CDocManager();
    virtual ~CDocManager();

    virtual void AddDocTemplate(CDocTemplate* docTemplate);
    virtual POSITION GetFirstDocTemplatePosition() const;
    virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR fileName);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    virtual int GetOpenDocumentCount();
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // The open (openFileDialog TRUE) or save-as dialog; fileName in and out.
    virtual BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                  CDocTemplate* docTemplate);

protected:
    CList<CDocTemplate*, CDocTemplate*> m_templateList;
};

// The files the framework's file dialog shows: "name\0pattern\0name\0pattern\0...\0", as the
// program builds its filter strings.
class CFileDialog : public CWnd {
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);
    virtual int DoModal();
    CString GetPathName() const { return path_; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    BOOL m_bOpenFileDialog;
    struct OPENFILENAME {
        DWORD Flags = 0;
        CString strFilter; // pairs separated by zero bytes
        DWORD nFilterIndex = 0;
        CString strDefExt;
        CString strInitialDir;
        CString strTitle;
        CString strFile;
    } m_ofn;

private:
    CString path_;
};

// Answers file dialogs in tests: gets the dialog (title, filter, initial folder and name in
// m_ofn) and returns IDOK with the chosen path in `path`, or IDCANCEL.
using FileDialogHook = std::function<int(CFileDialog& dialog, CString& path)>;
void AfxSetFileDialogHook(FileDialogHook hook);
