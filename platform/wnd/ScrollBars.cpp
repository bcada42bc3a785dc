// ScrollBarWidget, the Qt scroll bar behind both the scroll-bar control and a window's own bars:
// SCROLLINFO in and out and the requests it reports. Relies on QScrollBar.
#include "platform/wnd/ScrollBars.h"

#include "platform/wnd/QtBridge.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

ScrollBarWidget::ScrollBarWidget(Qt::Orientation orientation, QWidget* parent, Sink sink)
    : QScrollBar(orientation, parent), sink_(std::move(sink)) {
    setTracking(true);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { OnAction(action); });
}

int ScrollBarWidget::Limit() const {
    return page_ > 0 ? std::max(min_, max_ - static_cast<int>(page_) + 1) : max_;
}

void ScrollBarWidget::Apply() {
    QSignalBlocker quiet(this);
    setRange(min_, Limit());
    setPageStep(std::max(1, static_cast<int>(page_)));
    setSingleStep(1);
    pos_ = std::clamp(pos_, min_, Limit());
    setValue(pos_);
    setSliderPosition(pos_);
}

void ScrollBarWidget::SetInfo(const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        min_ = info.nMin;
        max_ = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) {
        page_ = std::min<UINT>(info.nPage, static_cast<UINT>(max_ - min_ + 1));
    }
    if (info.fMask & SIF_POS) {
        pos_ = info.nPos;
    }
    Apply();
}

void ScrollBarWidget::GetInfo(SCROLLINFO& info) const {
    info.nMin = min_;
    info.nMax = max_;
    info.nPage = page_;
    info.nPos = pos_;
    info.nTrackPos = trackPos_;
}

int ScrollBarWidget::SetPos(int pos) {
    const int old = pos_;
    pos_ = pos;
    Apply();
    return old;
}

void ScrollBarWidget::mouseReleaseEvent(QMouseEvent* e) {
    const bool dragging = isSliderDown();
    QScrollBar::mouseReleaseEvent(e);
    if (dragging) {
        sink_(this, SB_THUMBPOSITION, trackPos_);
    }
    sink_(this, SB_ENDSCROLL, 0);
}

void ScrollBarWidget::wheelEvent(QWheelEvent* e) {
    if (wheelTarget_) {
        QApplication::sendEvent(wheelTarget_, e);
        return;
    }
    QScrollBar::wheelEvent(e);
}

void ScrollBarWidget::OnAction(int action) {
    const int requested = sliderPosition();
    const UINT code = ScrollRequestOf(action);
    if (code == NoScrollRequest) {
        return;
    }
    // The thumb stays where the owner put it until the owner moves it.
    setSliderPosition(pos_);
    trackPos_ = requested;
    sink_(this, code, code == SB_THUMBTRACK ? requested : 0);
}
