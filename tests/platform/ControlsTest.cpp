#include "platform/wnd/Controls.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/DataExchange.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
constexpr UINT ControlsDialogId = 9101;
enum : UINT {
    TextId = 1001,
    CheckId = 1002,
    ComboId = 1003,
    AngleId = 1004,
    SpinId = 1005,
    NameId = 1006,
    NotesId = 1007,
    BarId = 1008,
};

const DLGITEMTEMPLATE ControlItems[] = {
    {"EDIT", "", TextId, 7, 7, 100, 14, WS_TABSTOP},
    {"BUTTON", "Check", CheckId, 7, 24, 60, 10, DWORD{BS_AUTOCHECKBOX} | WS_TABSTOP},
    {"COMBOBOX", "", ComboId, 7, 38, 80, 60, DWORD{CBS_DROPDOWNLIST} | WS_TABSTOP},
    {"EDIT", "", AngleId, 7, 56, 30, 14, WS_TABSTOP},
    {"msctls_updown32", "", SpinId, 37, 56, 11, 14,
     DWORD{UDS_AUTOBUDDY} | DWORD{UDS_SETBUDDYINT} | DWORD{UDS_ARROWKEYS}},
    {"EDIT", "", NameId, 7, 74, 100, 14, WS_TABSTOP},
    {"EDIT", "", NotesId, 7, 92, 100, 30, DWORD{ES_MULTILINE} | DWORD{ES_WANTRETURN} | WS_TABSTOP},
    {"SCROLLBAR", "", BarId, 120, 7, 13, 100, DWORD{SBS_VERT}},
    {"BUTTON", "OK", IDOK, 7, 130, 50, 14, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 60, 130, 50, 14, WS_TABSTOP},
};
const DLGTEMPLATE ControlTemplate = {"Controls", 150, 150, ControlItems, std::size(ControlItems)};

class ControlsDialog : public CDialog {
public:
    ControlsDialog() : CDialog(ControlsDialogId) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        combo.AddString("one");
        combo.AddString("two");
        combo.SetCurSel(0);
        spin.SetRange32(360, 0);
        bar.SetScrollRange(0, 4);
        SCROLLINFO info;
        info.fMask = SIF_PAGE;
        info.nPage = 4;
        bar.SetScrollInfo(&info);
        textChanges = 0;
        selChanges = 0;
        return TRUE;
    }
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, ComboId, combo);
        DDX_Control(dx, SpinId, spin);
        DDX_Control(dx, BarId, bar);
        DDX_Text(dx, TextId, text);
        DDX_Check(dx, CheckId, check);
        DDX_Text(dx, AngleId, angle);
        DDV_MinMaxLong(dx, angle, 0, 360);
        DDX_Text(dx, NameId, name);
        DDV_MaxChars(dx, name, 18);
    }
    void OnVScroll(UINT code, UINT pos, CScrollBar* from) override {
        scrolls.push_back({code, pos, from == &bar});
    }
    void OnTextChange() { ++textChanges; }
    void OnSelChange() { ++selChanges; }

    CComboBox combo;
    CSpinButtonCtrl spin;
    CScrollBar bar;
    CString text;
    int check = 0;
    long angle = 0;
    CString name;
    int textChanges = 0;
    int selChanges = 0;
    struct Scroll {
        UINT code;
        UINT pos;
        bool fromBar;
    };
    std::vector<Scroll> scrolls;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
ON_EN_CHANGE(TextId, &ControlsDialog::OnTextChange)
ON_CBN_SELCHANGE(ComboId, &ControlsDialog::OnSelChange)
END_MESSAGE_MAP()

// A float and a double field, each exchanged without a range check of its own.
constexpr UINT RealsDialogId = 9102;
enum : UINT { FloatId = 1011, DoubleId = 1012 };
const DLGITEMTEMPLATE RealItems[] = {
    {"EDIT", "", FloatId, 7, 7, 100, 14, WS_TABSTOP},
    {"EDIT", "", DoubleId, 7, 24, 100, 14, WS_TABSTOP},
    {"BUTTON", "OK", IDOK, 7, 44, 50, 14, DWORD{BS_DEFPUSHBUTTON} | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 60, 44, 50, 14, WS_TABSTOP},
};
const DLGTEMPLATE RealsTemplate = {"Reals", 120, 64, RealItems, std::size(RealItems)};

