#pragma once
// Driving windows and dialogs as a person does, with real Qt input events, and without a test
// framework: the tests (through ModalScript.h and DialogDriving.h) and velmora_drive share it.
// Actions answer an empty string when they were done, else what stood in their way.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

#include "support/ScrollBarParts.h"

#include <functional>
#include <string>

namespace window_driving_detail {
// Looks for the modal window until one that `accept` takes is up: the code that opens it may run
// the event loop for a while first (a repaint, a wait cursor), so the first look can come too early.
inline void RunWhenUp(std::function<bool(QWidget*)> accept, std::function<void(QWidget* modal)> script,
                      std::function<void(const std::string&)> fail, int timeoutMs, QElapsedTimer waited) {
    // A dialog that has just closed can still stand on Qt's modal stack, hidden: only a shown one is
    // the window the code opened.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !accept(modal)) {
        if (waited.elapsed() > timeoutMs) {
            fail("no modal window came up");
            return;
        }
        QTimer::singleShot(10,
                           [accept = std::move(accept), script = std::move(script), fail = std::move(fail),
                            timeoutMs, waited] { RunWhenUp(accept, script, fail, timeoutMs, waited); });
        return;
    }
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(timeoutMs, modal, [guard, fail] {
        if (guard && guard->isVisible()) {
            fail("the modal window did not close");
            if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
                dialog->done(-1);
            }
        }
    });
    // A window manager activates a new modal dialog; the offscreen platform does not always, once an
    // earlier modal window has closed with no window active. The script's events go to the dialog's
    // widgets either way, and its own checks tell whether they arrived.
    if (!QTest::qWaitForWindowActive(modal, 500)) {
        modal->activateWindow();
        (void)QTest::qWaitForWindowActive(modal, 500);
    }
    script(modal);
}
} // namespace window_driving_detail

// Arms `script` for the next modal window that `accept` takes; call the code that opens it right
// after. `fail` hears a window that never came up or never closed.
inline void WhenModalShowsThat(std::function<bool(QWidget*)> accept,
                               std::function<void(QWidget* modal)> script,
                               std::function<void(const std::string&)> fail, int timeoutMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    QTimer::singleShot(
        0, [accept = std::move(accept), script = std::move(script), fail = std::move(fail), timeoutMs,
            waited] { window_driving_detail::RunWhenUp(accept, script, fail, timeoutMs, waited); });
}

// The dialog template (or window) id a widget stands for.
inline unsigned WindowIdOf(const QWidget* widget) {
    return widget->property("velmoraId").toUInt();
}

// Moves the pointer over the middle of `widget` through its window, as the window system reports a
// move: grabs and the widget under the pointer decide who gets it.
inline void MovePointerOver(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseMove(top->windowHandle(), widget->mapTo(top, widget->rect().center()));
}

// A click at `point` of `widget`, received as the window system hands it on: by the child that
// lies under the point; the focus moves as a real click moves it.
inline void ClickAt(QWidget* widget, QPoint point) {
    QWidget* target = widget->childAt(point);
    if (!target) {
        target = widget;
    }
    const QPoint at = target->mapFrom(widget, point);
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
}

// The child widget of a dialog (or any window) standing for control `id`.
template <class W = QWidget> W* DialogControl(QWidget* dialog, unsigned id) {
    for (auto* child : dialog->findChildren<W*>()) {
        if (WindowIdOf(child) == id) {
            return child;
        }
    }
    return nullptr;
}

// Types text as key presses that carry it, character by character; unlike QTest::keyClicks it
// takes any character, Chinese included.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Lets the event loop run until `done` holds or the time-out passes; answers whether it held.
// Timers a test waits for may run late on a loaded machine.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

// Replaces the field's text by typing; an empty text empties it. Fields are line edits, the edit
// of a combo box and multi-line edits.
inline std::string TypeIntoControl(QWidget* dialog, unsigned id, const QString& text) {
    QWidget* field = DialogControl<QLineEdit>(dialog, id);
    if (!field) {
        if (auto* combo = DialogControl<QComboBox>(dialog, id)) {
            field = combo->lineEdit();
        }
    }
    if (!field) {
        field = DialogControl<QPlainTextEdit>(dialog, id);
    }
    if (!field) {
        return "no field " + std::to_string(id);
    }
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->selectAll();
    } else {
        static_cast<QPlainTextEdit*>(field)->selectAll();
    }
    QTest::keyClick(field, Qt::Key_Delete);
    TypeText(field, text);
    return {};
}

// Picks a row of a combo box with the arrow keys, as the user's choice (it notifies).
inline std::string PickComboRow(QComboBox* combo, int row) {
    if (!combo->isEnabled()) {
        return "the combo box is disabled";
    }
    if (row < 0 || row >= combo->count()) {
        return "no row " + std::to_string(row) + " of " + std::to_string(combo->count());
    }
    combo->setFocus();
    for (int presses = 0; combo->currentIndex() != row && presses <= combo->count(); ++presses) {
        QTest::keyClick(combo, combo->currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
    }
    return combo->currentIndex() == row ? std::string() : "row " + std::to_string(row) + " not reached";
}

// Clicks a row of a list box; a row out of sight is scrolled into view first, as a person scrolls.
inline std::string ClickListRow(QListWidget* list, int row) {
    if (row < 0 || row >= list->count()) {
        return "no row " + std::to_string(row) + " of " + std::to_string(list->count());
    }
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    ClickAt(list->viewport(), QPoint(r.left() + 4, r.center().y()));
    return list->currentRow() == row ? std::string() : "row " + std::to_string(row) + " not selected";
}

// Drags a scroll bar's thumb to where the bar stands at `value`, with the mouse: one press on the
// thumb, one move, one release, so that the owner hears one track position and one end position.
// With fewer pixels than positions some positions cannot be reached, as for a person.
inline std::string DragScrollThumb(QScrollBar* bar, int value) {
    if (value < bar->minimum() || value > bar->maximum()) {
        return "position " + std::to_string(value) + " outside " + std::to_string(bar->minimum()) + ".." +
               std::to_string(bar->maximum());
    }
    const QRect thumb = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = ScrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    const bool vertical = bar->orientation() == Qt::Vertical;
    const int span =
        std::max(0, vertical ? groove.height() - thumb.height() : groove.width() - thumb.width());
    const QPoint grab = thumb.center();
    // The bar keeps the pointer's offset within the thumb while it drags.
    const int offset = QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), value, span,
                                                       bar->invertedAppearance());
    const int along =
        (vertical ? groove.top() + grab.y() - thumb.top() : groove.left() + grab.x() - thumb.left()) + offset;
    const QPoint target = vertical ? QPoint(grab.x(), along) : QPoint(along, grab.y());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(target), bar->mapToGlobal(QPointF(target)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, target);
    return bar->value() == value ? std::string() : "the thumb stopped at " + std::to_string(bar->value());
}

inline std::string ClickButton(QWidget* dialog, unsigned id) {
    auto* button = DialogControl<QAbstractButton>(dialog, id);
    if (!button) {
        return "no button " + std::to_string(id);
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return {};
}
