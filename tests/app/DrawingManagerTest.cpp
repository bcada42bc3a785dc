#include "app/dialogs/DrawingManager.h"
#include "DialogDriving.h"
#include "app/dialogs/BoolList.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"
#include "support/DamagedStreams.h"
#include "support/StreamBuilder.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <cstring>

namespace {
constexpr unsigned ListId = 1353;

void Name(DrawingRecord& drawing, const char* utf8) {
    std::memset(drawing.name, 0, sizeof drawing.name);
    CString gbk = GbkFromUtf8(utf8);
    std::memcpy(drawing.name, gbk.GetString(), std::min<size_t>(gbk.GetLength(), sizeof drawing.name));
}

std::string NameOf(const DrawingRecord& drawing) {
    return Utf8FromGbk(StoredLabel(drawing.name));
}

// A document with the main drawing only, as a new stream has it.
DrawingSetBlock MainOnly() {
    return NewDrawingSetBlock(PaperA4, OrientationPortrait, 1, Scale96, Scale96, RECT{191, 254, 191, 254});
}

// Adds drawing `index` named `name` at the end of the display order, with two series of its own.
void AddDrawing(DrawingSetBlock& block, int index, const char* name) {
    DrawingRecord& drawing = block.drawings[index];
    Name(drawing, name);
    block.drawingOrder[block.drawingCount++] = static_cast<uint8_t>(index);
    for (int found = 0, j = 0; found < 2; ++j) {
        if (block.series[j].ownerBit == 0) {
            block.series[j].ownerBit = drawing.ownBit;
            block.series[j].seriesKind = found == 0 ? SeriesNumberedPoints : SeriesAnnotations;
            (found == 0 ? drawing.pointSeriesIndex : drawing.annotationSeriesIndex) = static_cast<uint8_t>(j);
            ++found;
            ++block.seriesCount;
        }
    }
}

class DrawingManager : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        RegisterDrawingManagerTemplates();
        RegisterCheckIcons();
        block = MainOnly();
    }
    void UseStore(StreamBuilder builder) {
        builder.Head() = block;
        store = builder.File();
    }
    // Runs the manager with `script`; the store is the block's stream without records unless
    // UseStore gave another.
    void RunManager(CZpMapsManageDlg& dialog, std::function<void(QWidget*)> script) {
        if (!store) {
            UseStore(StreamBuilder());
        }
        dialog.Block = &block;
        dialog.Store = store.get();
        RunWith(dialog, std::move(script));
    }
    DrawingSetBlock block;
    std::unique_ptr<CMemFile> store;
    MessageLog log;
};
} // namespace

TEST_F(DrawingManager, ListsEveryDrawingInDisplayOrderAndNeverOffersTheMainOne) {
    AddDrawing(block, 2, "测厚附图");
    AddDrawing(block, 1, "简图");
    block.drawings[2].pageSetupParent = 0;
    block.drawings[2].visibilityMask |= 1;
    block.drawings[1].titleBlockParent = 2;
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        QTreeWidget* tree = Report(d);
        ASSERT_EQ(tree->columnCount(), 5);
        const char* headings[] = {"", "名称", "页面设置", "标题栏", "图元数据继承"};
        // A control's client area is its whole widget on this platform.
        const int widths[] = {20, 100, 60, 60, tree->width() - 240};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(tree->headerItem()->text(c), U(headings[c]));
            EXPECT_EQ(tree->columnWidth(c), widths[c]) << c;
        }
        EXPECT_TRUE(tree->topLevelItem(0)->textAlignment(2) & Qt::AlignHCenter);
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(RowTexts(tree, 0), (std::vector<QString>{"1", U("主图"), "-", "-", "-"}));
        EXPECT_EQ(RowTexts(tree, 1), (std::vector<QString>{"2", U("测厚附图"), U("\"主图\""), "-", U("有")}));
        EXPECT_EQ(RowTexts(tree, 2), (std::vector<QString>{"3", U("简图"), "-", U("\"测厚附图\""), "-"}));
        EXPECT_FALSE(Enabled(d, 1359));
        EXPECT_FALSE(Enabled(d, 1356));
        ClickRow(tree, 0);
        EXPECT_FALSE(Enabled(d, 1359)) << "the main drawing";
        EXPECT_FALSE(Enabled(d, 1356));
        ClickRow(tree, 2);
        EXPECT_TRUE(Enabled(d, 1359));
        EXPECT_TRUE(Enabled(d, 1356));
        QTest::keyClick(tree, Qt::Key_Up);
        EXPECT_TRUE(Enabled(d, 1359)) << "the arrow keys pick rows too";
        QTest::keyClick(tree, Qt::Key_Up);
        EXPECT_FALSE(Enabled(d, 1359));
        EXPECT_FALSE(Enabled(d, 1356));
    });
    EXPECT_EQ(dialog.BlockEdited, 0);
}

