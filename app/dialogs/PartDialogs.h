#pragma once
// The part library: the library dialog (folders, thumbnails of a folder's parts, new and deleted
// folders, deleted and moved parts), the naming dialog of a new part or folder, and the move
// dialog. Every change is made on disk at once.

#include "app/dialogs/ZpPictBtn.h"
#include "platform/wnd/Dialogs.h"

#include <vector>

// A name that may become one path component inside the library: none holding "/", "\" or a
// control character, and neither "." nor "..". Shows the refusal and answers false otherwise.
bool CheckLibraryName(CWnd* owner, const CString& name);

// Empties the folder: files and links are deleted (a link is never followed), folders emptied and
// removed; stops with false at the first failure. A folder whose path equals `excepted` (case
// ignored) is left alone.
bool DeleteFolderTree(const CString& path, const CString& excepted = CString());

class CZpPartsNameDlg : public CDialog {
public:
    explicit CZpPartsNameDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    BYTE PartNaming = 1;
    CString NewName;
    CButton NameGroup;
    CButton NewFolderButton;
    CComboBox FolderList;
    CStatic FolderLabel;
    CString FolderName;

private:
    void OnNewFolder();
    DECLARE_MESSAGE_MAP()
};

class CZpMoveFileDlg : public CDialog {
public:
    explicit CZpMoveFileDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CString CurrentFolder;
    CComboBox FolderList;
    CString TargetFolder;
};

class CZpPartsDlg : public CDialog {
public:
    explicit CZpPartsDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

    CFont* ButtonFont = nullptr;
    CBrush* StaticBrush;
    BYTE ScrollPending = 0;
    std::vector<CString> PartPaths;
    std::vector<CString> PartNames;
    std::vector<UINT> PartWidths;
    std::vector<UINT> PartHeights;
    int FirstShown = 0;
    int PartCount = 0;
    int ChosenIndex = -1;
    CButton OkButton;
    CButton DeletePartButton;
    CZpPictBtn* ChosenButton = nullptr;
    CScrollBar ScrollBar;
    CZpPictBtn Buttons[8];
    int ExplodePart = 0;
    CListBox FolderList;
    CButton DeleteFolderButton;
    CButton MoveButton;

private:
    void ListParts(const CString& folder);
    void ApplyScrollRule();
    void FillThumbnails(bool refill);
    void RemoveChosenPart();
    void EnableChoiceButtons(BOOL enable);
    CString SelectedFolder() const;
    void OnFolderChange();
    void OnNewFolder();
    void OnDeleteFolder();
    void OnDeletePart();
    void OnMovePart();
    DECLARE_MESSAGE_MAP()
};
