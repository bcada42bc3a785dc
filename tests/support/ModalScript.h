#pragma once
// Drives a modal window as a person would: the script runs from inside the window's own modal loop
// once it is up, with real Qt input events. A window still open after the time-out is closed and
// the test fails, so that a fault cannot hang the run.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace modal_script_detail {
// Looks for the modal window until it is up: the code that opens it may run the event loop for a
// while first (a repaint, a wait cursor), so the first look can come too early.
inline void RunWhenUp(std::function<void(QWidget* modal)> script, int timeoutMs, QElapsedTimer waited) {
    // A dialog that has just closed can still stand on Qt's modal stack, hidden: only a shown one is
    // the window the code opened.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        if (waited.elapsed() > timeoutMs) {
            ADD_FAILURE() << "no modal window came up";
            return;
        }
        QTimer::singleShot(10, [script = std::move(script), timeoutMs, waited] {
            RunWhenUp(std::move(script), timeoutMs, waited);
        });
        return;
    }
    QPointer<QWidget> guard(modal);
    QTimer::singleShot(timeoutMs, modal, [guard] {
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "the modal window did not close";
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
} // namespace modal_script_detail

// Arms `script` for the next modal window; call the code that opens it right after.
inline void WhenModalShows(std::function<void(QWidget* modal)> script, int timeoutMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    QTimer::singleShot(0, [script = std::move(script), timeoutMs, waited] {
        modal_script_detail::RunWhenUp(std::move(script), timeoutMs, waited);
    });
}

// Moves the pointer over the middle of `widget` through its window, as the window system reports a
// move: grabs and the widget under the pointer decide who gets it.
inline void MovePointerOver(QWidget* widget) {
    QWidget* top = widget->window();
    QTest::mouseMove(top->windowHandle(), widget->mapTo(top, widget->rect().center()));
}

// The child widget of a dialog standing for control `id`.
template <class W = QWidget> W* DialogControl(QWidget* dialog, unsigned id) {
    for (auto* child : dialog->findChildren<W*>()) {
        if (child->property("velmoraId").toUInt() == id) {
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
