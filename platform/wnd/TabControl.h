#pragma once
// The tab control of the common controls: a row of tabs with text (and an image index), one of
// them selected. The control lays its tabs out and paints them in its default procedure, so a
// derived class may take erasing and painting into its own hands; with more tabs than fit, a
// horizontal up-down child (class "msctls_updown32") scrolls the row, as on the platform.
//
// Only the user's click notifies (TCN_SELCHANGING, then TCN_SELCHANGE to the parent);
// SetCurSel sends nothing.

#include "platform/wnd/Controls.h"

#include <memory>
#include <vector>

enum : DWORD { TCS_OWNERDRAWFIXED = 0x2000, UDS_HORZ = 0x40 };
enum : UINT { TCIF_TEXT = 0x1, TCIF_IMAGE = 0x2, TCIF_PARAM = 0x8 };
constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);
enum : UINT { ODT_TAB = 101 };

struct TCITEM {
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

class CTabCtrl : public CWnd {
public:
    CTabCtrl();
    ~CTabCtrl() override;

    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Index of the new tab, or -1.
    int InsertItem(int item, LPCTSTR text);
    int InsertItem(int item, LPCTSTR text, int image);
    int InsertItem(UINT mask, int item, LPCTSTR text, int image, LPARAM param);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    // Fills the fields that `item->mask` names; the text is cut to cchTextMax - 1 bytes.
    BOOL GetItem(int item, TCITEM* result) const;
    int GetCurSel() const { return current_; }
    // The previous selection, or -1; sends no notification.
    int SetCurSel(int item);
    // The tab's rectangle in client coordinates (scrolled tabs lie left of the client area).
    BOOL GetItemRect(int item, LPRECT rect) const;
    // The tab under a client point, or -1.
    int HitTest(CPoint point) const;
    // The previous minimum; -1 restores the default.
    int SetMinTabWidth(int width);
    // The row has no image list here: items keep their image index only.
    void* GetImageList() const { return nullptr; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnSize(UINT type, int cx, int cy) override;

    static constexpr UINT ArrowsId = 1;

private:
    struct Item {
        CString text;
        int image = -1;
        LPARAM param = 0;
        int width = 0;
    };
    void Relayout();
    int RowHeight() const;
    void PaintDefault(CDC& dc);
    LRESULT NotifyParent(UINT code);

    std::vector<Item> items_;
    int current_ = -1;
    int minWidth_ = -1;
    int firstVisible_ = 0;
    std::unique_ptr<CSpinButtonCtrl> arrows_;
};

// The first child window of `parent` created with the window class `className`, or null.
CWnd* FindChildWindowOfClass(const CWnd* parent, LPCTSTR className);
