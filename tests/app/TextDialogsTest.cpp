#include "app/dialogs/TextDialogs.h"
#include "app/dialogs/DialogResources.h"
#include "app/shell/ComboBoxes.h"
#include "app/shell/FontNames.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
FontBlock Font(const char* face, uint32_t size, int32_t angle) {
    FontBlock font{};
    std::strncpy(font.face, face, sizeof font.face - 1);
    font.size = size;
    font.colour = 9;
    font.angle = angle;
    return font;
}

// One key press carrying the whole text, as a paste reaches the edit in one change.
void Paste(QWidget* widget, const QString& text) {
    QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

void Retype(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class TextDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        BuildNamedColorTables();
        RegisterDialogResources();
        mainWindow.Create(nullptr, "main", WS_OVERLAPPED, RECT{0, 0, 100, 100}, nullptr, 0);
        app.m_pMainWnd = &mainWindow;
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
    }
    void TearDown() override {
        AfxSetMessageBoxHook(nullptr);
        app.m_pMainWnd = nullptr;
        mainWindow.DestroyWindow();
    }
    CWinApp app;
    CWnd mainWindow;
    std::vector<std::string> messages;
};

std::string TextOf(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return Utf8FromGbk(text);
}
} // namespace

TEST_F(TextDialogs, AutoInputAddsNumberedEntries) {
    FontBlock font = Font("", 9, 0);
    CTextEditDlg dialog;
    dialog.EditFont = &font;
    WhenModalShows([&](QWidget* d) {
        QTest::mouseClick(DialogControl<QCheckBox>(d, 1365), Qt::LeftButton);
        auto* input = DialogControl<QLineEdit>(d, 1002);
        EXPECT_EQ(QApplication::focusWidget(), input);
        EXPECT_FALSE(DialogControl<QPlainTextEdit>(d, 1088)->isEnabled());
        QTest::keyClicks(input, "12");
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "Enter in the input line adds an entry";
        EXPECT_EQ(TextOf(dialog.TextBox), "\r\n1 . 12 mm") << "the first entry starts with an empty line";
        EXPECT_EQ(DialogControl<QLineEdit>(d, 1003)->text(), "2");
        EXPECT_EQ(DialogControl<QLineEdit>(d, 1004)->text(), "1") << "no $ was replaced";
        EXPECT_TRUE(input->text().isEmpty());
        Retype(DialogControl<QLineEdit>(d, 1003), "10");
        input->setFocus();
        QTest::keyClicks(input, "12");
        QTest::mouseClick(DialogControl<QPushButton>(d, 1354), Qt::LeftButton);
        EXPECT_EQ(TextOf(dialog.TextBox), "\r\n1 . 12 mm\r\n10. 12 mm");

        auto* prefix = DialogControl<QComboBox>(d, 1000)->lineEdit();
        prefix->setFocus();
        prefix->selectAll();
        TypeText(prefix, QString::fromUtf8("第#、"));
        auto* suffix = DialogControl<QComboBox>(d, 1001)->lineEdit();
        suffix->setFocus();
        suffix->selectAll();
        QTest::keyClicks(suffix, "$m");
        input->setFocus();
        QTest::keyClicks(input, "x");
        QTest::keyClick(input, Qt::Key_Return);
        EXPECT_EQ(TextOf(dialog.TextBox), "\r\n1 . 12 mm\r\n10. 12 mm\r\n第11、 x 1 m");
        EXPECT_EQ(dialog.HashCounter, 12);
        EXPECT_EQ(dialog.DollarCounter, 2) << "each counter goes up once per entry";
        QTest::mouseClick(DialogControl<QCheckBox>(d, 1365), Qt::LeftButton);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Utf8FromGbk(dialog.EditText), "\r\n1 . 12 mm\r\n10. 12 mm\r\n第11、 x 1 m");
}

TEST_F(TextDialogs, ColumnsPadEachCellToTheLongestEntrySoFar) {
    FontBlock font = Font("", 9, 0);
    CTextEditDlg dialog;
    dialog.EditFont = &font;
    WhenModalShows([&](QWidget* d) {
        QTest::mouseClick(DialogControl<QCheckBox>(d, 1365), Qt::LeftButton);
        auto* columns = DialogControl<QLineEdit>(d, 1005);
        columns->setFocus();
        columns->selectAll();
        Paste(columns, "3");
        auto* input = DialogControl<QLineEdit>(d, 1002);
        for (const char* entry : {"a", "bb", "ccccc", "d"}) {
            input->setFocus();
            QTest::keyClicks(input, entry);
            QTest::keyClick(input, Qt::Key_Return);
        }
        EXPECT_EQ(TextOf(dialog.TextBox), "\r\n1 . a mm    2 . bb mm   3 . ccccc mm \r\n4 . d mm     ");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TextDialogs, ACounterAtItsLargestValueStaysThereAndSaysSoOnce) {
    const struct {
        unsigned box;
        const char* prefix;
    } cases[] = {{1003, "#."}, {1004, "$."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        messages.clear();
        FontBlock font = Font("", 9, 0);
        CTextEditDlg dialog;
        dialog.EditFont = &font;
        WhenModalShows([&](QWidget* d) {
            QTest::mouseClick(DialogControl<QCheckBox>(d, 1365), Qt::LeftButton);
            auto* prefix = DialogControl<QComboBox>(d, 1000)->lineEdit();
            prefix->setFocus();
            prefix->selectAll();
            QTest::keyClicks(prefix, c.prefix);
            auto* counter = DialogControl<QLineEdit>(d, c.box);
            Retype(counter, "2147483646");
            auto* input = DialogControl<QLineEdit>(d, 1002);
            auto enter = [&](const char* entry) {
                input->setFocus();
                QTest::keyClicks(input, entry);
                QTest::keyClick(input, Qt::Key_Return);
            };
            enter("a");
            EXPECT_TRUE(messages.empty());
            enter("b");
            enter("c");
            EXPECT_EQ(TextOf(dialog.TextBox), "\r\n2147483646. a mm\r\n2147483647. b mm\r\n2147483647. c mm");
            EXPECT_EQ(counter->text(), "2147483647");
            ASSERT_EQ(messages.size(), 1u) << "told once, not at every entry";
            EXPECT_EQ(messages[0], "序号已达到最大值 2147483647,以后的输入都使用这个序号.");
            // Set anew, the counter that reaches its largest value again is told of again.
            Retype(counter, "2147483647");
            enter("d");
            EXPECT_EQ(messages.size(), 2u);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
        EXPECT_EQ(c.box == 1003 ? dialog.HashCounter : dialog.DollarCounter, INT32_MAX);
    }
}

TEST_F(TextDialogs, TheColumnsBoxCorrectsWrongCounts) {
    struct Case {
        const char* typed;
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"0", "每行的列数最小为1.", "1"},
        {"-2", "每行的列数最小为1.", "1"},
        {"2x", "每行的列数是最小为1的整数.", "2"},
        {"99999999999", "每行的列数是最小为1的整数.", "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        FontBlock font = Font("", 9, 0);
        CTextEditDlg dialog;
        dialog.EditFont = &font;
        WhenModalShows([&](QWidget* d) {
            QTest::mouseClick(DialogControl<QCheckBox>(d, 1365), Qt::LeftButton);
            auto* columns = DialogControl<QLineEdit>(d, 1005);
            columns->setFocus();
            columns->selectAll();
            Paste(columns, c.typed);
            EXPECT_EQ(columns->text(), c.shown);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }
}

TEST_F(TextDialogs, TheFontRowShowsAndWritesTheBlock) {
    FontBlock font = Font("NoSuchFaceAnywhere", 30, -450);
    font.bold = 1;
    CTextEditDlg1 dialog;
    dialog.EditFont = &font;
    WhenModalShows([&](QWidget* d) {
        auto* face = DialogControl<QComboBox>(d, 1036);
        EXPECT_EQ(face->currentIndex(), -1) << "an uninstalled face selects nothing";
        auto* size = DialogControl<QComboBox>(d, 1084);
        EXPECT_EQ(size->count(), 24);
        EXPECT_EQ(size->currentText(), "30");
        EXPECT_EQ(DialogControl<QLineEdit>(d, 1086)->text(), "315");
        EXPECT_EQ(DialogControl<QComboBox>(d, 1085)->currentIndex(), 9);
        auto* italic = DialogControl<QPushButton>(d, 1090);
        QImage before = italic->grab().toImage();
        QTest::mouseClick(italic, Qt::LeftButton);
        EXPECT_NE(italic->grab().toImage(), before) << "the pressed icon shows";
        QTest::mouseClick(DialogControl<QPushButton>(d, 1089), Qt::LeftButton);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(font.face, "NoSuchFaceAnywhere") << "the face is kept, not emptied";
    EXPECT_EQ(font.size, 30u);
    EXPECT_EQ(font.angle, 3150);
    EXPECT_EQ(font.colour, 9u);
    EXPECT_EQ(font.bold, 0);
    EXPECT_EQ(font.italic, 1);
}

TEST_F(TextDialogs, AnglesAreShownInWholeDegreesWithinOneTurn) {
    const struct {
        int32_t tenths;
        const char* shown;
    } cases[] = {{-450, "315"}, {3650, "5"}, {-4500, "270"}, {900, "90"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tenths);
        FontBlock font = Font("", 9, c.tenths);
        CTextEditDlg1 dialog;
        dialog.EditFont = &font;
        WhenModalShows([&](QWidget* d) {
            EXPECT_EQ(DialogControl<QLineEdit>(d, 1086)->text(), c.shown);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
    }
}

TEST_F(TextDialogs, AFaceIsSelectedOnlyByItsWholeName) {
    // A family whose first word is no family of its own: the prefix search would take the family.
    QString family;
    QString prefix;
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families) {
        QString word = f.section(' ', 0, 0);
        if (f.contains(' ') && !families.contains(word, Qt::CaseInsensitive) && !word.startsWith('@')) {
            family = f;
            prefix = word;
            break;
        }
    }
    if (family.isEmpty()) {
        GTEST_SKIP() << "no installed family with such a name";
    }
    FontBlock font = Font(prefix.toUtf8().constData(), 3, 3650);
    CTextEditDlg2 dialog;
    dialog.EditFont = &font;
    WhenModalShows([&](QWidget* d) {
        EXPECT_EQ(DialogControl<QComboBox>(d, 1036)->currentIndex(), -1);
        EXPECT_EQ(DialogControl<QLineEdit>(d, 1086)->text(), "5");
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(QString::fromUtf8(font.face), prefix);

    FontBlock exact = Font(family.toUpper().toUtf8().constData(), 3, 0);
    CTextEditDlg2 again;
    again.EditFont = &exact;
    WhenModalShows([&](QWidget* d) {
        auto* face = DialogControl<QComboBox>(d, 1036);
        EXPECT_EQ(face->currentText(), family) << "case is ignored";
        face->setFocus();
        QTest::keyClick(face, Qt::Key_Down);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_NE(QString::fromUtf8(exact.face), family.toUpper()) << "the user's pick is written";
}

TEST_F(TextDialogs, LabelsAreCutAtTheLastWholeCharacterWithin99Bytes) {
    FontBlock font = Font("", 9, 0);
    CTextEditDlg1 dialog;
    dialog.EditFont = &font;
    WhenModalShows([&](QWidget* d) {
        auto* text = DialogControl<QLineEdit>(d, 1088);
        text->setFocus();
        QTest::keyClicks(text, QString(120, 'a'));
        EXPECT_EQ(text->text(), QString(99, 'a')) << "typing stops at 99 bytes";
        text->selectAll();
        QTest::keyClicks(text, QString(98, 'b'));
        TypeText(text, QString::fromUtf8("中"));
        EXPECT_EQ(text->text(), QString(98, 'b')) << "the character that would pass 99 bytes is not split";
        text->selectAll();
        Paste(text, QString::fromUtf8("中").repeated(100));
        EXPECT_EQ(text->text(), QString::fromUtf8("中").repeated(49)) << "a pasted 200-byte text too";
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.EditText.GetLength(), 98);
}

TEST_F(TextDialogs, TheNumberBoxHoldsAtMostSevenDigitsWithoutSign) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"00012", "12"}, {"-5", "5"}, {"123456789", "1234567"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FontBlock font = Font("", 9, 0);
        CTextEditDlg2 dialog;
        dialog.EditFont = &font;
        dialog.PointNumber = 4;
        WhenModalShows([&](QWidget* d) {
            auto* number = DialogControl<QLineEdit>(d, 1004);
            EXPECT_EQ(number->text(), "4");
            Retype(number, c.typed);
            EXPECT_EQ(number->text(), c.shown);
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.PointNumber, std::stoul(c.shown));
    }
}

TEST_F(TextDialogs, WithoutAMainWindowTheDialogCancels) {
    app.m_pMainWnd = nullptr;
    FontBlock font = Font("", 9, 0);
    CTextEditDlg dialog;
    dialog.EditFont = &font;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TextDialogs, TheFaceBoxShowsTheRecordsWindowsFaceThatAnInstalledFaceStandsFor) {
    const CString song = GbkFromUtf8("宋体");
    FontBlock font = Font(song.GetString(), 9, 0);
    auto shows = [&](CDialog& dialog) {
        WhenModalShows([&](QWidget* d) {
            auto* face = DialogControl<QComboBox>(d, 1036);
            EXPECT_EQ(face->currentText(), "宋体");
            EXPECT_EQ(face->itemText(0), "宋体") << "the Windows names lead the list";
            QTest::keyClick(d, Qt::Key_Escape);
        });
        dialog.DoModal();
    };
    CTextEditDlg text;
    text.EditFont = &font;
    shows(text);
    CTextEditDlg1 dimension;
    dimension.EditFont = &font;
    shows(dimension);
    CTextEditDlg2 label;
    label.EditFont = &font;
    shows(label);
}