TEST_F(DrawingManager, NewDrawingTakesTheLowestFreeIndexAndSeriesSlots) {
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        WhenModalShows([&](QWidget* a) {
            auto* parent = DialogControl<QComboBox>(a, 1001);
            ASSERT_EQ(parent->count(), 2);
            EXPECT_EQ(parent->currentText(), U("主图"));
            EXPECT_EQ(DialogControl<QComboBox>(a, 1007)->currentIndex(), 1) << "A4";
            EXPECT_EQ(DialogControl<QComboBox>(a, 1008)->currentIndex(), 0);
            EXPECT_TRUE(Enabled(a, 1002)) << "a new drawing keeps the page controls";
            EXPECT_EQ(DialogControl<QComboBox>(a, 1000)->count(), 17);
            EXPECT_EQ(TextOf(a, 1000), "");
            EXPECT_EQ(DialogControl<QListWidget>(a, ListId)->count(), 1);
            TypeInto(a, 1000, U("测厚附图"));
            Click(a, IDOK);
        });
        Click(d, 1354);
        EXPECT_EQ(Report(d)->topLevelItemCount(), 2);
        EXPECT_EQ(Report(d)->topLevelItem(1)->text(1), U("测厚附图"));
    });
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(dialog.BlockEdited, 1);
    ASSERT_EQ(block.drawingCount, 2);
    EXPECT_EQ(block.drawingOrder[1], 1);
    const DrawingRecord& drawing = block.drawings[1];
    EXPECT_EQ(NameOf(drawing), "测厚附图");
    EXPECT_EQ(drawing.pageSetupParent, 0) << "the main drawing's page setup, as the box offered";
    EXPECT_EQ(drawing.titleBlockParent, NoParentDrawing);
    EXPECT_EQ(drawing.visibilityMask, 2u);
    EXPECT_EQ(drawing.mainFlag, 0);
    EXPECT_EQ(drawing.pointSeriesIndex, 2);
    EXPECT_EQ(drawing.annotationSeriesIndex, 3);
    EXPECT_EQ(block.seriesCount, 4);
    EXPECT_EQ(Utf8FromGbk(StoredLabel(block.series[2].name)), "测点");
    EXPECT_EQ(block.series[2].ownerBit, 2u);
    EXPECT_EQ(block.series[2].seriesKind, uint32_t{SeriesNumberedPoints});
    EXPECT_EQ(Utf8FromGbk(StoredLabel(block.series[3].name)), "注释");
    EXPECT_EQ(block.series[3].ownerBit, 2u);
    EXPECT_EQ(block.series[3].seriesKind, uint32_t{SeriesAnnotations});
}

