#pragma once
// The scroll bars of the window part: the scroll-bar control (CScrollBar) and the bars a window
// shows along its right and bottom edges. Included only by platform/wnd sources.

#include "platform/wnd/Wnd.h"

#include <QScrollBar>

#include <functional>

// A bar that reports the user's clicks and drags as scroll codes and moves its thumb only when its
// owner sets the position, as the platform's bars do. The range, page and position are the
// platform's: the position runs from the minimum to the maximum less the page plus one.
class ScrollBarWidget : public QScrollBar {
public:
    // Where the requests go: the code and, for the thumb codes, the position asked for.
    using Sink = std::function<void(ScrollBarWidget* bar, UINT code, int pos)>;
    ScrollBarWidget(Qt::Orientation orientation, QWidget* parent, Sink sink);

    void SetInfo(const SCROLLINFO& info);
    void GetInfo(SCROLLINFO& info) const;
    // The position kept within the range; the old one is returned.
    int SetPos(int pos);
    int Pos() const { return pos_; }
    int Limit() const;
    // Wheel turns over the bar go to `target` instead (a window's own bars leave the wheel to the
    // window, as the platform does).
    void SetWheelTarget(QWidget* target) { wheelTarget_ = target; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    Sink sink_;
    QWidget* wheelTarget_ = nullptr;
    int min_ = 0;
    int max_ = 0;
    UINT page_ = 0;
    int pos_ = 0;
    int trackPos_ = 0;
};
