#pragma once
// What the control sources (Controls.cpp, ListBoxes.cpp, ScrollControls.cpp) share: how a control
// tells its parent, takes the parent's colours and paints through its window's retained surface,
// and the Qt widgets that CreateControlWidget makes for each class name. Included only by those.

#include "platform/wnd/Wnd.h"

#include <QPainter>
#include <QString>
#include <QWidget>

#include <functional>

class ScrollBarWidget;

constexpr WPARAM MakeCommand(UINT id, UINT code) {
    return static_cast<WPARAM>((id & 0xFFFF) | (code << 16));
}

void Notify(const QWidget* widget, UINT code);
void ApplyParentColors(QWidget* widget, UINT kind);
void PaintThroughSurface(QWidget* widget, const QString& stateKey,
                         const std::function<void(QPainter&)>& paintBase,
                         const std::function<void(CDC&, CWnd*)>& ownerDraw);

QWidget* NewControlCombo(DWORD style, QWidget* parent);
QWidget* NewControlList(DWORD style, QWidget* parent);
ScrollBarWidget* NewControlScroll(DWORD style, QWidget* parent);
QWidget* NewControlUpDown(DWORD style, QWidget* parent);

template <class W> W* WidgetAs(const CWnd* wnd) {
    return wnd ? dynamic_cast<W*>(wnd->GetWidget()) : nullptr;
}