TEST_F(DrawingManager, PropertiesOfferOnlyParentsThatDoNotInheritAndLoadTheirPageSetup) {
    block.drawings[0].paper = 8;
    block.drawings[0].orientation = OrientationLandscape;
    block.drawings[0].marginTop = 100;
    AddDrawing(block, 1, "宏观附图");
    AddDrawing(block, 2, "渗透附图");
    AddDrawing(block, 3, "磁粉附图");
    block.drawings[2].pageSetupParent = 1;
    block.drawings[3].visibilityMask |= block.drawings[1].ownBit;
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        // The drawing 渗透附图 inherits from 宏观附图: the latter is a parent and cannot take one.
        ClickRow(Report(d), 1);
        WhenModalShows([&](QWidget* a) {
            auto* parent = DialogControl<QComboBox>(a, 1001);
            ASSERT_EQ(parent->count(), 3) << "无, 主图, 磁粉附图; 渗透附图 inherits";
            EXPECT_EQ(parent->itemText(2), U("磁粉附图"));
            EXPECT_EQ(parent->currentIndex(), 0);
            parent->setFocus();
            QTest::keyClick(parent, Qt::Key_Down);
            ASSERT_EQ(log.texts.size(), 1u);
            EXPECT_EQ(log.texts[0],
                      "该图作为父图有子图继承其页面设置,请先解除继承关系,然后重试改变页面设置.");
            EXPECT_EQ(parent->currentIndex(), 0);
            EXPECT_TRUE(Enabled(a, 1007));
            Click(a, IDCANCEL);
        });
        Click(d, 1359);
        ClickRow(Report(d), 3);
        WhenModalShows([&](QWidget* a) {
            auto* list = DialogControl<QListWidget>(a, ListId);
            ASSERT_EQ(list->count(), 3);
            EXPECT_TRUE(list->item(1)->isSelected()) << "宏观附图's elements are shown";
            EXPECT_FALSE(list->item(0)->isSelected());
            PickRow(a, 1001, 1);
            EXPECT_EQ(DialogControl<QComboBox>(a, 1007)->currentIndex(), 0) << "A3 of the main drawing";
            EXPECT_TRUE(DialogControl<QAbstractButton>(a, 1351)->isChecked());
            EXPECT_EQ(TextOf(a, 1002), "100");
            for (unsigned id : {1002u, 1003u, 1004u, 1005u, 1350u, 1351u, 1365u, 1007u, 1008u}) {
                EXPECT_FALSE(Enabled(a, id)) << id;
            }
            EXPECT_TRUE(Enabled(a, 1000));
            PickRow(a, 1001, 0);
            for (unsigned id : {1002u, 1003u, 1004u, 1005u, 1350u, 1351u, 1365u, 1007u, 1008u}) {
                EXPECT_TRUE(Enabled(a, id)) << id;
            }
            PickRow(a, 1001, 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
            Click(a, IDOK);
        });
        Click(d, 1359);
    });
    EXPECT_EQ(dialog.BlockEdited, 1);
    const DrawingRecord& edited = block.drawings[3];
    EXPECT_EQ(edited.pageSetupParent, 0);
    EXPECT_EQ(edited.paper, PaperA4) << "a drawing that inherits keeps its own fields";
    EXPECT_EQ(edited.visibilityMask, edited.ownBit | 1u | block.drawings[1].ownBit);
}

TEST_F(DrawingManager, OKChecksNameMarginsAndRoom) {
    struct Case {
        const char* name;
        const char* top;
        int drawings;    // in use before New
        int seriesInUse; // before New
        std::vector<std::string> messages;
        bool accepted;
    };
    const std::string warning = "页边距设置过小的时候,打印机需要同时调整为无边距,否则打印可能存在物理偏移.";
    const std::string tooMany = "系统最多允许100个不同的系列,现在创建的系列过多,请删除一些系列后再试.";
    const Case cases[] = {
        {"", "254", 1, 2, {"附图名称不能为空."}, false},
        {"一二三四五六七八九十一二三四五六七八九十a",
         "254",
         1,
         2,
         {"附图名称不能超过40个字符(20个汉字)."},
         false},
        {"附图", "2706", 1, 2, {}, true}, // top + bottom = 2960 on A4 portrait
        {"附图", "2707", 1, 2, {"上下页边距设置过大."}, false},
        {"附图", "30", 1, 2, {warning}, true},
        {"附图", "254", 32, 2, {"系统最多允许创建32幅图,现在不允许新建附图."}, false},
        {"附图", "254", 1, 99, {tooMany}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.top);
        block = MainOnly();
        for (int i = 1; i < c.drawings; ++i) {
            block.drawingOrder[block.drawingCount++] = static_cast<uint8_t>(i);
        }
        block.seriesCount = static_cast<uint8_t>(c.seriesInUse);
        const DrawingSetBlock before = block;
        log.Clear();
        store.reset();
        CZpMapsManageDlg dialog;
        bool openAfterOk = false;
        RunManager(dialog, [&](QWidget* d) {
            WhenModalShows([&](QWidget* a) {
                PickRow(a, 1001, 0);
                TypeInto(a, 1000, U(c.name));
                TypeInto(a, 1002, c.top);
                Click(a, IDOK);
                openAfterOk = a->isVisible();
                if (openAfterOk) {
                    Click(a, IDCANCEL);
                }
            });
            Click(d, 1354);
        });
        EXPECT_EQ(log.texts, c.messages);
        EXPECT_EQ(openAfterOk, !c.accepted);
        EXPECT_EQ(dialog.BlockEdited, c.accepted ? 1 : 0);
        if (!c.accepted) {
            EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0) << "a refusal writes nothing";
        } else {
            EXPECT_EQ(block.drawings[1].marginTop, std::stoi(c.top));
            EXPECT_EQ(block.drawings[1].pageSetupParent, NoParentDrawing);
        }
    }
}

