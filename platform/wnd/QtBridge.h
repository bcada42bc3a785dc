#pragma once
// The window part's own glue to Qt; included only by platform/wnd sources.

#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/Wnd.h"

#include <QImage>
#include <QMouseEvent>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>

// The pixels of an icon handle; empty for none.
QImage IconImage(HICON icon);

inline QString ToQt(const char* gbk) {
    return QString::fromStdString(Utf8FromGbk(std::string_view(gbk ? gbk : "")));
}
inline QString ToQt(const CString& gbk) {
    return QString::fromStdString(Utf8FromGbk(gbk.View()));
}
inline CString FromQt(const QString& text) {
    return GbkFromUtf8(text.toStdString());
}
// Menu texts keep "&" mnemonics (Qt reads them the same way) and show the key after a tab.
inline QString MenuTextToQt(const CString& gbk) {
    return ToQt(gbk);
}

struct MenuItemView {
    UINT flags;
    UINT id;
    const CString* text;
    HMENU popup;
    UINT position;
};
void ForEachMenuItem(HMENU menu, const std::function<void(const MenuItemView&)>& visit);

// Delivers a message built from a Qt event: PreTranslateMessage of the application (which walks the
// window and its parents, frames translating accelerators), then the window's WindowProc.
LRESULT DeliverMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

// The MK_ flags of Qt's buttons and modifiers, and the window message of a mouse event (0 for a
// button the platform has no message for).
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
UINT MouseMessage(const QMouseEvent* e);

// Delivers one input message made from a Qt event of a part of the window's widget (a list's
// rows) as DeliverMessage does; true when it reached the window's default procedure, so that the
// Qt control is to act on the event.
bool DeliverInputMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

// Installed on every widget bound to a window: turns its Qt events into window messages.
void InstallMessageFilter(QWidget* widget, CWnd* wnd);
// The same for the mouse input of a control's viewport (a list's items), as the control's own.
void InstallViewportMessageFilter(QWidget* viewport, CWnd* wnd);

// The current keyboard modifiers as MK_SHIFT/MK_CONTROL bits, from the last input event.
UINT CurrentKeyFlags();

constexpr LPARAM MakePointParam(int x, int y) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int PointParamX(LPARAM p) {
    return static_cast<int16_t>(static_cast<uint32_t>(p) & 0xFFFF);
}
constexpr int PointParamY(LPARAM p) {
    return static_cast<int16_t>((static_cast<uint32_t>(p) >> 16) & 0xFFFF);
}

// A plain window's widget: paints by letting the window draw into its retained surface, then
// blitting the surface.
class WndWidget : public QWidget {
public:
    WndWidget(CWnd* wnd, QWidget* parent);
    CWnd* wnd;
    // Set while the only pending update is a client DC's drawing: the next paint shows the
    // retained surface as it stands, without asking the window to paint.
    bool surfaceOnly = false;
    // Set by Invalidate until the window has painted.
    bool paintPending = true;
    // What the window's next paint must draw (client coordinates), and while WM_PAINT runs, what
    // it draws: the paint DC clips to it, so that a scroll's strip costs what the strip shows.
    QRegion invalid;
    QRegion painting;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab moves the focus only in dialogs, whose dialog manager does it.
    bool focusNextPrevChild(bool) override { return false; }
};

// A DC drawing into a window's retained surface (client and paint DCs), and its end.
CDC* MakeSurfaceDC(CWnd* wnd, QImage* surface);
void DestroySurfaceDC(CDC* dc);

// The message box behind AfxMessageBox and CWnd::MessageBox (answered by the test hook if set).
int ShowMessageBox(CWnd* owner, const CString& text, const CString& caption, UINT type);

// The controls' side of the window part (Controls.cpp): the widget of a template control by its
// class name and style, the window text of control widgets (false for other widgets), whether the
// control takes the Enter key itself (a multi-line edit that wants it), selecting an edit's text.
QWidget* CreateControlWidget(const char* className, DWORD style, QWidget* parent);
bool SetControlText(QWidget* widget, const CString& text);
bool GetControlText(const QWidget* widget, CString& text);
bool ControlTakesEnter(const QWidget* widget);
void SelectAllText(QWidget* widget);
// The scroll request (SB_LINEDOWN ...) of a Qt scroll-bar action; NoScrollRequest for none.
constexpr UINT NoScrollRequest = 0xFFFFFFFF;
UINT ScrollRequestOf(int sliderAction);
// The byte limit of a single-line edit (0 lifts it).
void LimitEditText(QWidget* widget, int bytes);
// The window a widget is bound to, or null.
CWnd* WndFromWidget(const QWidget* widget);

// The main window of a frame's widget (null for a window that is not a frame), and the side of
// it that a bar's CBRS_ALIGN_ style docks to.
class QMainWindow;
QMainWindow* MainWindowOf(const CWnd* wnd);
Qt::ToolBarArea AreaFor(DWORD style);
