#include "app/dialogs/PartDialogs.h"
#include "app/dialogs/DialogResources.h"
#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/WinApp.h"
#include "support/EditFixtures.h"
#include "support/ModalScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr QRgb PageColor = 0xCCE8CF;

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A part of width x height holding one line from its top-left to its bottom-right corner.
Bytes DiagonalPart(int width, int height) {
    return PartFileBytes(ValidPartHeader(width, height),
                         {LineBytes({1, 1}, {float(width - 1), float(height - 1)})});
}

QPushButton* Picture(QWidget* dialog, int index) {
    return DialogControl<QPushButton>(dialog, 1274u + static_cast<unsigned>(index));
}

void ClickLineDown(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
}

void ClickLineUp(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3));
}

std::string Gbk8(const CString& text) {
    return Utf8FromGbk(text);
}

class PartLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        RegisterDialogResources();
        savedFolder = ProgramFolder;
        root = fs::temp_directory_path() / ("velmora-parts-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "parts");
        ProgramFolder = (root.string() + "/").c_str();
        AfxSetMessageBoxHook([this](const CString& text, const CString& caption, UINT) {
            messages.push_back(Gbk8(text));
            captions.push_back(Gbk8(caption));
            return answer;
        });
    }
    void TearDown() override {
        AfxSetMessageBoxHook(nullptr);
        ProgramFolder = savedFolder;
        fs::permissions(root, fs::perms::all, fs::perm_options::add);
        fs::remove_all(root);
    }
    fs::path Folder(const std::string& name) {
        fs::create_directories(root / "parts" / name);
        return root / "parts" / name;
    }
    void Parts(const std::string& folder, int count) {
        for (int i = 0; i < count; ++i) {
            WriteBytes(Folder(folder) / ("p" + std::to_string(i) + ".par"), DiagonalPart(200, 150));
        }
    }
    CString savedFolder;
    fs::path root;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    int answer = IDOK;
};
} // namespace

TEST_F(PartLibrary, ListsValidPartsAndScrollsByRows) {
    Parts("A", 9);
    Parts("B", 8);
    const fs::path a = Folder("A");
    WriteBytes(a / "readonly.par", DiagonalPart(20, 20));
    fs::permissions(a / "readonly.par",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Bytes bad = DiagonalPart(20, 20);
    bad[0] ^= 1;
    WriteBytes(a / "badmagic.par", bad);
    WriteBytes(a / "short.par", Bytes(10, 0));
    WriteBytes(root / "parts" / "loose.par", DiagonalPart(20, 20));

    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        auto* folders = DialogControl<QListWidget>(d, 1353);
        ASSERT_EQ(folders->count(), 2);
        EXPECT_EQ(folders->item(0)->text(), "A");
        ASSERT_EQ(dialog.PartCount, 9) << "read-only, bad-magic and short files are left out";
        for (const CString& name : dialog.PartNames) {
            EXPECT_EQ(Gbk8(name)[0], 'p');
        }
        int minPos = -1;
        int maxPos = -1;
        dialog.ScrollBar.GetScrollRange(&minPos, &maxPos);
        EXPECT_EQ(minPos, 0);
        EXPECT_EQ(maxPos, 4);
        SCROLLINFO info;
        dialog.ScrollBar.GetScrollInfo(&info);
        EXPECT_EQ(info.nPage, 4u);
        auto* bar = DialogControl<QScrollBar>(d, 1271);
        EXPECT_TRUE(bar->isEnabled());
        ClickLineDown(bar);
        ClickLineDown(bar);
        EXPECT_EQ(dialog.ScrollBar.GetScrollPos(), 1) << "four rows of five: the thumb stops at 1";
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(dialog.Buttons[i].Caption, dialog.PartNames[static_cast<size_t>(i + 2)]) << i;
            EXPECT_TRUE(Picture(d, i)->isEnabled());
        }
        EXPECT_FALSE(Picture(d, 7)->isEnabled());
        EXPECT_TRUE(dialog.Buttons[7].Caption.IsEmpty());

        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(folders->item(1)).center());
        EXPECT_EQ(dialog.PartCount, 8);
        EXPECT_FALSE(bar->isEnabled()) << "eight parts fit without scrolling";
        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(folders->item(0)).center());
        EXPECT_TRUE(bar->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(PartLibrary, AThumbnailShowsItsPartWhereTheFitPutsIt) {
    WriteBytes(Folder("A") / "small.par", DiagonalPart(40, 30));
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        QPushButton* button = Picture(d, 0);
        const QImage image = button->grab().toImage();
        const int r = button->width() - 1;
        const int b = button->height() - 1;
        const int mx = std::max(1, (r - 10 - 40) / 2);
        const int my = std::max(1, (b - 26 - 30) / 2);
        const QRect area(QPoint(5 + mx, 5 + my), QPoint(r - 5 - mx - 1, b - 21 - my - 1));
        EXPECT_EQ(area.width(), 40) << "drawn at its natural size";
        auto at = [&](QPoint p) { return image.pixel(p) & 0xFFFFFF; };
        EXPECT_EQ(at(area.topLeft()), PageColor) << "a page-colour margin";
        EXPECT_EQ(at(area.bottomRight()), PageColor);
        EXPECT_EQ(at(area.topRight() + QPoint(-2, 2)), PageColor) << "off the line";
        EXPECT_EQ(at(area.topLeft() - QPoint(1, 1)), 0xFFFFFFu) << "white ground around it";
        const QPoint middle = area.center();
        int dark = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                dark += qGray(image.pixel(middle + QPoint(dx, dy))) < 100;
            }
        }
        EXPECT_GT(dark, 0) << "the diagonal crosses the middle";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}