class RealsDialog : public CDialog {
public:
    RealsDialog() : CDialog(RealsDialogId) {}
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, FloatId, single);
        DDX_Text(dx, DoubleId, twice);
    }
    float single = 1;
    double twice = 2;
};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        AfxRegisterDialogResource(AfxGetResourceHandle(), ControlsDialogId, &ControlTemplate);
        AfxRegisterDialogResource(AfxGetResourceHandle(), RealsDialogId, &RealsTemplate);
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
    }
    void TearDown() override { AfxSetMessageBoxHook(nullptr); }
    std::vector<std::string> messages;
};
} // namespace

TEST_F(Controls, TypedTextAndCheckBoxReachDataExchange) {
    ControlsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        auto* edit = DialogControl<QLineEdit>(d, TextId);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "abc");
        EXPECT_EQ(dialog.textChanges, 3) << "every typed character notifies";
        auto* check = DialogControl<QCheckBox>(d, CheckId);
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_TRUE(check->isChecked());
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Space);
        EXPECT_FALSE(check->isChecked()) << "Space toggles it back";
        QTest::keyClick(check, Qt::Key_Space);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.text, "abc");
    EXPECT_EQ(dialog.check, 1);
}

TEST_F(Controls, OnlyTheUsersActionsNotify) {
    ControlsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        dialog.combo.SetCurSel(1);
        EXPECT_EQ(dialog.selChanges, 0) << "a programmatic selection notifies nothing";
        auto* combo = DialogControl<QComboBox>(d, ComboId);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Up);
        EXPECT_EQ(dialog.selChanges, 1) << "the user's pick notifies once";
        EXPECT_EQ(dialog.combo.GetCurSel(), 0);
        dialog.GetDlgItem(TextId)->SetWindowText("set");
        EXPECT_EQ(dialog.textChanges, 1) << "SetWindowText sends EN_CHANGE";
        dialog.GetDlgItem(TextId)->SetWindowText("set");
        EXPECT_EQ(dialog.textChanges, 2) << "also when the text stays the same";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Controls, UpDownWithTheLowerBoundAboveTheUpperTurnsItsArrows) {
    ControlsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        auto* angle = DialogControl<QLineEdit>(d, AngleId);
        auto* spin = DialogControl<QWidget>(d, SpinId);
        dialog.spin.SetPos(10);
        EXPECT_EQ(angle->text(), "10") << "SetPos writes the buddy";
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, 2));
        EXPECT_EQ(angle->text(), "9") << "the up arrow lowers the number";
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
        QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(spin->width() / 2, spin->height() - 2));
        EXPECT_EQ(angle->text(), "11");
        angle->setFocus();
        angle->selectAll();
        QTest::keyClicks(angle, "359");
        QTest::keyClick(angle, Qt::Key_Down);
        QTest::keyClick(angle, Qt::Key_Down);
        EXPECT_EQ(angle->text(), "360") << "the buddy's number is read, the bound holds";
        QTest::keyClick(angle, Qt::Key_Up);
        EXPECT_EQ(angle->text(), "359");
        // A buddy set to a number at or beyond the end of the int range steps into the range.
        for (const char* shown : {"2147483647", "99999999999", "-2147483648"}) {
            dialog.GetDlgItem(AngleId)->SetWindowText(shown);
            QTest::keyClick(angle, Qt::Key_Down);
            EXPECT_EQ(angle->text(), shown[0] == '-' ? "0" : "360") << shown;
        }
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST_F(Controls, AByteLimitTakesNineChineseCharactersInEighteenBytes) {
    ControlsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        auto* name = DialogControl<QLineEdit>(d, NameId);
        name->setFocus();
        TypeText(name, Utf8("一二三四五六七八九十"));
        EXPECT_EQ(name->text(), Utf8("一二三四五六七八九"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, "abc");
        EXPECT_EQ(name->text(), Utf8("一二三四五六七八ab")) << "two bytes were left";
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Utf8FromGbk(dialog.name), "一二三四五六七八ab");
}

