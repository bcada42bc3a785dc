#pragma once
// The application object, the program-wide objects every document and view shares, the About box
// with its hyperlink and the program's document manager.

#include "platform/base/Files.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/WinApp.h"

// The program's folder, ending in "/"; the executable's folder with its case kept.
extern CString ProgramFolder;
extern CFont GuiFont;
extern BYTE GuiFontCreated;
extern CMemFile GlobalClipboard;
extern CString NewDocumentTitle;
extern int NewDocumentFromDialog;

// A wide string of the platform (an encoder's texts) in the ANSI code page.
CString AnsiFromWide(const WCHAR* wide);

// The folder of a program path: everything up to and including the last "/".
CString ProgramFolderFromPath(const CString& modulePath);

class CvelmoraApp : public CWinApp {
public:
    CvelmoraApp();
    BOOL InitInstance() override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCTSTR fileName) override;
    // Creates temp (emptied of old undo.* files), map and parts beside the program.
    BOOL PrepareFolders();
    void OnAppAbout();
    // Start-up for a command-line job: the window system, the engine and the document template
    // with a main frame that is never shown; no working folders, no settings.
    BOOL StartForCommandLine();

    // Valid from the start of InitInstance to ExitInstance.
    ULONG_PTR GdiplusToken = 0;

    DECLARE_MESSAGE_MAP()

private:
    // Start-up steps shared by the program and a command-line job.
    BOOL StartPlatform();
    BOOL CreateDocumentFrame();
};

// The file dialogs' filter entries: the template's document entry (with a default-extension
// string it also becomes the dialog's default extension and chosen entry), and one entry per
// image encoder, with an "All images" entry when asked.
void AppendTemplateFilter(CDocTemplate* docTemplate, CString& filter, CFileDialog::OPENFILENAME& ofn,
                          CString* defaultExt);
void AppendImageFilters(CString& filter, BOOL allImages);

class CDocManagerEx : public CDocManager {
public:
    // File New asks for the title and the page setup first; Cancel creates nothing.
    void OnFileNew() override;
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                          CDocTemplate* docTemplate) override;
    UINT NewDocumentCount = 0;
};

// A static text that behaves like a web link.
class CHyperLink : public CStatic {
public:
    CHyperLink();
    void PreSubclassWindow() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    // The colour the text is drawn in now.
    COLORREF CurrentColor() const;
    void OpenLink();

    int LinkVisited = 0;
    int LinkHover = 0;
    UINT LinkFlags = 0x15;
    CString LinkUrl;
    CFont LinkFont;

private:
    void ApplyLook();
    // Flag 4: the window takes the size of its text in LinkFont, aligned as its style says.
    void FitLinkToText();
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    void DoDataExchange(CDataExchange* dx) override;
    CHyperLink m_link;
};