TEST_F(PartLibrary, ALargePartIsShrunkByOneFactorForBothSides) {
    WriteBytes(Folder("A") / "wide.par", DiagonalPart(1000, 200));
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        QPushButton* button = Picture(d, 0);
        const QImage image = button->grab().toImage();
        const int r = button->width() - 1;
        const int b = button->height() - 1;
        const unsigned aw = static_cast<unsigned>(r - 10);
        const unsigned ah = static_cast<unsigned>(b - 26);
        const float s = std::min(float(aw) / 1000.f, float(ah) / 200.f);
        const int pw = static_cast<int>(1000 * s);
        const int ph = static_cast<int>(200 * s);
        EXPECT_EQ(pw, static_cast<int>(aw)) << "the width decides";
        const int my = std::max(1, static_cast<int>((ah - static_cast<unsigned>(ph)) >> 1));
        const int mx = std::max(1, static_cast<int>((aw - static_cast<unsigned>(pw)) >> 1));
        const QPoint top(5 + mx + 2, 5 + my);
        EXPECT_EQ(image.pixel(top) & 0xFFFFFF, PageColor) << "the ground starts where the proportions put it";
        EXPECT_EQ(image.pixel(top - QPoint(0, 1)) & 0xFFFFFF, 0xFFFFFFu) << "and not above";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
}

