#pragma once
// Dialogs from C++ templates in dialog units, message boxes, and the hooks through which a test
// answers them.

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Wnd.h"

#include <functional>
#include <vector>

// One control of a dialog template: the window class ("BUTTON", "STATIC", "EDIT", "COMBOBOX",
// "LISTBOX", "SCROLLBAR", "msctls_updown32", "LINK"), its
// UTF-8 text, id, position and size in dialog units, and style.
struct DLGITEMTEMPLATE {
    const char* className;
    const char* text;
    UINT id;
    short x, y, cx, cy;
    DWORD style;
};
struct DLGTEMPLATE {
    const char* caption; // UTF-8
    short cx, cy;
    const DLGITEMTEMPLATE* items;
    size_t count;
};
void AfxRegisterDialogResource(HINSTANCE module, UINT id, const DLGTEMPLATE* dialog);

enum : DWORD { BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_AUTOCHECKBOX = 0x3, BS_AUTORADIOBUTTON = 0x9 };

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control the next check refers to; a failed check focuses it.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange as refused (UpdateData returns FALSE); the caller showed its message.
    [[noreturn]] void Fail();
    struct Failure {};

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    UINT m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

// Binds the member control to the dialog's control `id` (subclassing it once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The dialog manager's keys: Tab and Shift+Tab move the focus, Enter runs the focused push
    // button or else the default one (IDOK without one), Esc sends IDCANCEL.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Closing the window is Cancel.
    void OnClose() override;

    UINT m_nIDHelp = 0;

protected:
    UINT templateId_ = 0;
    CWnd* parentWnd_ = nullptr;

private:
    void BuildFromTemplate();
    std::vector<std::unique_ptr<CWnd>> ownedControls_;
    int result_ = IDCANCEL;
    bool running_ = false;
    UINT defaultId_ = IDOK;
    CFont dialogFont_;
};

// Answers modal dialogs in tests: called once the dialog and its controls exist (after
// OnInitDialog); the hook may act on the controls and returns the dialog's result.
using DialogHook = std::function<INT_PTR(CDialog& dialog)>;
void AfxSetDialogHook(DialogHook hook);

// The framework's message box: the application's title as caption; a type without an icon gets
// the warning icon for OK and OK/Cancel, the question icon for Yes/No.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));

// Answers message boxes in tests (text and caption are code page 936) and returns the button id.
using MessageBoxHook = std::function<int(const CString& text, const CString& caption, UINT type)>;
void AfxSetMessageBoxHook(MessageBoxHook hook);
