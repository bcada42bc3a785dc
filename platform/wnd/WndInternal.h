#pragma once
// What the window sources (Wnd.cpp, WndEvents.cpp, WndDispatch.cpp, WndScroll.cpp) share: the
// windows alive now, the one that holds the mouse capture, and the client area less the window's
// own scroll bars. Included only by those.

#include "platform/wnd/Wnd.h"

#include <QSize>
#include <QWidget>

#include <unordered_set>

class ScrollBarWidget;

std::unordered_set<CWnd*>& LiveWindows();
extern CWnd* captureWnd;

ScrollBarWidget* FindWindowBar(const QWidget* widget, int bar);
QSize ClientSizeOf(const QWidget* widget);
void LayoutWindowBars(QWidget* widget);