// Bounds come from the file: a copied library may hold any four numbers there.
TEST_F(PartLibrary, ExtremeBoundsGiveWholeSidesWithoutOverflow) {
    const struct {
        const char* name;
        PartHeader header;
        UINT width;
        UINT height;
    } cases[] = {
        {"a-widest", {StoreMagic, StoreFormat, INT32_MIN, 0, INT32_MAX, 10}, 4294967295u, 10u},
        {"b-tallest", {StoreMagic, StoreFormat, 0, INT32_MIN, 10, INT32_MAX}, 10u, 4294967295u},
        {"c-reversed", {StoreMagic, StoreFormat, 100, 50, 20, 10}, 0u, 0u},
        {"d-far", {StoreMagic, StoreFormat, INT32_MAX - 5, INT32_MAX - 3, INT32_MAX, INT32_MAX}, 5u, 3u},
    };
    for (const auto& c : cases) {
        WriteBytes(Folder("A") / (std::string(c.name) + ".par"),
                   PartFileBytes(c.header, {LineBytes({1, 1}, {9, 9})}));
    }
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        ASSERT_EQ(dialog.PartCount, 4);
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(Gbk8(dialog.PartNames[i]), cases[i].name);
            EXPECT_EQ(dialog.PartWidths[i], cases[i].width) << cases[i].name;
            EXPECT_EQ(dialog.PartHeights[i], cases[i].height) << cases[i].name;
            Picture(d, static_cast<int>(i))->grab(); // the thumbnail fits these sides too
        }
        QTest::mouseClick(Picture(d, 0), Qt::LeftButton);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ChosenIndex, 0);
}

TEST_F(PartLibrary, TheChoiceFollowsThePartThroughScrolling) {
    Parts("A", 9);
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        auto* ok = DialogControl<QPushButton>(d, IDOK);
        auto* remove = DialogControl<QPushButton>(d, 1314);
        auto* move = DialogControl<QPushButton>(d, 1359);
        EXPECT_FALSE(ok->isEnabled() || remove->isEnabled() || move->isEnabled());
        QTest::mouseClick(Picture(d, 0), Qt::LeftButton);
        EXPECT_TRUE(ok->isEnabled() && remove->isEnabled() && move->isEnabled());
        QTest::mouseClick(Picture(d, 0), Qt::LeftButton);
        EXPECT_FALSE(ok->isEnabled() || remove->isEnabled() || move->isEnabled()) << "a second click clears";
        QTest::mouseClick(Picture(d, 1), Qt::LeftButton);
        auto* bar = DialogControl<QScrollBar>(d, 1271);
        ClickLineDown(bar);
        EXPECT_EQ(dialog.ChosenIndex, 1);
        for (int i = 0; i < 8; ++i) {
            EXPECT_NE(dialog.Buttons[i].ItemIndex, 1) << "scrolled out of view";
        }
        ClickLineUp(bar);
        QPushButton* second = Picture(d, 1);
        const QImage image = second->grab().toImage();
        EXPECT_EQ(image.pixel(5, second->height() - 5) & 0xFFFFFF, 0xD5D5D5u) << "still shown chosen";
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.ChosenIndex, 1);
    EXPECT_EQ(dialog.ExplodePart, 0);
}

TEST_F(PartLibrary, DeleteAsksForAndDeletesTheChosenPart) {
    Parts("A", 9);
    answer = IDYES;
    CZpPartsDlg dialog;
    std::string chosenName;
    fs::path chosenPath;
    WhenModalShows([&](QWidget* d) {
        QTest::mouseClick(Picture(d, 0), Qt::LeftButton);
        chosenName = Gbk8(dialog.PartNames[0]);
        chosenPath = Gbk8(dialog.PartPaths[0]);
        auto* bar = DialogControl<QScrollBar>(d, 1271);
        ClickLineDown(bar);
        ASSERT_NE(Gbk8(dialog.Buttons[0].Caption), chosenName) << "the first button now shows another part";
        QTest::mouseClick(DialogControl<QPushButton>(d, 1314), Qt::LeftButton);
        EXPECT_EQ(dialog.PartCount, 8);
        EXPECT_EQ(dialog.ChosenIndex, -1);
        EXPECT_EQ(dialog.Buttons[0].Caption, dialog.PartNames[0]) << "back at row one";
        EXPECT_EQ(dialog.Buttons[7].Caption, dialog.PartNames[7]);
        EXPECT_FALSE(DialogControl<QPushButton>(d, IDOK)->isEnabled());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "    删除部件图 '" + chosenName + "' ?                               ");
    EXPECT_EQ(captions[0], "操作提示");
    EXPECT_FALSE(fs::exists(chosenPath)) << "the part asked about is the part deleted";
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "parts" / "A"), fs::directory_iterator{}), 8);
}

