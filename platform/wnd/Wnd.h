#pragma once
// Windows over Qt Widgets. Every window keeps a retained surface: a paint event lets the window
// paint into it (OnPaint) and then blits it, and client DCs draw into it at any time, so XOR
// feedback drawn between paints stays consistent with what is on the screen.
//
// Window messages reach a window through WindowProc and the virtual handlers below (OnSize,
// OnLButtonDown, ...); commands go through the message maps of CCmdTarget.

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/wnd/CmdTarget.h"

#include <functional>
#include <memory>
#include <vector>

class CDC;
class CRgn;
class CFont;
class CMenu;
class CFrameWnd;
class CScrollBar;
class QWidget;
class QImage;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

struct HWND__;
using HWND = HWND__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = void*;
struct HDROP__;
using HDROP = HDROP__*;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT pt{};
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    void* hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCTSTR lpszName = nullptr;
    LPCTSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

enum : UINT {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_DROPFILES = 0x0233,
    WM_ERASEBKGND = 0x0014,
    WM_SETCURSOR = 0x0020,
    WM_NOTIFY = 0x004E,
    WM_CONTEXTMENU = 0x007B,
    WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_USER = 0x0400,
};

// Mouse-message flags, with the values Windows gives them.
enum : UINT {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010
};

// Virtual-key codes.
enum : UINT {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F6 = 0x75,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
};

