#pragma once
// The text entry dialogs: the text element's editor with its auto-input panel, the dimension
// label editor and the label editor of numbered points and annotation lines. All three share the
// font row (face, size, colour, angle, bold, italic, underline) and edit a FontBlock the caller
// lends them.

#include "app/dialogs/ZpBtn.h"
#include "app/shell/ComboBoxes.h"
#include "engine/store/ElementRecords.h"
#include "platform/wnd/Dialogs.h"

class CTextFontDlg : public CDialog {
public:
    CTextFontDlg(UINT templateId, CWnd* parent);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CComboBox FaceCombo;
    CComboBox SizeCombo;
    CColorComboBox1 ColorCombo;
    CSpinButtonCtrl AngleSpin;
    long TextAngle = 0;
    FontBlock* EditFont = nullptr;
    CZpBtn BoldButton;
    CZpBtn ItalicButton;
    CZpBtn UnderlineButton;

protected:
    // Writes the font row into EditFont.
    void WriteFont();
    void OnFaceChosen();
    // Notifications of the dialog's own text changes while it sets itself up are not the user's.
    bool settingUp_ = true;

private:
    // The face stays the block's own unless the user picked an entry.
    bool faceChosen_ = false;
    DECLARE_MESSAGE_MAP()
};

class CTextEditDlg : public CTextFontDlg {
public:
    explicit CTextEditDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int AutoInput = 0;
    CComboBox SuffixCombo;
    CString SuffixText;
    CComboBox PrefixCombo;
    CString PrefixText;
    CEdit HashEdit;
    LONG HashCounter = 1;
    CEdit DollarEdit;
    LONG DollarCounter = 1;
    CEdit TextBox;
    CString EditText;
    CEdit InputLine;
    CButton InputButton;
    CEdit ColumnsEdit;
    LONG ColumnsPerRow = 1;
    int CellsLeft = 1;
    int LongestInput = 4;

    // Appends the input line's entry to the text between the prefix and the suffix.
    void ComposeEntry();

private:
    void ApplyAutoInput();
    void OnAutoInputClicked();
    void OnCounterChanged(UINT id);
    void OnHashChanged() { OnCounterChanged(1003); }
    void OnDollarChanged() { OnCounterChanged(1004); }
    void OnColumnsChanged();
    void OnPrefixSelected();
    void OnPrefixEdited();
    void OnSuffixSelected();
    void OnSuffixEdited();
    // Advances a counter whose sign was replaced; one at its largest value stays there.
    void AdvanceCounter(LONG& counter, CEdit& edit, bool& toldLargest);
    int filledLength_ = 0;
    int cellWidth_ = 0;
    bool hashLargestTold_ = false;
    bool dollarLargestTold_ = false;
    DECLARE_MESSAGE_MAP()
};

// The dimension label: one line of at most 99 bytes.
class CTextEditDlg1 : public CTextFontDlg {
public:
    explicit CTextEditDlg1(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    BYTE TrimGuard = 0;
    CEdit TextBox;
    CString EditText;

protected:
    CTextEditDlg1(UINT templateId, CWnd* parent);
    void OnTextChanged();
    DECLARE_MESSAGE_MAP()
};

// The label of a numbered point or an annotation line, with its number.
class CTextEditDlg2 : public CTextEditDlg1 {
public:
    explicit CTextEditDlg2(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    CEdit NumberBox;
    UINT PointNumber = 0;

private:
    void OnNumberChanged();
    DECLARE_MESSAGE_MAP()
};