TEST_F(DrawingManager, ANameOfFortyBytesFillsTheFieldAndIsReadToTheFieldsEnd) {
    const char* twenty = "一二三四五六七八九十一二三四五六七八九十";
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        WhenModalShows([&](QWidget* a) {
            TypeInto(a, 1000, U(twenty));
            Click(a, IDOK);
        });
        Click(d, 1354);
        EXPECT_EQ(Report(d)->topLevelItem(1)->text(1), U(twenty)) << "the paper code after it is not read";
        ClickRow(Report(d), 1);
        WhenModalShows([&](QWidget* a) {
            EXPECT_EQ(TextOf(a, 1000), U(twenty));
            Click(a, IDCANCEL);
        });
        Click(d, 1359);
    });
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(std::memcmp(block.drawings[1].name, GbkFromUtf8(twenty).GetString(), 40), 0);
    EXPECT_EQ(block.drawings[1].paper, PaperA4) << "nothing written past the field";
}

TEST_F(DrawingManager, DeleteIsRefusedWhileAnotherDrawingInheritsFromIt) {
    AddDrawing(block, 1, "宏观附图");
    AddDrawing(block, 2, "渗透附图");
    AddDrawing(block, 3, "磁粉附图");
    AddDrawing(block, 4, "简图");
    const uint32_t bit = block.drawings[1].ownBit;
    struct Step {
        std::function<void()> change;
        const char* message;
    };
    // Each step takes away the hit found before, so the next row's hit shows.
    block.drawings[3].pageSetupParent = 1;
    block.drawings[2].titleBlockParent = 1;
    block.drawings[4].visibilityMask |= bit;
    const Step steps[] = {
        {[] {}, "该图作为父图有子图继承其标题(表格)设置,请先解除继承关系."},
        {[&] { block.drawings[2].titleBlockParent = NoParentDrawing; },
         "该图作为父图有子图继承其页面设置,请先解除继承关系."},
        {[&] { block.drawings[3].pageSetupParent = NoParentDrawing; },
         "该图作为父图有子图继承其图元数据,请先解除继承关系."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message);
        step.change();
        log.Clear();
        const DrawingSetBlock before = block;
        CZpMapsManageDlg dialog;
        RunManager(dialog, [&](QWidget* d) {
            ClickRow(Report(d), 1);
            Click(d, 1356);
        });
        EXPECT_EQ(log.texts, std::vector<std::string>{step.message});
        EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
        EXPECT_EQ(dialog.BlockEdited, 0);
    }
}

TEST_F(DrawingManager, ADamagedStreamRefusesTheDelete) {
    AddDrawing(block, 1, "宏观附图");
    StreamBuilder builder;
    builder.Head() = block;
    Bytes bytes = builder.Add(SampleRecord(ElementLine, StateNormal, 1)).Build();
    WriteAt<uint32_t>(bytes, HeadSize + 12, 1); // a record length below any record's size
    store = MemFileOf(bytes);
    const DrawingSetBlock before = block;
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        ClickRow(Report(d), 1);
        Click(d, 1356);
    });
    EXPECT_EQ(log.texts, std::vector<std::string>{"文件测试错误，不能执行操作。"});
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    EXPECT_EQ(ContentOf(*store), bytes);
}