TEST_F(Controls, ARefusedValueShowsItsTextWithTheFocusOnTheField) {
    struct Case {
        const char* angle;
        const char* name;
        const char* message;
        UINT field;
    };
    const Case cases[] = {
        {"x", "", "请输入一个整数。", AngleId},
        {"361", "", "请输入一个介于 0 和 360 之间的整数。", AngleId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        messages.clear();
        ControlsDialog dialog;
        bool stayedOpen = false;
        WhenModalShows([&](QWidget* d) {
            auto* angle = DialogControl<QLineEdit>(d, AngleId);
            angle->setFocus();
            angle->selectAll();
            QTest::keyClicks(angle, c.angle);
            DialogControl<QLineEdit>(d, TextId)->setFocus();
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
            stayedOpen = d->isVisible();
            EXPECT_EQ(QApplication::focusWidget(), DialogControl<QWidget>(d, c.field));
            EXPECT_TRUE(angle->hasSelectedText());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }
}

// No range check can refuse NaN, so the exchange itself refuses what is no finite number.
TEST_F(Controls, ANumberFieldRefusesWhatIsNoFiniteNumber) {
    struct Case {
        const char* text;
        UINT field;
    };
    const Case cases[] = {
        {"nan", FloatId},        {"NAN", DoubleId},   {"-nan", FloatId},   {"inf", FloatId},
        {"-Infinity", DoubleId}, {"1e999", DoubleId}, {"-1e999", FloatId}, {"1e39", FloatId},
        {"nan(1)", DoubleId},    {" inf ", DoubleId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        RealsDialog dialog;
        bool stayedOpen = false;
        WhenModalShows([&](QWidget* d) {
            auto* field = DialogControl<QLineEdit>(d, c.field);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, c.text);
            DialogControl<QPushButton>(d, IDOK)->setFocus();
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
            stayedOpen = d->isVisible();
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_TRUE(field->hasSelectedText());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "请输入一个数字。");
    }
    // Large finite numbers still pass.
    messages.clear();
    RealsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        for (auto [id, text] : {std::pair{FloatId, "-3.4e38"}, std::pair{DoubleId, "1e300"}}) {
            auto* field = DialogControl<QLineEdit>(d, id);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dialog.single, -3.4e38f);
    EXPECT_DOUBLE_EQ(dialog.twice, 1e300);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Controls, EnterMakesALineInAMultiLineEditAndRunsOKElsewhere) {
    ControlsDialog dialog;
    CString notes;
    WhenModalShows([&](QWidget* d) {
        auto* edit = DialogControl<QPlainTextEdit>(d, NotesId);
        edit->setFocus();
        QTest::keyClicks(edit, "a");
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, "b");
        EXPECT_TRUE(d->isVisible());
        dialog.GetDlgItem(NotesId)->GetWindowText(notes);
        auto* text = DialogControl<QLineEdit>(d, TextId);
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(notes, "a\r\nb");
}

TEST_F(Controls, ScrollBarRequestsReachTheParentAndTheThumbWaitsForTheOwner) {
    ControlsDialog dialog;
    WhenModalShows([&](QWidget* d) {
        auto* bar = DialogControl<QScrollBar>(d, BarId);
        EXPECT_EQ(dialog.bar.GetScrollLimit(), 1) << "range 0 to 4 with page 4 ends at 1";
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
        ASSERT_GE(dialog.scrolls.size(), 2u);
        EXPECT_EQ(dialog.scrolls.front().code, UINT(SB_LINEDOWN));
        EXPECT_TRUE(dialog.scrolls.front().fromBar);
        EXPECT_EQ(dialog.scrolls.back().code, UINT(SB_ENDSCROLL));
        EXPECT_EQ(dialog.bar.GetScrollPos(), 0) << "the owner did not move it";
        dialog.bar.SetScrollPos(7);
        EXPECT_EQ(dialog.bar.GetScrollPos(), 1);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}
