#pragma once
// The dialog controls as windows: buttons, edits, combo boxes, list boxes, scroll bars and up-down
// controls over Qt widgets, with the notifications the platform sends to the parent (WM_COMMAND
// with the control's id and a notification code) and the message-map entries that route them.
//
// Only the user's actions notify, as on the platform: programmatic selections (SetCurSel,
// SetSel ...) send nothing, except that setting an edit's text always sends EN_CHANGE.

#include "platform/gdi/DC.h"
#include "platform/wnd/Wnd.h"

#include <vector>

// Messages of owner drawing and control colours.
enum : UINT {
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_CTLCOLOR = 0x0019,
};

// Notification codes.
enum : UINT {
    BN_CLICKED = 0,
    EN_CHANGE = 0x0300,
    CBN_SELCHANGE = 1,
    CBN_EDITCHANGE = 5,
    LBN_SELCHANGE = 1,
};

// Control styles.
enum : DWORD {
    WS_GROUP = 0x00020000,
    BS_CHECKBOX = 0x2,
    BS_RADIOBUTTON = 0x4,
    BS_GROUPBOX = 0x7,
    BS_OWNERDRAW = 0xB,
    BS_TYPEMASK = 0xF,
    ES_CENTER = 0x1,
    ES_RIGHT = 0x2,
    ES_MULTILINE = 0x4,
    ES_AUTOVSCROLL = 0x40,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    ES_WANTRETURN = 0x1000,
    ES_NUMBER = 0x2000,
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_OWNERDRAWFIXED = 0x10,
    CBS_AUTOHSCROLL = 0x40,
    CBS_SORT = 0x100,
    CBS_HASSTRINGS = 0x200,
    LBS_NOTIFY = 0x1,
    LBS_SORT = 0x2,
    LBS_MULTIPLESEL = 0x8,
    LBS_OWNERDRAWFIXED = 0x10,
    LBS_HASSTRINGS = 0x40,
    LBS_NOINTEGRALHEIGHT = 0x100,
    SBS_HORZ = 0x0,
    SBS_VERT = 0x1,
    UDS_SETBUDDYINT = 0x2,
    UDS_ALIGNRIGHT = 0x4,
    UDS_AUTOBUDDY = 0x10,
    UDS_ARROWKEYS = 0x20,
    SS_BLACKFRAME = 0x7,
    SS_ETCHEDHORZ = 0x10,
    SS_SUNKEN = 0x1000,
};

// Results of the list controls.
enum : int { CB_ERR = -1, CB_ERRSPACE = -2, LB_ERR = -1, LB_ERRSPACE = -2 };

// Owner drawing.
enum : UINT { ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4 };
enum : UINT {
    ODS_SELECTED = 0x1,
    ODS_DISABLED = 0x4,
    ODS_FOCUS = 0x10,
    ODS_COMBOBOXEDIT = 0x1000,
};
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem{};
    ULONG_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    ULONG_PTR itemData = 0;
};
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// The kinds of control that ask their parent for colours.
enum : UINT {
    CTLCOLOR_EDIT = 1,
    CTLCOLOR_LISTBOX = 2,
    CTLCOLOR_BTN = 3,
    CTLCOLOR_DLG = 4,
    CTLCOLOR_STATIC = 6
};

// Message-map entries of the notifications.
#define ON_CONTROL(code, id, memberFxn)                                                                      \
    {WM_COMMAND, static_cast<int>(code), static_cast<UINT>(id), static_cast<UINT>(id),                       \
     &afx_detail::Invoke<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)

class CButton : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    UINT GetButtonStyle() const;
    // Owner-drawn buttons paint here; the parent reflects WM_DRAWITEM to it.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};

class CEdit : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The limit counts bytes of the code-page-936 text, as the text is stored; 0 lifts it.
    void LimitText(int bytes = 0);
    void SetLimitText(UINT bytes) { LimitText(static_cast<int>(bytes)); }
    UINT GetLimitText() const;
    // Character positions as the platform counts them: bytes of the code-page-936 text; -1 as the
    // end means the end of the text, a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    int GetLineCount() const;
    void LineScroll(int lines, int chars = 0);
    int GetFirstVisibleLine() const;
    void SetReadOnly(BOOL readOnly = TRUE);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};

class CComboBox : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // Case-insensitive search for an entry that begins with text (FindString) or equals it
    // (FindStringExact), from the entry after start on, wrapping round; CB_ERR when none does.
    int FindString(int start, LPCTSTR text) const;
    int FindStringExact(int start, LPCTSTR text) const;
    int SelectString(int start, LPCTSTR text);
    // -1: the selection field; otherwise the height of the list's items.
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT rect) const;
    // The items the drop-down list shows at once, from the height the window was made with.
    int GetVisibleItemCount() const;

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};

class CListBox : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int FindString(int start, LPCTSTR text) const;
    int FindStringExact(int start, LPCTSTR text) const;
    int GetItemRect(int index, LPRECT rect) const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    void SetHorizontalExtent(int extent);
    int GetHorizontalExtent() const;
    int GetTopIndex() const;
    // Multiple selection.
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT items) const;

    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};

// The scroll-bar control: the user's requests reach the parent as WM_VSCROLL (or WM_HSCROLL);
// the thumb moves only when the parent sets the position, as on the platform.
class CScrollBar : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minPos, LPINT maxPos) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    int GetScrollLimit() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};

// The up-down control. With UDS_AUTOBUDDY it takes the control made before it as its buddy;
// with UDS_SETBUDDYINT it writes its position into the buddy (so EN_CHANGE follows) and reads the
// buddy's number before it steps. The up arrow steps towards the upper bound, so a lower bound
// above the upper one turns the arrows round.
class CSpinButtonCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int SetBase(int base);
    int GetBase() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The style of a control being created, for the widget it makes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        createStyle_ = static_cast<DWORD>(cs.style);
        return TRUE;
    }
    DWORD createStyle_ = 0;
};
