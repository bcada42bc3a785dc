#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
constexpr UINT TestDialogId = 9001;
constexpr UINT NoteId = 1001;

const DLGITEMTEMPLATE TestItems[] = {
    {"STATIC", "A note", NoteId, 7, 7, 100, 8, 0},
    {"BUTTON", "OK", IDOK, 7, 20, 50, 14, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 60, 20, 50, 14, WS_TABSTOP},
};
const DLGTEMPLATE TestTemplate = {"Input", 120, 40, TestItems, std::size(TestItems)};

// A Cancel button whose left-button handler takes the press without the default procedure.
class PressTakingButton : public CWnd {
public:
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
    void OnLButtonUp(UINT, CPoint) override {}
    int presses = 0;
};

class TestDialog : public CDialog {
public:
    explicit TestDialog(bool takePresses) : CDialog(TestDialogId), takePresses_(takePresses) {}
    void DoDataExchange(CDataExchange* dx) override {
        if (takePresses_) {
            DDX_Control(dx, IDCANCEL, cancel);
        }
    }
    PressTakingButton cancel;

private:
    bool takePresses_;
};

QWidget* Focus() {
    return QApplication::focusWidget();
}

class DialogInput : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        AfxRegisterDialogResource(AfxGetResourceHandle(), TestDialogId, &TestTemplate);
    }
};
} // namespace

// The dialog is driven only by Qt mouse and key events sent to its widgets.
TEST_F(DialogInput, ButtonsAndDialogKeysEndTheDialogWithTheirCommand) {
    struct Case {
        const char* name;
        std::function<void(QWidget* dialog)> act;
        INT_PTR result;
    };
    auto button = [](QWidget* dialog, unsigned id) { return DialogControl<QPushButton>(dialog, id); };
    const Case cases[] = {
        {"click OK", [&](QWidget* d) { QTest::mouseClick(button(d, IDOK), Qt::LeftButton); }, IDOK},
        {"click Cancel", [&](QWidget* d) { QTest::mouseClick(button(d, IDCANCEL), Qt::LeftButton); },
         IDCANCEL},
        {"Enter runs the default button", [](QWidget*) { QTest::keyClick(Focus(), Qt::Key_Return); }, IDOK},
        {"Esc cancels", [](QWidget*) { QTest::keyClick(Focus(), Qt::Key_Escape); }, IDCANCEL},
        {"Space clicks the focused OK", [](QWidget*) { QTest::keyClick(Focus(), Qt::Key_Space); }, IDOK},
        {"Tab to Cancel, then Space",
         [&](QWidget* d) {
             ASSERT_EQ(Focus(), button(d, IDOK)) << "the default button starts with the focus";
             QTest::keyClick(Focus(), Qt::Key_Tab);
             ASSERT_EQ(Focus(), button(d, IDCANCEL));
             QTest::keyClick(Focus(), Qt::Key_Space);
         },
         IDCANCEL},
        {"Enter runs the focused button",
         [](QWidget*) {
             QTest::keyClick(Focus(), Qt::Key_Tab);
             QTest::keyClick(Focus(), Qt::Key_Return);
         },
         IDCANCEL},
        {"Tab wraps past the static, Shift+Tab goes back",
         [&](QWidget* d) {
             QTest::keyClick(Focus(), Qt::Key_Tab);
             QTest::keyClick(Focus(), Qt::Key_Tab);
             ASSERT_EQ(Focus(), button(d, IDOK));
             QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
             ASSERT_EQ(Focus(), button(d, IDCANCEL));
             QTest::keyClick(Focus(), Qt::Key_Return);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dialog(false);
        WhenModalShows(c.act);
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
}

TEST_F(DialogInput, InputAHandlerTakesNeverReachesTheControl) {
    TestDialog dialog(true);
    int pressesSeen = -1;
    WhenModalShows([&](QWidget* d) {
        auto* cancel = DialogControl<QPushButton>(d, IDCANCEL);
        QTest::mouseClick(cancel, Qt::LeftButton);
        pressesSeen = dialog.cancel.presses;
        EXPECT_TRUE(d->isVisible()) << "the taken press did not click the button";
        QTest::keyClick(Focus(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(pressesSeen, 1);
}

namespace {
// An edit whose character handler refuses digits and hands every other key to the control.
class LetterEdit : public CWnd {
public:
    void OnChar(UINT ch, UINT repeat, UINT flags) override {
        if (ch >= '0' && ch <= '9') {
            ++refused;
            return;
        }
        CWnd::OnChar(ch, repeat, flags);
    }
    int refused = 0;

protected:
    QWidget* CreateWidget(QWidget* parent) override { return new QLineEdit(parent); }
};
} // namespace

// Typed keys reach the edit through its messages: what the handler passes on is typed, what it
// takes is not, and keys it does not handle (Backspace) keep their editing.
TEST_F(DialogInput, AnEditTakesTheKeysItsHandlersPassOn) {
    LetterEdit edit;
    ASSERT_TRUE(edit.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 30}, nullptr, 0));
    auto* line = qobject_cast<QLineEdit*>(edit.GetWidget());
    ASSERT_NE(line, nullptr);
    line->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(line));
    line->setFocus();
    QTest::keyClicks(line, "a1b2c");
    EXPECT_EQ(line->text(), "abc");
    EXPECT_EQ(edit.refused, 2);
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(line->text(), "ab");
    edit.DestroyWindow();
}

// Qt's own dialogs speak the program's Chinese: message-box buttons and the file dialog.
TEST_F(DialogInput, SystemDialogsAndMessageBoxButtonsAreChinese) {
    QStringList buttons;
    WhenModalShows([&](QWidget* box) {
        for (auto* button : box->findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    AfxMessageBox("?", MB_YESNOCANCEL);
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QString::fromUtf8("取消"), QString::fromUtf8("否(&N)"),
                                    QString::fromUtf8("是(&Y)")}))
        << buttons.join(",").toStdString();

    QStringList labels;
    WhenModalShows([&](QWidget* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>()) {
            labels << label->text();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_TRUE(labels.join("|").contains(QString::fromUtf8("文件名"))) << labels.join("|").toStdString();
}
