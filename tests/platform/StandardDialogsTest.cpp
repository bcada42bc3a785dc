// The system's own dialogs speak the program's language: the file dialog's columns and the types
// it names are Chinese, as on the Chinese system the program was made for.

#include "platform/base/CodePage.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/WinApp.h"
#include "support/ModalScript.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QFileDialog>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(StandardDialogs, TheOpenDialogNamesItsColumnsAndAPicturesTypeInChinese) {
    AfxWinInit();
    const fs::path folder = fs::temp_directory_path() / ("velmora-standard-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "plan.png") << "not really a picture";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, GbkFromUtf8("图片文件 (*.png)|*.png||"));
    dialog.m_ofn.strInitialDir = folder.c_str();
    WhenModalShows([&](QWidget* modal) {
        auto* view = modal->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr) << "the dialog's detail view";
        QAbstractItemModel* model = view->model();
        QStringList heads;
        for (int c = 0; c < model->columnCount(); ++c) {
            heads << model->headerData(c, Qt::Horizontal).toString();
        }
        EXPECT_EQ(heads, QStringList({"名称", "体积", "类型", "修改日期"}));
        // The listing fills in the background.
        QModelIndex png;
        for (int i = 0; i < 200 && !png.isValid(); ++i) {
            QTest::qWait(20);
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                if (model->index(r, 0, root).data().toString() == "plan.png") {
                    png = model->index(r, 0, root);
                }
            }
        }
        ASSERT_TRUE(png.isValid());
        const QString type = model->index(png.row(), 2, png.parent()).data().toString();
        EXPECT_TRUE(type.contains("PNG") && type.contains("图像")) << type.toStdString();
        const QString size = model->index(png.row(), 1, png.parent()).data().toString();
        EXPECT_EQ(size, "20 字节");
        // The Chinese short form leads with the year: "2026/12/24 19:02", not "24 Dec 2026 19:02".
        const QString date = model->index(png.row(), 3, png.parent()).data().toString();
        EXPECT_TRUE(date.startsWith(QString::number(QDate::currentDate().year()) + "/")) << date.toStdString();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    fs::remove_all(folder);
}
