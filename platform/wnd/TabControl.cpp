// CTabCtrl: its tabs laid out and painted in its default procedure, the scrolling up-down child and
// the notifications of the user's click. Relies on WndDC and GdiObjects for its painting.
#include "platform/wnd/TabControl.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WndDC.h"

#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {
// The platform's tabs: 6 pixels of padding either side of the caption, the row 2 pixels in.
constexpr int TabPadding = 6;
constexpr int RowInset = 2;
constexpr int DefaultMinTabWidth = 12;
constexpr int ArrowsWidth = 32;

CFont* ControlFont(const CWnd* wnd) {
    CFont* font = wnd->GetFont();
    return font ? font : static_cast<CFont*>(CGdiObject::FromHandle(GetStockObject(DEFAULT_GUI_FONT)));
}
} // namespace

CWnd* FindChildWindowOfClass(const CWnd* parent, LPCTSTR className) {
    QWidget* widget = parent ? parent->GetWidget() : nullptr;
    if (!widget || !className) {
        return nullptr;
    }
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CWnd* wnd = w ? WndFromWidget(w) : nullptr;
        if (wnd && wnd->GetParent() == parent &&
            w->property("velmoraClass")
                    .toString()
                    .compare(QString::fromLatin1(className), Qt::CaseInsensitive) == 0) {
            return wnd;
        }
    }
    return nullptr;
}

CTabCtrl::CTabCtrl() = default;
CTabCtrl::~CTabCtrl() = default;

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create("SysTabControl32", nullptr, style, rect, parent, id)) {
        return FALSE;
    }
    // The framework subclasses every window it creates, so the class's set-up runs here too.
    PreSubclassWindow();
    if (QWidget* widget = GetWidget()) {
        widget->setFocusPolicy(Qt::NoFocus);
    }
    return TRUE;
}

int CTabCtrl::InsertItem(int item, LPCTSTR text) {
    return InsertItem(TCIF_TEXT, item, text, -1, 0);
}

int CTabCtrl::InsertItem(int item, LPCTSTR text, int image) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, item, text, image, 0);
}

int CTabCtrl::InsertItem(UINT mask, int item, LPCTSTR text, int image, LPARAM param) {
    if (item < 0) {
        return -1;
    }
    Item entry;
    if ((mask & TCIF_TEXT) && text) {
        entry.text = text;
    }
    entry.image = (mask & TCIF_IMAGE) ? image : -1;
    entry.param = (mask & TCIF_PARAM) ? param : 0;
    const int index = std::min(item, GetItemCount());
    items_.insert(items_.begin() + index, entry);
    if (current_ >= index) {
        ++current_;
    } else if (current_ < 0) {
        current_ = 0;
    }
    Relayout();
    return index;
}

BOOL CTabCtrl::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) {
        return FALSE;
    }
    items_.erase(items_.begin() + item);
    if (current_ == item) {
        current_ = -1;
    } else if (current_ > item) {
        --current_;
    }
    firstVisible_ = std::min(firstVisible_, std::max(GetItemCount() - 1, 0));
    Relayout();
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
    items_.clear();
    current_ = -1;
    firstVisible_ = 0;
    Relayout();
    return TRUE;
}

BOOL CTabCtrl::GetItem(int item, TCITEM* result) const {
    if (!result || item < 0 || item >= GetItemCount()) {
        return FALSE;
    }
    const Item& entry = items_[static_cast<size_t>(item)];
    if ((result->mask & TCIF_TEXT) && result->pszText && result->cchTextMax > 0) {
        const size_t n = std::min(static_cast<size_t>(entry.text.GetLength()),
                                  static_cast<size_t>(result->cchTextMax - 1));
        std::memcpy(result->pszText, entry.text.GetString(), n);
        result->pszText[n] = '\0';
    }
    if (result->mask & TCIF_IMAGE) {
        result->iImage = entry.image;
    }
    if (result->mask & TCIF_PARAM) {
        result->lParam = entry.param;
    }
    return TRUE;
}

int CTabCtrl::SetCurSel(int item) {
    const int previous = current_;
    if (item < 0 || item >= GetItemCount()) {
        return -1;
    }
    current_ = item;
    Invalidate();
    return previous;
}

int CTabCtrl::SetMinTabWidth(int width) {
    const int previous = minWidth_ < 0 ? DefaultMinTabWidth : minWidth_;
    minWidth_ = width;
    Relayout();
    return previous;
}

int CTabCtrl::RowHeight() const {
    auto* self = const_cast<CTabCtrl*>(this);
    CClientDC dc(self);
    CFont* old = dc.SelectObject(ControlFont(this));
    TEXTMETRIC metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    return metrics.tmHeight + 8;
}

