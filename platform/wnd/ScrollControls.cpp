// The scroll bar control and the up-down (spin) control: the requests each sends its parent
// (WM_HSCROLL/WM_VSCROLL with the control in lParam), the up-down's buddy edit stepped in its
// range, and CScrollBar and CSpinButtonCtrl over them. Relies on ScrollBarWidget (ScrollBars.h)
// for the bar itself and on ControlWidgets.h for the painting through the retained surface.
#include "platform/wnd/Controls.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/ControlWidgets.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/ListView.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemServices.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <cstdlib>
#include <functional>

UINT ScrollRequestOf(int sliderAction) {
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return NoScrollRequest;
    }
}

// ---- scroll bar

// The control's requests go to its parent, with the control's window in lParam.
ScrollBarWidget* NewControlScroll(DWORD style, QWidget* parent) {
    return new ScrollBarWidget((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent,
                               [](ScrollBarWidget* bar, UINT code, int pos) {
                                   CWnd* wnd = WndFromWidget(bar);
                                   CWnd* owner = wnd ? wnd->GetParent() : nullptr;
                                   if (owner) {
                                       owner->SendMessage(bar->orientation() == Qt::Vertical ? WM_VSCROLL
                                                                                             : WM_HSCROLL,
                                                          MakeCommand(code, static_cast<UINT>(pos)),
                                                          reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
                                   }
                               });
}

namespace {
// ---- up-down

class ControlUpDown : public QWidget {
public:
    ControlUpDown(DWORD style, QWidget* parent) : QWidget(parent), style_(style) {
        setFocusPolicy(Qt::NoFocus);
    }
    int lower_ = 100;
    int upper_ = 0;
    int pos_ = 0;
    int base_ = 10;
    QPointer<QWidget> buddy_;
    DWORD style_;

    QWidget* Buddy() {
        if (!buddy_ && (style_ & UDS_AUTOBUDDY) && parentWidget()) {
            QWidget* previous = nullptr;
            for (QObject* child : parentWidget()->children()) {
                if (child == this) {
                    break;
                }
                if (auto* w = qobject_cast<QWidget*>(child); w && WndFromWidget(w)) {
                    previous = w;
                }
            }
            SetBuddy(previous);
        }
        return buddy_;
    }
    void SetBuddy(QWidget* buddy) {
        if (buddy_) {
            buddy_->removeEventFilter(this);
        }
        buddy_ = buddy;
        if (buddy_ && (style_ & UDS_ARROWKEYS)) {
            buddy_->installEventFilter(this);
        }
    }
    void SetPos(int pos) {
        pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
        if ((style_ & UDS_SETBUDDYINT) && Buddy()) {
            if (CWnd* buddy = WndFromWidget(buddy_)) {
                CString text;
                text.Format(base_ == 16 ? "0x%04X" : "%d", pos_);
                buddy->SetWindowText(text);
            }
        }
    }
    // One step of the up arrow (+1) or the down arrow (-1); up goes towards the upper bound.
    void Step(int arrow) {
        // The buddy may show any number (a series' next number from a file): it is read and
        // stepped in 64 bits, and the range brings the step back into an int.
        long long from = pos_;
        if ((style_ & UDS_SETBUDDYINT) && Buddy()) {
            CString text;
            if (GetControlText(buddy_, text) && !text.IsEmpty()) {
                from = std::clamp<long long>(ParseIntegerCLocale(text, nullptr, base_ == 16 ? 16 : 10),
                                             INT32_MIN, INT32_MAX);
            }
        }
        const int direction = upper_ >= lower_ ? arrow : -arrow;
        const long long low = std::min(lower_, upper_), high = std::max(lower_, upper_);
        SetPos(static_cast<int>(std::clamp(from + direction, low, high)));
        // Without a buddy the control tells its parent, as a scroll bar does.
        if (!Buddy()) {
            CWnd* wnd = WndFromWidget(this);
            CWnd* parent = wnd ? wnd->GetParent() : nullptr;
            if (parent) {
                const UINT message = (style_ & UdsHorz) ? WM_HSCROLL : WM_VSCROLL;
                parent->SendMessage(message, MakeCommand(SB_THUMBPOSITION, static_cast<UINT>(pos_ & 0xFFFF)),
                                    reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
            }
        }
    }
    static constexpr DWORD UdsHorz = 0x40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            // A horizontal control's right arrow is its up arrow.
            if (style_ & UdsHorz) {
                Step(e->position().x() >= width() / 2.0 ? 1 : -1);
            } else {
                Step(e->position().y() < height() / 2.0 ? 1 : -1);
            }
        }
    }
    // Through the surface, so that a subclass drawing on its window DC after the default painting
    // (a flat frame) stays on the screen.
    void paintEvent(QPaintEvent*) override {
        PaintThroughSurface(
            this, QString::number(isEnabled()),
            [this](QPainter& p) {
                QStyleOptionSpinBox option;
                option.initFrom(this);
                option.rect = rect();
                option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
                option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
                option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
                option.frame = false;
                style()->drawComplexControl(QStyle::CC_SpinBox, &option, &p, this);
            },
            nullptr);
    }
};
} // namespace

QWidget* NewControlUpDown(DWORD style, QWidget* parent) {
    return new ControlUpDown(style, parent);
}

// ---- CScrollBar

QWidget* CScrollBar::CreateWidget(QWidget* parent) {
    return NewControlScroll(createStyle_, parent);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    if (!bar || !info) {
        return FALSE;
    }
    bar->SetInfo(*info);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    if (!bar || !info) {
        return FALSE;
    }
    info->fMask = mask;
    bar->GetInfo(*info);
    return TRUE;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(&info, redraw);
}

void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const {
    SCROLLINFO info;
    if (auto* bar = WidgetAs<ScrollBarWidget>(this)) {
        bar->GetInfo(info);
    }
    *minPos = info.nMin;
    *maxPos = info.nMax;
}

int CScrollBar::SetScrollPos(int pos, BOOL) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->SetPos(pos) : 0;
}

int CScrollBar::GetScrollPos() const {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->Pos() : 0;
}

int CScrollBar::GetScrollLimit() const {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->Limit() : 0;
}

// ---- CSpinButtonCtrl

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent) {
    return new ControlUpDown(createStyle_, parent);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create("msctls_updown32", nullptr, style, rect, parent, id)) {
        return FALSE;
    }
    // The automatic buddy is the window made just before, taken now so that its arrow keys step.
    GetBuddy();
    return TRUE;
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    SetRange32(lower, upper);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (auto* updown = WidgetAs<ControlUpDown>(this)) {
        updown->lower_ = lower;
        updown->upper_ = upper;
    }
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    lower = updown ? updown->lower_ : 0;
    upper = updown ? updown->upper_ : 0;
}

int CSpinButtonCtrl::SetPos(int pos) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown) {
        return 0;
    }
    int old = updown->pos_;
    updown->SetPos(pos);
    return old;
}

int CSpinButtonCtrl::GetPos() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? updown->pos_ : 0;
}

int CSpinButtonCtrl::SetBase(int base) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown || (base != 10 && base != 16)) {
        return 0;
    }
    int old = updown->base_;
    updown->base_ = base;
    return old;
}

int CSpinButtonCtrl::GetBase() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? updown->base_ : 10;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown) {
        return nullptr;
    }
    CWnd* old = WndFromWidget(updown->buddy_);
    updown->SetBuddy(buddy ? buddy->GetWidget() : nullptr);
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? WndFromWidget(updown->Buddy()) : nullptr;
}