// Window styles.
enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    FWS_ADDTOTITLE = 0x00008000,
    SS_LEFT = 0x0000,
    SS_CENTER = 0x0001,
    SS_RIGHT = 0x0002,
    SS_ICON = 0x0003,
    SS_TYPEMASK = 0x001F,
    SS_NOTIFY = 0x0100,
    SS_CENTERIMAGE = 0x0200,
};

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOW = 5,
    SW_SHOWMAXIMIZED = 3,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9
};
// ScrollWindowEx flags.
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };
enum : UINT { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// WM_ACTIVATE states (the low word of wParam).
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// Hit-test codes: where the pointer is over a window (WM_SETCURSOR's low word of lParam).
enum : UINT { HTNOWHERE = 0, HTCLIENT = 1 };

// Scroll requests (WM_VSCROLL / WM_HSCROLL), the bars they come from and scroll-bar information.
enum : UINT {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};
using LPSCROLLINFO = SCROLLINFO*;

// The head of every WM_NOTIFY; the sender fills it, lParam points to it.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;
// A click on a control item (the status bar's pane in dwItemSpec).
struct NMMOUSE {
    NMHDR hdr;
    DWORD_PTR dwItemSpec = 0;
    DWORD_PTR dwItemData = 0;
    POINT pt{};
    LPARAM dwHitInfo = 0;
};
using LPNMMOUSE = NMMOUSE*;
constexpr UINT NM_CLICK = static_cast<UINT>(-2);

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;

    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Called after the window is gone; frames and views delete themselves here.
    virtual void PostNcDestroy();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hwnd);
    operator HWND() const { return m_hWnd; }

    BOOL ShowWindow(int cmdShow);
    void UpdateWindow();
    void Invalidate(BOOL erase = TRUE);
    // Shows what client DCs drew into the retained surface, without asking the window to paint.
    void ShowSurface();
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // Moves the pixels of the client area (or of scrollRect, within clipRect) by (dx, dy) and
    // invalidates only the strip they uncover, as the platform does; a pending invalid area moves
    // with them. ScrollWindowEx answers the kind of the uncovered region (NULLREGION ...) and, when
    // asked, its box or the region; ERROR when the window has no surface.
    void ScrollWindow(int dx, int dy, const RECT* scrollRect = nullptr, const RECT* clipRect = nullptr);
    int ScrollWindowEx(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion,
                       LPRECT updateRect, UINT flags);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    void SetWindowText(LPCTSTR text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const { return static_cast<int>(id_); }
    CWnd* GetParent() const { return parent_; }
    CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    DWORD GetStyle() const { return style_; }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* timerProc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    // The control draws its text in the font from now on.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return font_; }
    // The window's icon (the caption's and the task switcher's); kept with the top-level window.
    HICON SetIcon(HICON icon, BOOL bigIcon);
    // Files dropped on the window arrive as WM_DROPFILES (OnDropFiles).
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL AcceptsFiles() const { return acceptsFiles_; }
    CMenu* GetMenu() const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued: delivered from the message loop (or the next AfxPumpMessages).
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The window's own message box: the application's title as caption unless one is given.
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // A client DC draws into the retained surface; release it with ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The retained surface (owned by the window): client-area size, 32-bit RGB.
    QImage* GetSurface();

    // The window's own scroll bars (SB_HORZ at the bottom edge, SB_VERT at the right edge). A
    // shown bar takes its thickness, GetSystemMetrics(SM_CYHSCROLL or SM_CXVSCROLL), off the
    // client area, and the window hears of the change as WM_SIZE. The user's requests arrive as
    // WM_HSCROLL and WM_VSCROLL without a bar window; the thumb moves only when the window sets
    // the position. Setting a position never redraws the client area.
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    // The position is kept within the range less the page; the old one is returned.
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    int GetScrollLimit(int bar) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's default procedure: for input it lets the Qt control act on the event the
    // message came from (a button clicks, an edit takes the key), as the platform's own window
    // procedure does for a message nobody handled.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // Routes the notification through OnCmdMsg (ON_NOTIFY entries), as commands go.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Window subclassing for controls bound by dialogs.
    virtual void PreSubclassWindow();
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDown(UINT flags, CPoint point);
    virtual void OnMButtonUp(UINT flags, CPoint point);
    virtual void OnMButtonDblClk(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnTimer(UINT_PTR id);
    // A top-level window became the active window (WA_ACTIVE) or stopped being it (WA_INACTIVE).
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnDropFiles(HDROP drop);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    // Owner drawing: by default the parent hands WM_DRAWITEM and WM_MEASUREITEM back to the
    // control (OnChildNotify), so owner-drawn controls paint themselves.
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
    // A control asks its parent for its colours before it paints: a brush (null keeps the
    // defaults) and the DC's text and background colours.
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The Qt widget standing for this window (null before Create); for the platform's own use.
    QWidget* GetWidget() const { return widget_; }
    // Where child windows' widgets go: the widget itself, or a frame's client container.
    virtual QWidget* GetClientWidget() const { return widget_; }

    HWND m_hWnd = nullptr;

protected:
    // The default procedure for the message being handled now; the base input handlers call it.
    LRESULT Default();
    // The widget a window of this class lives in; frames and controls make their own kinds.
    virtual QWidget* CreateWidget(QWidget* parent);
    // Binds a widget made elsewhere (frames, controls) to this window.
    void AttachWidget(QWidget* widget, CWnd* parent, UINT id, DWORD style);

private:
    friend class WndWidgetAccess;
    void ReleaseWidget();

    QWidget* widget_ = nullptr;
    CWnd* parent_ = nullptr;
    UINT id_ = 0;
    DWORD style_ = 0;
    CFont* font_ = nullptr;
    BOOL acceptsFiles_ = FALSE;
    CString text_;
    std::unique_ptr<QImage> surface_;
    std::vector<CDC*> clientDCs_;
    std::vector<std::pair<UINT_PTR, int>> timers_;
};

// Cursors: the standard shapes by id, shown while the pointer is over a window.
enum : UINT_PTR {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_HAND = 32649,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646
};
HCURSOR LoadStandardCursor(UINT_PTR id);
BOOL ReleaseCapture();
// The state of a key at the last input event: high bit set while down (shift and control only).
SHORT GetKeyState(int virtualKey);
// Shows the cursor until the window under the pointer is next asked for its cursor (WM_SETCURSOR,
// before every mouse message).
HCURSOR SetCursor(HCURSOR cursor);
// The cursor shown now: the last SetCursor's, or the window's own after its default WM_SETCURSOR.
HCURSOR GetCursor();
// Asks the window under the pointer for its cursor again, as a move of the pointer would: for a
// program whose cursor's reason changed while the pointer stood still (a tool chosen, a pan
// ended). The platform does it after every button message and after a popup menu closes.
void RefreshCursor();
BOOL GetCursorPos(LPPOINT point);

// The files of a drop: index 0xFFFFFFFF gives their count; otherwise the length of file `index`'s
// path, copied into `buffer` (zero-terminated, cut to `size`) when one is given.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// Icons drawn in code: the painter fills a size x size ARGB image. An icon resource is loaded by
// its id, as the framework loads a frame's icon with the frame's resource id.
using IconPainter = void (*)(uint32_t* pixels, int size);
void AfxRegisterIconResource(HINSTANCE module, UINT id, IconPainter draw);
// Null when no icon of that id is registered.
HICON AfxLoadIcon(UINT id);

// Shows rich text (a link's colour and underline) in a static control's label.
void SetRichLabel(CWnd* wnd, const CString& html);

// Common controls used by the engine and the program's bars and dialogs.
class CStatic : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // An icon static shows the icon in place of text.
    HICON SetIcon(HICON icon);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// A report-style list control. Rows and their texts live in the control itself, so that the
// engine can fill and read one that has no window (as the series editor's list before it shows).
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum : UINT { LVNI_ALL = 0, LVNI_SELECTED = 2, LVIS_SELECTED = 2, LVIS_FOCUSED = 1 };
class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    // Index of the new row, or -1 when it cannot be inserted (index past the end is appended).
    int InsertItem(int item, LPCTSTR text);
    BOOL SetItemText(int item, int subItem, LPCTSTR text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    int GetItemCount() const;
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    int GetNextItem(int item, UINT flags) const;
    int GetSelectionMark() const;
    // Report view (ListView.h): extended styles (grid lines, full-row selection, two-click
    // activation) and the column widths in pixels.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return extendedStyle_; }
    int GetColumnWidth(int column) const;
    // Owner-drawn rows, cell rectangles, hit test and scrolling of the report view (ListView.h).
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL GetItemRect(int item, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    BOOL EnsureVisible(int item, BOOL partialOK);
    BOOL RedrawItems(int first, int last);
    BOOL SetBkColor(COLORREF color);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    friend class ReportView;
    // The widget follows one changed, inserted or removed row.
    void RefreshRow(int row);
    void RefreshInserted(int row);
    void RefreshRemoved(int row);
    struct ColumnLayout {
        int format = LVCFMT_LEFT;
        int width = -1;
    };
    // The user picked `row` (-1: none); the row states follow and the parent hears of each change.
    void OnUserSelection(int row);
    std::vector<ColumnLayout> layout_;
    DWORD extendedStyle_ = 0;
    struct Row {
        std::vector<CString> texts;
        DWORD_PTR data = 0;
        UINT state = 0;
    };
    void Refresh();
    std::vector<CString> columns_;
    std::vector<Row> rows_;
};
