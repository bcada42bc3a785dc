#include "app/dialogs/FigureDialogs.h"
#include "app/dialogs/DialogResources.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
QPushButton* Figure(QWidget* dialog, int index) {
    return DialogControl<QPushButton>(dialog, 1274u + static_cast<unsigned>(index));
}

QRgb Pixel(QWidget* widget, int x, int y) {
    return widget->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

class FigureDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        RegisterDialogResources();
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return IDOK;
        });
    }
    void TearDown() override {
        AfxSetMessageBoxHook(nullptr);
        RegisterDialogResources();
    }
    std::vector<std::string> messages;
};
} // namespace

TEST_F(FigureDialogs, SixFiguresAndAChoiceThatEnablesOK) {
    CZpDeriveFromDlg dialog;
    WhenModalShows([&](QWidget* d) {
        const char* captions[] = {"射线", "射线圆", "射线双圆", "多边形", "多边星形", "釜齿"};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Utf8FromGbk(dialog.Buttons[i].Caption), captions[i]);
            EXPECT_NE(dialog.Buttons[i].Picture, nullptr);
            EXPECT_TRUE(Figure(d, i)->isEnabled());
        }
        EXPECT_FALSE(Figure(d, 6)->isEnabled());
        EXPECT_FALSE(Figure(d, 7)->isEnabled());
        EXPECT_EQ(DialogControl<QLineEdit>(d, 1282)->text(), "8");
        auto* ok = DialogControl<QPushButton>(d, IDOK);
        EXPECT_FALSE(ok->isEnabled()) << "nothing is chosen yet";
        QTest::mouseClick(Figure(d, 4), Qt::LeftButton);
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(Figure(d, 4), Qt::LeftButton);
        EXPECT_FALSE(ok->isEnabled()) << "a second click clears the choice";
        EXPECT_EQ(dialog.ChosenIndex, -1);
        Figure(d, 2)->setFocus();
        QTest::keyClick(Figure(d, 2), Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "Enter chooses without closing";
        EXPECT_EQ(dialog.ChosenIndex, 2);
        QTest::mouseClick(Figure(d, 5), Qt::LeftButton);
        EXPECT_EQ(dialog.ChosenButton, &dialog.Buttons[5]) << "the choice moves";
        EXPECT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ChosenIndex, 5);
    EXPECT_EQ(dialog.RayCountText, "8");
}