void CTabCtrl::Relayout() {
    if (!GetSafeHwnd()) {
        return;
    }
    CClientDC dc(this);
    CFont* old = dc.SelectObject(ControlFont(this));
    const int minimum = minWidth_ < 0 ? DefaultMinTabWidth : minWidth_;
    int total = RowInset;
    for (Item& item : items_) {
        const int caption = item.text.IsEmpty() ? 0 : dc.GetTextExtent(item.text).cx;
        item.width = std::max(caption + 2 * TabPadding, minimum);
        total += item.width;
    }
    dc.SelectObject(old);
    CRect client;
    GetClientRect(&client);
    const bool overflow = total > client.Width() && GetItemCount() > 1;
    CWnd* arrows = FindChildWindowOfClass(this, "msctls_updown32");
    if (overflow && !arrows) {
        arrows_ = std::make_unique<CSpinButtonCtrl>();
        const RECT r{client.right - ArrowsWidth, 0, client.right, RowHeight() - 2};
        if (arrows_->Create(WS_CHILD | WS_VISIBLE | UDS_HORZ, r, this, ArrowsId)) {
            arrows = arrows_.get();
        }
    }
    if (arrows) {
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(arrows)) {
            spin->SetRange32(0, std::max(GetItemCount() - 1, 0));
            spin->SetPos(firstVisible_);
        }
        arrows->ShowWindow(overflow ? SW_SHOW : SW_HIDE);
    }
    if (!overflow) {
        firstVisible_ = 0;
    }
    Invalidate();
}

BOOL CTabCtrl::GetItemRect(int item, LPRECT rect) const {
    if (!rect || item < 0 || item >= GetItemCount()) {
        return FALSE;
    }
    int left = RowInset;
    for (int i = 0; i < firstVisible_ && i < GetItemCount(); ++i) {
        left -= items_[static_cast<size_t>(i)].width;
    }
    for (int i = 0; i < item; ++i) {
        left += items_[static_cast<size_t>(i)].width;
    }
    *rect = RECT{left, RowInset, left + items_[static_cast<size_t>(item)].width, RowInset + RowHeight()};
    return TRUE;
}

int CTabCtrl::HitTest(CPoint point) const {
    CWnd* arrows = FindChildWindowOfClass(this, "msctls_updown32");
    if (arrows && arrows->IsWindowVisible()) {
        CRect r;
        arrows->GetWindowRect(&r);
        ScreenToClient(&r);
        if (r.PtInRect(point)) {
            return -1;
        }
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (r.PtInRect(point)) {
            return i;
        }
    }
    return -1;
}

LRESULT CTabCtrl::NotifyParent(UINT code) {
    CWnd* parent = GetParent();
    if (!parent) {
        return 0;
    }
    NMHDR header;
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    header.code = code;
    return parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT CTabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CTabCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (dc) {
            CRect client;
            GetClientRect(&client);
            dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        }
        return 1;
    }
    case WM_PAINT: {
        CPaintDC dc(this);
        SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
        PaintDefault(dc);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        const int hit =
            HitTest(CPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)));
        if (hit >= 0 && hit != current_) {
            // A non-zero answer to TCN_SELCHANGING keeps the old tab.
            if (NotifyParent(TCN_SELCHANGING) == 0) {
                current_ = hit;
                Invalidate();
                UpdateWindow();
                NotifyParent(TCN_SELCHANGE);
            }
        }
        return 0;
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

void CTabCtrl::PaintDefault(CDC& dc) {
    CFont* old = dc.SelectObject(ControlFont(this));
    dc.SetBkMode(TRANSPARENT);
    const bool ownerDraw = (GetStyle() & TCS_OWNERDRAWFIXED) != 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        if (i == current_) {
            r.top -= RowInset;
        }
        if (ownerDraw && GetParent()) {
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_TAB;
            item.CtlID = static_cast<UINT>(GetDlgCtrlID());
            item.itemID = static_cast<UINT>(i);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState = i == current_ ? UINT{ODS_SELECTED} : 0u;
            item.hwndItem = GetSafeHwnd();
            item.hDC = dc.GetSafeHdc();
            item.rcItem = r;
            item.itemData = static_cast<ULONG_PTR>(items_[static_cast<size_t>(i)].param);
            GetParent()->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            continue;
        }
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        CRect text = r;
        dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        dc.DrawText(items_[static_cast<size_t>(i)].text, &text,
                    DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    dc.SelectObject(old);
}

void CTabCtrl::OnPaint() {
    Default();
}

BOOL CTabCtrl::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}

void CTabCtrl::OnLButtonDown(UINT, CPoint) {
    Default();
}

void CTabCtrl::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    if (code != SB_THUMBPOSITION) {
        return;
    }
    firstVisible_ = std::clamp(static_cast<int>(static_cast<short>(pos)), 0, std::max(GetItemCount() - 1, 0));
    Invalidate();
}

void CTabCtrl::OnSize(UINT, int cx, int) {
    if (CWnd* arrows = FindChildWindowOfClass(this, "msctls_updown32")) {
        CRect r;
        arrows->GetWindowRect(&r);
        ScreenToClient(&r);
        arrows->MoveWindow(cx - r.Width(), r.top, r.Width(), r.Height());
    }
    Relayout();
}