TEST_F(PartLibrary, MoveTakesThePartToAnotherFolderOfTheLibrary) {
    Parts("A", 3);
    Folder("B");
    WriteBytes(Folder("B") / "p2.par", DiagonalPart(20, 20));
    fs::create_directories(root / "elsewhere");
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        auto chooseAndMove = [&](int index, const char* target, std::function<void(QWidget*)> more = {}) {
            for (int i = 0; i < 3; ++i) {
                if (Gbk8(dialog.Buttons[i].Caption) == "p" + std::to_string(index)) {
                    QTest::mouseClick(Picture(d, i), Qt::LeftButton);
                }
            }
            WhenModalShows([&, target, more](QWidget* m) {
                auto* combo = DialogControl<QComboBox>(m, 1000);
                EXPECT_EQ(combo->findText("A"), -1) << "the current folder is not offered";
                EXPECT_EQ(combo->currentIndex(), -1);
                combo->lineEdit()->setFocus();
                QTest::keyClicks(combo->lineEdit(), target);
                QTest::mouseClick(DialogControl<QPushButton>(m, IDOK), Qt::LeftButton);
                if (more) {
                    more(m);
                }
            });
            QTest::mouseClick(DialogControl<QPushButton>(d, 1359), Qt::LeftButton);
        };
        chooseAndMove(0, "B");
        EXPECT_EQ(dialog.PartCount, 2);
        chooseAndMove(2, "B");
        EXPECT_EQ(messages.back(), "移动文件失败.") << "a move never replaces";
        EXPECT_EQ(dialog.PartCount, 2);
        messages.clear();
        chooseAndMove(1, "../../elsewhere", [&](QWidget* m) {
            EXPECT_TRUE(m->isVisible()) << "the typed path is refused, the dialog stays open";
            QTest::keyClick(m, Qt::Key_Escape);
        });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "名称不能含有 \\ / 或控制字符,也不能是 . 或 ..");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_TRUE(fs::exists(root / "parts" / "B" / "p0.par"));
    EXPECT_FALSE(fs::exists(root / "parts" / "A" / "p0.par"));
    EXPECT_TRUE(fs::exists(root / "parts" / "A" / "p1.par"));
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST_F(PartLibrary, NewAndDeletedFoldersStayInsideTheLibrary) {
    Parts("A", 1);
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    WriteBytes(outside / "keep.par", DiagonalPart(20, 20));
    fs::create_directories(Folder("D") / "sub");
    WriteBytes(Folder("D") / "sub" / "x.par", DiagonalPart(20, 20));
    fs::create_directory_symlink(outside, Folder("D") / "link");
    CZpPartsDlg dialog;
    WhenModalShows([&](QWidget* d) {
        auto* folders = DialogControl<QListWidget>(d, 1353);
        WhenModalShows([&](QWidget* n) {
            EXPECT_FALSE(DialogControl<QComboBox>(n, 1000)->isVisible()) << "folder mode";
            auto* name = DialogControl<QLineEdit>(n, 1285);
            for (const char* bad : {"../x", "..", "a\\b"}) {
                name->selectAll();
                QTest::keyClicks(name, bad);
                QTest::mouseClick(DialogControl<QPushButton>(n, IDOK), Qt::LeftButton);
                EXPECT_TRUE(n->isVisible()) << bad;
            }
            name->selectAll();
            QTest::keyClicks(name, "C");
            QTest::mouseClick(DialogControl<QPushButton>(n, IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(DialogControl<QPushButton>(d, 1354), Qt::LeftButton);
        EXPECT_EQ(folders->count(), 3);
        EXPECT_EQ(folders->item(1)->text(), "C") << "sorted in";
        EXPECT_EQ(folders->currentRow(), 0) << "the selection stays";

        QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                          folders->visualItemRect(folders->item(2)).center());
        messages.clear();
        QTest::mouseClick(DialogControl<QPushButton>(d, 1356), Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "是否删除 D 及 D 下的所有文件? ");
        EXPECT_EQ(folders->count(), 2);
        EXPECT_EQ(folders->currentRow(), 0);
        EXPECT_EQ(dialog.PartCount, 1) << "the first folder's parts are shown";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.DoModal();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "名称不能含有 \\ / 或控制字符,也不能是 . 或 .."),
              0);
    EXPECT_TRUE(fs::is_directory(root / "parts" / "C"));
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists(root / "parts" / "D"));
    EXPECT_TRUE(fs::exists(outside / "keep.par")) << "a link is removed as a link";
}

TEST_F(PartLibrary, NamingAPartRefusesWhatCannotBecomeItsFile) {
    Folder("A");
    Folder("B");
    WriteBytes(Folder("A") / "taken.par", DiagonalPart(20, 20));
    WriteBytes(root / "parts" / "file", Bytes{1});
    struct Case {
        BYTE partNaming;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {1, "", "文件名称不能为空"},
        {1, "taken", "该文件名已存在,请重新输入."},
        {1, "../../velmora", "名称不能含有 \\ / 或控制字符,也不能是 . 或 .."},
        {0, "A", "该文件夹名已存在,请重新输入."},
        {0, "file", "该文件夹名已存在,请重新输入."},
        {0, ".", "名称不能含有 \\ / 或控制字符,也不能是 . 或 .."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        CZpPartsNameDlg dialog;
        dialog.PartNaming = c.partNaming;
        WhenModalShows([&](QWidget* d) {
            if (c.partNaming) {
                EXPECT_EQ(DialogControl<QComboBox>(d, 1000)->currentText(), "A");
            }
            auto* name = DialogControl<QLineEdit>(d, 1285);
            QTest::keyClicks(name, c.name);
            QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
            EXPECT_TRUE(d->isVisible());
            if (std::string(c.message).find("已存在") != std::string::npos) {
                EXPECT_TRUE(name->text().isEmpty()) << "an existing name is cleared";
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], c.message);
    }

    CZpPartsNameDlg accepted;
    WhenModalShows([&](QWidget* d) {
        auto* name = DialogControl<QLineEdit>(d, 1285);
        TypeText(name, QString::fromUtf8("一二三四五六七八九十"));
        EXPECT_EQ(name->text(), QString::fromUtf8("一二三四五六七八九")) << "18 bytes";
        QTest::keyClick(DialogControl<QComboBox>(d, 1000), Qt::Key_Down);
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(Gbk8(accepted.FolderName), "B");
    EXPECT_EQ(Gbk8(accepted.NewName), "一二三四五六七八九");
}

TEST_F(PartLibrary, AFolderMadeWhileNamingAPartBecomesItsPlace) {
    CZpPartsNameDlg dialog;
    messages.clear();
    WhenModalShows([&](QWidget* d) {
        QTest::keyClicks(DialogControl<QLineEdit>(d, 1285), "gear");
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
        EXPECT_EQ(messages.back(), "存放位置为空,请新建文件夹.");
        WhenModalShows([&](QWidget* n) {
            QTest::keyClicks(DialogControl<QLineEdit>(n, 1285), "M");
            QTest::mouseClick(DialogControl<QPushButton>(n, IDOK), Qt::LeftButton);
        });
        QTest::mouseClick(DialogControl<QPushButton>(d, 1354), Qt::LeftButton);
        EXPECT_EQ(DialogControl<QComboBox>(d, 1000)->currentText(), "M");
        QTest::mouseClick(DialogControl<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Gbk8(dialog.FolderName), "M");
    EXPECT_TRUE(fs::is_directory(root / "parts" / "M"));
}