TEST_F(FigureDialogs, AnEmptyCountKeepsTheDialogOpen) {
    CZpDeriveFromDlg dialog;
    WhenModalShows([&](QWidget* d) {
        QTest::mouseClick(Figure(d, 0), Qt::LeftButton);
        auto* count = DialogControl<QLineEdit>(d, 1282);
        count->setFocus();
        count->selectAll();
        QTest::keyClick(count, Qt::Key_Delete);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(count, "2");
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "请选择射线条数.");
    EXPECT_EQ(dialog.RayCountText, "2") << "the dialog takes any count; the view raises it to 3";
}

TEST_F(FigureDialogs, AMissingPictureDisablesItsButton) {
    AfxRegisterResource(AfxGetResourceHandle(), IDP_SAW_TEETH, "EMF", {});
    CZpDeriveFromDlg dialog;
    WhenModalShows([&](QWidget* d) {
        EXPECT_FALSE(Figure(d, 5)->isEnabled());
        EXPECT_TRUE(dialog.Buttons[5].Caption.IsEmpty());
        EXPECT_TRUE(Figure(d, 4)->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(FigureDialogs, PictureButtonPaintsItsStates) {
    CZpDeriveFromDlg dialog;
    WhenModalShows([&](QWidget* d) {
        QWidget* b = Figure(d, 1);
        const int r = b->width() - 1;
        const int bottom = b->height() - 1;
        EXPECT_EQ(Pixel(b, 1, 1), 0xFFFFFFu) << "white ground";
        EXPECT_EQ(Pixel(b, 3, bottom / 2), 0x000000u) << "outline";
        EXPECT_EQ(Pixel(b, 4, bottom - 19), 0x000000u) << "line over the caption strip";
        EXPECT_EQ(Pixel(b, 0, 0), 0xFFFFFFu) << "not chosen, no outer frame";
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(Pixel(b, 0, bottom / 2), 0x000000u) << "chosen: outer frame";
        EXPECT_EQ(Pixel(b, 5, bottom - 4), 0xD5D5D5u) << "chosen strip";
        EXPECT_EQ(Pixel(b, 1, bottom / 2), 0x000000u) << "focus outlines";
        EXPECT_EQ(Pixel(b, r - 1, bottom / 2), 0x000000u);
        QWidget* other = Figure(d, 3);
        EXPECT_EQ(Pixel(other, 1, 1), 0xFFFFFFu) << "no focus on the other";

        // Figure mode stretches the picture over (5, 5)-(r - 5, b - 21): the ray to the right
        // reaches 44 of the picture's 50 units from its centre.
        QWidget* ray = Figure(d, 0);
        const int rr = ray->width() - 1;
        const int rb = ray->height() - 1;
        const QImage rays = ray->grab().toImage();
        const int y = (5 + rb - 21) / 2;
        const int reach = 5 + (rr - 10) * 90 / 100;
        int dark = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            dark += qGray(rays.pixel(reach, y + dy)) < 128;
        }
        EXPECT_GT(dark, 0) << "the ray reaches across the stretched picture";
        EXPECT_GT(qGray(rays.pixel(rr - 6, y - 8)), 200) << "beyond it the ground is white";

        // The frame behind the pictures is painted white; the count's label keeps its colours.
        auto* frame = DialogControl<QLabel>(d, 0xFFFF);
        EXPECT_EQ(frame->grab().toImage().pixel(frame->width() / 2, frame->height() - 4) & 0xFFFFFF,
                  0xFFFFFFu);
        auto* label = DialogControl<QLabel>(d, 1283);
        EXPECT_NE(label->grab().toImage().pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST_F(FigureDialogs, TheHoverFrameComesOnEntryAndGoesOneTickAfterLeaving) {
    CZpDeriveFromDlg dialog;
    WhenModalShows([&](QWidget* d) {
        QWidget* b = Figure(d, 3);
        const int middle = b->height() / 2;
        const QRgb face = GetSysColor(COLOR_BTNFACE);
        const QRgb faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
        ASSERT_EQ(Pixel(b, 2, middle), 0xFFFFFFu);
        QCursor::setPos(b->mapToGlobal(b->rect().center()));
        MovePointerOver(b);
        EXPECT_EQ(dialog.Buttons[3].Hovering, 1u);
        EXPECT_EQ(Pixel(b, 2, middle), faceRgb) << "the frame shows on entry";
        QTest::qWait(40);
        EXPECT_EQ(Pixel(b, 2, middle), faceRgb) << "it stays while the pointer does";
        QCursor::setPos(d->mapToGlobal(QPoint(d->width() - 2, d->height() - 2)));
        EXPECT_TRUE(WaitUntil([&] { return dialog.Buttons[3].Hovering == 0; })) << "the next tick ends it";
        EXPECT_EQ(Pixel(b, 2, middle), 0xFFFFFFu) << "gone after leaving";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// "nan" once passed the origin's check (its whole part truncates to 0); no field may take a
// number that is not finite.
TEST_F(FigureDialogs, ScaleDialogRefusesWhatIsNoFiniteNumberInEveryField) {
    const unsigned fields[] = {1093, 1094, 1095, 1096};
    for (unsigned field : fields) {
        for (const char* text : {"nan", "inf", "1e999", "-inf"}) {
            SCOPED_TRACE(std::to_string(field) + " " + text);
            messages.clear();
            CZpScaleDlg dialog;
            dialog.UnitIndex = 0;
            dialog.OriginX = 3;
            dialog.OriginY = 4;
            dialog.ScaleX = dialog.ScaleY = 1;
            bool openAfterOk = false;
            bool focused = false;
            WhenModalShows([&](QWidget* d) {
                auto* edit = DialogControl<QLineEdit>(d, field);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
                QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
                openAfterOk = d->isVisible();
                focused = QApplication::focusWidget() == edit;
                QTest::keyClick(d, Qt::Key_Escape);
            });
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
            EXPECT_TRUE(openAfterOk);
            EXPECT_TRUE(focused) << "the refused field keeps the focus";
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "请输入一个数字。");
        }
    }
}

TEST_F(FigureDialogs, ScaleDialogChecksOriginAndScale) {
    struct Case {
        const char* originX;
        const char* scaleX;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"10000.9", "1", true, ""},
        {"-10000.5", "0.0001", true, ""},
        {"0", "10000", true, ""},
        {"10001", "1", false, "请输入一个介于 -10000 和 10000 之间的整数。"},
        {"0", "0", false, "请输入一个介于 0.0001 和 10000 之间的数字。"},
        {"abc", "1", false, "请输入一个数字。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.originX) + " " + c.scaleX);
        messages.clear();
        CZpScaleDlg dialog;
        dialog.UnitIndex = 2;
        dialog.ScaleX = dialog.ScaleY = 1;
        bool openAfterOk = false;
        WhenModalShows([&](QWidget* d) {
            EXPECT_EQ(Utf8FromGbk([&] {
                          CString unit;
                          dialog.UnitList.GetLBText(dialog.UnitList.GetCurSel(), unit);
                          return unit;
                      }()),
                      "cm");
            auto type = [&](unsigned id, const char* text) {
                auto* edit = DialogControl<QLineEdit>(d, id);
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            type(1093, c.originX);
            type(1095, c.scaleX);
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
            openAfterOk = d->isVisible();
            if (openAfterOk) {
                QTest::keyClick(d, Qt::Key_Escape);
            }
        });
        INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result == IDOK, c.accepted);
        EXPECT_EQ(openAfterOk, !c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_EQ(dialog.UnitIndex, 2);
        }
    }
}