TEST_F(DrawingManager, DeleteAsksFreesTheSeriesClosesTheOrderAndANewDrawingReusesTheRoom) {
    AddDrawing(block, 1, "宏观附图");
    AddDrawing(block, 2, "渗透附图");
    SeriesRecord& points = block.series[2];
    points.nextSystemNumber = 7;
    points.nextDisplayNumber = 9;
    points.decimals = 2;
    std::strcpy(points.labelTemplate, "T$");
    // The drawing's only element is already deleted: it still counts until a save compacts it.
    UseStore(StreamBuilder().Add(SampleRecord(ElementLine, StateDeleted, block.drawings[1].ownBit)));
    const Bytes untouched = ContentOf(*store);
    CZpMapsManageDlg dialog;
    dialog.CurrentBit = block.drawings[1].ownBit;
    log.answer = IDNO;
    RunManager(dialog, [&](QWidget* d) {
        ClickRow(Report(d), 1);
        Click(d, 1356);
        EXPECT_EQ(ContentOf(*store), untouched) << "No deletes nothing";
        EXPECT_EQ(Report(d)->topLevelItemCount(), 3);
        log.answer = IDYES;
        Click(d, 1356);
        EXPECT_EQ(Report(d)->topLevelItemCount(), 2);
        EXPECT_EQ(Report(d)->topLevelItem(1)->text(0), "2");
        EXPECT_EQ(Report(d)->topLevelItem(1)->text(1), U("渗透附图"));
    });
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[0], "待删除的 宏观附图 有图元数据，是否执行删除?");
    EXPECT_EQ(log.captions[0], "操作提示");
    EXPECT_EQ(log.types[0], UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(dialog.CurrentDeleted, 1);
    EXPECT_EQ(dialog.BlockEdited, 1);
    EXPECT_EQ(block.drawingCount, 2);
    EXPECT_EQ(block.drawingOrder[1], 2);
    EXPECT_EQ(block.drawingOrder[2], UnusedOrderEntry);
    EXPECT_EQ(block.seriesCount, 4);
    EXPECT_EQ(block.drawings[1].pointSeriesIndex, NoSeries);
    EXPECT_EQ(block.drawings[1].annotationSeriesIndex, NoSeries);
    for (int j : {2, 3}) {
        const SeriesRecord& s = block.series[j];
        EXPECT_EQ(s.ownerBit, 0u);
        EXPECT_EQ(s.nextSystemNumber, 0u);
        EXPECT_EQ(s.nextDisplayNumber, 1u);
        EXPECT_EQ(s.decimals, 0);
        EXPECT_STREQ(s.labelTemplate, "$");
    }
    EXPECT_EQ(block.series[2].seriesKind, uint32_t{SeriesNumberedPoints}) << "name and kind stay";
    EXPECT_EQ(Bytes(ContentOf(*store)).at(HeadSize + 8), StateDeleted);

    // The freed index and slots are the lowest free ones again.
    log.Clear();
    CZpMapsManageDlg again;
    RunManager(again, [&](QWidget* d) {
        WhenModalShows([&](QWidget* a) {
            TypeInto(a, 1000, U("简图"));
            Click(a, IDOK);
        });
        Click(d, 1354);
        EXPECT_EQ(block.drawingOrder[2], 1);
        EXPECT_EQ(block.drawings[1].pointSeriesIndex, 2);
        EXPECT_EQ(block.drawings[1].annotationSeriesIndex, 3);
        ClickRow(Report(d), 1);
        Click(d, 1356);
    });
    EXPECT_EQ(again.CurrentDeleted, 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "是否删除 渗透附图 ?") << "no records: the plain question";
    EXPECT_EQ(block.drawingOrder[1], 1);
}

TEST_F(DrawingManager, TheCheckListDrawsATickOrAnEmptyBoxBeforeEachName) {
    HICON tick = AfxLoadIcon(IDI_CHECK_TICKED);
    SIZE size{};
    ASSERT_TRUE(GetIconSize(tick, &size));
    EXPECT_EQ(size.cx, 19);
    EXPECT_EQ(size.cy, 19);
    DestroyIcon(tick);
    AddDrawing(block, 1, "宏观附图");
    AddDrawing(block, 2, "渗透附图");
    CZpMapsManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        ClickRow(Report(d), 2);
        WhenModalShows([&](QWidget* a) {
            auto* list = DialogControl<QListWidget>(a, ListId);
            ASSERT_EQ(list->count(), 2);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            EXPECT_TRUE(list->item(1)->isSelected()) << "a click ticks";
            const QImage image = list->viewport()->grab().toImage();
            const QRect first = list->visualItemRect(list->item(0));
            const QRect second = list->visualItemRect(list->item(1));
            EXPECT_EQ(first.height(), 20);
            auto pixel = [&](const QRect& row, int x, int y) {
                return image.pixel(row.left() + x, row.top() + y) & 0xFFFFFF;
            };
            EXPECT_EQ(pixel(first, 7, 9), 0xFFFFFFu) << "empty box";
            EXPECT_EQ(pixel(second, 7, 9), 0x000000u) << "tick";
            EXPECT_EQ(pixel(first, 3, 3), 0x808080u) << "box frame";
            // The text starts 21 pixels in and 2 down; nothing is drawn between box and text.
            int leftmost = image.width();
            int topmost = 20;
            for (int y = 0; y < 20; ++y) {
                for (int x = 19; x < first.width(); ++x) {
                    if ((pixel(first, x, y) & 0xFF) < 0x80) {
                        leftmost = std::min(leftmost, x);
                        topmost = std::min(topmost, y);
                    }
                }
            }
            EXPECT_GE(leftmost, 21);
            EXPECT_LE(leftmost, 23);
            EXPECT_GE(topmost, 2);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
            EXPECT_FALSE(list->item(1)->isSelected()) << "a second click clears the tick";
            Click(a, IDCANCEL);
        });
        Click(d, 1359);
    });
}
