#include "app/dialogs/PageSetupDialogs.h"
#include "DialogDriving.h"
#include "platform/wnd/WinApp.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {
class PageSetupDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        RegisterPageSetupDialogTemplates();
    }
    MessageLog log;
};

bool Checked(QWidget* d, unsigned id) {
    auto* b = DialogControl<QAbstractButton>(d, id);
    return b && b->isChecked();
}
} // namespace

TEST_F(PageSetupDialogs, NewDocumentStartsOnA4AndKeepsATypedTitleThroughAPreset) {
    CZpNewFileDlg dialog;
    dialog.Title = GbkFromUtf8("新建部位图1");
    WhenModalShows([&](QWidget* d) {
        EXPECT_EQ(DialogControl<QComboBox>(d, 1000)->currentIndex(), 1);
        EXPECT_EQ(TextOf(d, 1000), U("A4                  210 x 297 mm"));
        EXPECT_EQ(DialogControl<QComboBox>(d, 1001)->currentIndex(), 0);
        EXPECT_EQ(DialogControl<QComboBox>(d, 1001)->count(), 8);
        EXPECT_EQ(TextOf(d, 1006), U("新建部位图1"));
        EXPECT_EQ(TextOf(d, 1002), "254");
        EXPECT_EQ(TextOf(d, 1003), "254");
        EXPECT_EQ(TextOf(d, 1004), "191");
        EXPECT_EQ(TextOf(d, 1005), "191");
        EXPECT_TRUE(Checked(d, 1350));
        EXPECT_TRUE(Checked(d, 1365));
        TypeInto(d, 1006, U("压力容器"));
        PickRow(d, 1001, 1);
        EXPECT_EQ(TextOf(d, 1006), U("压力容器")) << "the typed title survives the preset";
        EXPECT_EQ(TextOf(d, 1002), "100");
        EXPECT_EQ(TextOf(d, 1004), "250");
        EXPECT_EQ(TextOf(d, 1005), "100");
        PickRow(d, 1000, 0);
        Click(d, 1351);
        Click(d, 1365);
        Click(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(Utf8FromGbk(dialog.Title), "压力容器");
    EXPECT_EQ(dialog.PaperCode, 8);
    EXPECT_EQ(dialog.Landscape, 1);
    EXPECT_EQ(dialog.Frame, 0);
    EXPECT_EQ(dialog.MarginTop, 100);
    EXPECT_EQ(dialog.MarginBottom, 100);
    EXPECT_EQ(dialog.MarginLeft, 250);
    EXPECT_EQ(dialog.MarginRight, 100);
}

TEST_F(PageSetupDialogs, PageSetupStartsOnTheGivenCodeWithoutAPreset) {
    CZpPaperSetDlg dialog;
    dialog.PaperCode = 12;
    dialog.Landscape = 1;
    dialog.Frame = 0;
    dialog.MarginTop = 100;
    WhenModalShows([&](QWidget* d) {
        EXPECT_EQ(DialogControl<QComboBox>(d, 1000)->currentIndex(), 6) << "B4";
        EXPECT_EQ(DialogControl<QComboBox>(d, 1001)->currentIndex(), -1);
        EXPECT_TRUE(Checked(d, 1351));
        EXPECT_FALSE(Checked(d, 1365));
        EXPECT_EQ(TextOf(d, 1002), "100");
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Each case types top, bottom, left and right on the paper and orientation given.
TEST_F(PageSetupDialogs, OKChecksTheMarginsAgainstThePaper) {
    struct Case {
        const char* name;
        int16_t paper;
        bool landscape;
        const char* margins[4];
        const char* message; // "" accepted without a word
        bool accepted;
    };
    const char* warning = "页边距设置过小的时候,打印机需要同时调整为无边距,否则打印可能存在物理偏移.";
    const Case cases[] = {
        {"A4 portrait at the limit", 9, false, {"1480", "1480", "1045", "1045"}, "", true},
        {"A4 portrait one over", 9, false, {"1480", "1481", "100", "100"}, "上下页边距设置过大.", false},
        {"A4 portrait sides one over",
         9,
         false,
         {"100", "100", "1045", "1046"},
         "左右页边距设置过大.",
         false},
        {"A4 landscape at the limit", 9, true, {"1045", "1045", "1480", "1480"}, "", true},
        {"A4 landscape one over", 9, true, {"1045", "1046", "100", "100"}, "上下页边距设置过大.", false},
        {"small margins warn", 9, false, {"30", "30", "30", "30"}, warning, true},
        {"a code outside the list", 77, false, {"0", "0", "0", "0"}, "上下页边距设置过大.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        CZpPaperSetDlg dialog;
        dialog.PaperCode = c.paper;
        dialog.Landscape = c.landscape ? 1 : 0;
        bool openAfterOk = false;
        WhenModalShows([&](QWidget* d) {
            for (unsigned i = 0; i < 4; ++i) {
                TypeInto(d, 1002 + i, c.margins[i]);
            }
            Click(d, IDOK);
            openAfterOk = d->isVisible();
            if (openAfterOk) {
                Click(d, IDCANCEL);
            }
        });
        INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result == IDOK, c.accepted);
        EXPECT_EQ(openAfterOk, !c.accepted);
        if (*c.message) {
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0], c.message);
        } else {
            EXPECT_TRUE(log.texts.empty());
        }
        if (c.accepted) {
            EXPECT_EQ(dialog.MarginTop, std::stoi(c.margins[0]));
            EXPECT_EQ(dialog.MarginRight, std::stoi(c.margins[3]));
        }
    }
}

TEST_F(PageSetupDialogs, AnUnlistedCodeIsRefusedUntilAPaperIsChosen) {
    CZpPaperSetDlg dialog;
    dialog.PaperCode = 77;
    WhenModalShows([&](QWidget* d) {
        EXPECT_EQ(DialogControl<QComboBox>(d, 1000)->currentIndex(), -1);
        Click(d, IDOK);
        EXPECT_TRUE(d->isVisible());
        PickRow(d, 1000, 2);
        Click(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "上下页边距设置过大.");
    EXPECT_EQ(dialog.PaperCode, 11) << "A5";
}

TEST_F(PageSetupDialogs, AMarginOutOfRangeStopsAtTheFieldsCheck) {
    CZpNewFileDlg dialog;
    WhenModalShows([&](QWidget* d) {
        TypeInto(d, 1003, "10001");
        Click(d, IDOK);
        EXPECT_TRUE(d->isVisible());
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "请输入一个介于 0 和 10000 之间的整数。");
}
// The paper and the margin preset show the selected row in their one-line field, as does the
// paper of the page setup, also after the user picks another row.
TEST_F(PageSetupDialogs, EditableCombosShowTheirSelectedText) {
    CZpNewFileDlg newFile;
    WhenModalShows([&](QWidget* d) {
        ExpectComboShowsSelection(d, 1000);
        ExpectComboShowsSelection(d, 1001);
        PickRow(d, 1000, 3);
        PickRow(d, 1001, 2);
        ExpectComboShowsSelection(d, 1000);
        ExpectComboShowsSelection(d, 1001);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(newFile.DoModal(), IDCANCEL);
    CZpPaperSetDlg pageSetup;
    pageSetup.PaperCode = 9;
    WhenModalShows([&](QWidget* d) {
        ExpectComboShowsSelection(d, 1000);
        PickRow(d, 1000, 0);
        ExpectComboShowsSelection(d, 1000);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(pageSetup.DoModal(), IDCANCEL);
}
