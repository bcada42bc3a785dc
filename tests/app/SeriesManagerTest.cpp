#include "app/dialogs/SeriesManager.h"
#include "DialogDriving.h"
#include "platform/wnd/WinApp.h"
#include "support/StreamBuilder.h"

#include <QTreeWidget>

#include <cstring>

namespace {

Bytes PointOfSeries(uint16_t series, uint8_t state = StateNormal) {
    NumberedPointRecord r{};
    r.seriesIndex = series;
    std::strcpy(r.label, "$");
    return RecordBytes(ElementNumberedPoint, r, {}, state);
}

void SetSeries(SeriesRecord& s, const char* name, uint32_t owner, uint32_t kind, const char* label,
               uint32_t next) {
    std::memset(s.name, 0, sizeof s.name);
    CString gbk = GbkFromUtf8(name);
    std::memcpy(s.name, gbk.GetString(), static_cast<size_t>(gbk.GetLength()));
    s.ownerBit = owner;
    s.seriesKind = kind;
    std::memset(s.labelTemplate, 0, sizeof s.labelTemplate);
    std::strcpy(s.labelTemplate, label);
    s.nextDisplayNumber = next;
}

// The main drawing (bit 1) with its two series, one more of its own in slot 5 and drawing 1
// (bit 2) with slots 2 and 3.
DrawingSetBlock TwoDrawings() {
    DrawingSetBlock block =
        NewDrawingSetBlock(PaperA4, OrientationPortrait, 1, Scale96, Scale96, RECT{191, 254, 191, 254});
    block.drawingOrder[1] = 1;
    block.drawingCount = 2;
    SetSeries(block.series[2], "测点", 2, SeriesNumberedPoints, "$", 1);
    SetSeries(block.series[3], "注释", 2, SeriesAnnotations, "$", 1);
    SetSeries(block.series[5], "裂纹", 1, SeriesNumberedPoints, "C$", 7);
    block.series[5].nextSystemNumber = 12;
    block.seriesCount = 5;
    return block;
}

class SeriesManager : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        RegisterSeriesManagerTemplates();
        block = TwoDrawings();
    }
    void UseStore(StreamBuilder builder) {
        builder.Head() = block;
        store = builder.File();
    }
    void RunManager(CZpArrayManageDlg& dialog, std::function<void(QWidget*)> script) {
        if (!store) {
            UseStore(StreamBuilder());
        }
        dialog.Block = &block;
        dialog.Store = store.get();
        RunWith(dialog, std::move(script));
    }
    // Opens the properties of `row` (or New for -1) and runs `script` on them.
    void OnProperties(QWidget* d, int row, std::function<void(QWidget*)> script) {
        if (row >= 0) {
            ClickRow(Report(d), row);
        }
        WhenModalShowsThenCancel(std::move(script));
        Click(d, row >= 0 ? 1359 : 1354);
    }
    DrawingSetBlock block;
    std::unique_ptr<CMemFile> store;
    MessageLog log;
};
} // namespace

TEST_F(SeriesManager, ListsTheCurrentDrawingsSeriesAndDeletesFromTheThirdRow) {
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        QTreeWidget* tree = Report(d);
        const char* headings[] = {"系统编号", "系列名称", "类型", "文本", "当前序号"};
        const int widths[] = {30, 100, 60, 60, tree->width() - 250};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(tree->headerItem()->text(c), U(headings[c]));
            EXPECT_EQ(tree->columnWidth(c), widths[c]) << c;
        }
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(RowTexts(tree, 0), (std::vector<QString>{"(1)", U("测点"), U("点序"), "$", "1"}));
        EXPECT_EQ(RowTexts(tree, 1), (std::vector<QString>{"(2)", U("注释"), U("注释"), "$", "1"}));
        EXPECT_EQ(RowTexts(tree, 2), (std::vector<QString>{"(6)", U("裂纹"), U("点序"), "C$", "7"}));
        EXPECT_FALSE(Enabled(d, 1359));
        EXPECT_FALSE(Enabled(d, 1356));
        for (int row : {0, 1}) {
            ClickRow(tree, row);
            EXPECT_TRUE(Enabled(d, 1359)) << row;
            EXPECT_FALSE(Enabled(d, 1356)) << row;
        }
        ClickRow(tree, 2);
        EXPECT_TRUE(Enabled(d, 1356));
    });
    EXPECT_EQ(dialog.BlockEdited, 0);
}

TEST_F(SeriesManager, TheTypeStaysForTheFirstRowsAndForASeriesWithRecords) {
    struct Case {
        const char* name;
        int row;
        std::vector<Bytes> records;
        bool typeEditable;
    };
    const Case cases[] = {
        {"first row", 0, {}, false},
        {"second row", 1, {}, false},
        {"third row without records", 2, {}, true},
        {"third row with a deleted record", 2, {PointOfSeries(5, StateDeleted)}, false},
        {"a record of another series", 2, {PointOfSeries(4)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamBuilder builder;
        for (const Bytes& r : c.records) {
            builder.Add(r);
        }
        UseStore(builder);
        CZpArrayManageDlg dialog;
        RunManager(dialog, [&](QWidget* d) {
            OnProperties(d, c.row, [&](QWidget* a) { EXPECT_EQ(Enabled(a, 1000), c.typeEditable); });
        });
    }
}

TEST_F(SeriesManager, PropertiesWriteTheSeriesAndTheListShowsIt) {
    block.series[5].decimals = 2;
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, 2, [&](QWidget* a) {
            EXPECT_EQ(TextOf(a, 1002), U("裂纹"));
            EXPECT_EQ(TextOf(a, 1003), "C$");
            EXPECT_EQ(TextOf(a, 1004), "7");
            EXPECT_EQ(TextOf(a, 1000), U("点序"));
            EXPECT_EQ(TextOf(a, 1001), "2");
            TypeInto(a, 1002, U("腐蚀"));
            TypeInto(a, 1003, "F$-");
            TypeInto(a, 1004, "30");
            PickRow(a, 1000, 1);
            PickRow(a, 1001, 0);
            Click(a, IDOK);
        });
        EXPECT_EQ(RowTexts(Report(d), 2), (std::vector<QString>{"(6)", U("腐蚀"), U("注释"), "F$-", "30"}));
    });
    EXPECT_EQ(dialog.BlockEdited, 1);
    const SeriesRecord& s = block.series[5];
    EXPECT_EQ(Utf8FromGbk(StoredLabel(s.name)), "腐蚀");
    EXPECT_STREQ(s.labelTemplate, "F$-");
    EXPECT_EQ(s.seriesKind, uint32_t{SeriesAnnotations});
    EXPECT_EQ(s.nextDisplayNumber, 30u);
    EXPECT_EQ(s.decimals, 0);
    EXPECT_EQ(s.ownerBit, 1u);
    EXPECT_EQ(s.nextSystemNumber, 12u);
}

TEST_F(SeriesManager, TheNumberBoxHoldsANaturalNumber) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"-12", "12"}, {"abc", "0"}, {"", ""}, {"+7x", "7"}, {"00012", "12"}};
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, 2, [&](QWidget* a) {
            for (const Case& c : cases) {
                TypeInto(a, 1004, c.typed);
                EXPECT_EQ(TextOf(a, 1004), c.shown) << c.typed;
            }
        });
    });
    EXPECT_EQ(block.series[5].nextDisplayNumber, 7u) << "Cancel writes nothing";
}

TEST_F(SeriesManager, TypedDecimalPlacesAreTakenWithinZeroToSix) {
    struct Case {
        const char* typed;
        int places;
    };
    const Case cases[] = {{"3", 3}, {"-1", 0}, {"9", 6}, {"x", 0}, {"4位", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CZpArrayManageDlg dialog;
        RunManager(dialog, [&](QWidget* d) {
            OnProperties(d, 2, [&](QWidget* a) {
                TypeInto(a, 1001, U(c.typed));
                Click(a, IDOK);
            });
        });
        EXPECT_EQ(block.series[5].decimals, c.places);
    }
}

TEST_F(SeriesManager, TheDecimalsBoxShowsItsPlaces) {
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, 2, [&](QWidget* a) {
            ExpectComboShowsSelection(a, 1001);
            PickRow(a, 1001, 4);
            ExpectComboShowsSelection(a, 1001);
            EXPECT_EQ(TextOf(a, 1001), "4");
        });
    });
}

TEST_F(SeriesManager, NameAndTextLimits) {
    // Stored fields without their zero reach the boxes whole; the OK checks refuse them.
    struct Case {
        const char* name;
        std::function<void(SeriesRecord&)> stored;
        const char* typedName;
        const char* message;
    };
    const Case cases[] = {
        {"empty name", [](SeriesRecord&) {}, "", "系列名称不能为空."},
        {"a name of 50 bytes", [](SeriesRecord& s) { std::memset(s.name, 'n', sizeof s.name); }, nullptr,
         "系列名称字符数不能超过50(25个汉字)."},
        {"a text of 100 bytes",
         [](SeriesRecord& s) { std::memset(s.labelTemplate, 't', sizeof s.labelTemplate); }, nullptr,
         "文本字符数不能超过100(50个汉字)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        block = TwoDrawings();
        c.stored(block.series[5]);
        const DrawingSetBlock before = block;
        log.Clear();
        CZpArrayManageDlg dialog;
        RunManager(dialog, [&](QWidget* d) {
            OnProperties(d, 2, [&](QWidget* a) {
                if (c.typedName) {
                    TypeInto(a, 1002, U(c.typedName));
                }
                Click(a, IDOK);
                EXPECT_TRUE(a->isVisible());
            });
        });
        EXPECT_EQ(log.texts, std::vector<std::string>{c.message});
        EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    }
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, 2, [&](QWidget* a) {
            TypeInto(a, 1002, U("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"));
            EXPECT_EQ(TextOf(a, 1002).size(), 24) << "49 bytes hold 24 Chinese characters";
            TypeInto(a, 1003, QString(120, 'x'));
            EXPECT_EQ(TextOf(a, 1003).size(), 99);
        });
    });
}

TEST_F(SeriesManager, NewIsRefusedAtOneHundredAndWritesTheFirstFreeSlot) {
    block.seriesCount = 100;
    CZpArrayManageDlg full;
    RunManager(full, [&](QWidget* d) {
        Click(d, 1354);
        EXPECT_EQ(QApplication::activeModalWidget(), d) << "no properties dialog";
    });
    EXPECT_EQ(log.texts, std::vector<std::string>{
                             "系统最多允许100个不同的系列,现在创建的系列过多,请删除一些系列后再试."});

    block = TwoDrawings();
    block.series[4].nextSystemNumber = 40;
    log.Clear();
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, -1, [&](QWidget* a) {
            EXPECT_EQ(TextOf(a, 1004), "1");
            EXPECT_EQ(TextOf(a, 1003), "$");
            EXPECT_EQ(TextOf(a, 1000), U("点序"));
            EXPECT_EQ(TextOf(a, 1001), U("0(默认)"));
            EXPECT_TRUE(Enabled(a, 1000));
            TypeInto(a, 1002, U("焊缝"));
            Click(a, IDOK);
        });
        EXPECT_EQ(Report(d)->topLevelItemCount(), 4);
        EXPECT_EQ(Report(d)->topLevelItem(2)->text(0), "(5)");
    });
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(block.seriesCount, 6);
    const SeriesRecord& s = block.series[4];
    EXPECT_EQ(Utf8FromGbk(StoredLabel(s.name)), "焊缝");
    EXPECT_EQ(s.ownerBit, 1u);
    EXPECT_EQ(s.seriesKind, uint32_t{SeriesNumberedPoints});
    EXPECT_EQ(s.nextDisplayNumber, 1u);
    EXPECT_EQ(s.nextSystemNumber, 40u) << "the system number is not written";
}

TEST_F(SeriesManager, NewWithoutAFreeSlotIsRefusedAndWritesNothing) {
    for (SeriesRecord& s : block.series) {
        if (s.ownerBit == 0) {
            s.ownerBit = 4;
        }
    }
    block.seriesCount = 98; // a foreign file: the count says there is room
    const DrawingSetBlock before = block;
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        OnProperties(d, -1, [&](QWidget* a) {
            TypeInto(a, 1002, U("焊缝"));
            Click(a, IDOK);
            EXPECT_TRUE(a->isVisible());
        });
    });
    EXPECT_EQ(log.texts, std::vector<std::string>{
                             "系统最多允许100个不同的系列,现在创建的系列过多,请删除一些系列后再试."});
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    EXPECT_EQ(dialog.BlockEdited, 0);
}

TEST_F(SeriesManager, DeleteAsksMarksTheRecordsAndFreesTheSlotKeepingItsNumbers) {
    UseStore(StreamBuilder().Add(PointOfSeries(5)).Add(PointOfSeries(0)));
    CZpArrayManageDlg dialog;
    log.answer = IDNO;
    RunManager(dialog, [&](QWidget* d) {
        ClickRow(Report(d), 2);
        Click(d, 1356);
        EXPECT_EQ(Report(d)->topLevelItemCount(), 3);
        log.answer = IDYES;
        Click(d, 1356);
        EXPECT_EQ(Report(d)->topLevelItemCount(), 2);
        EXPECT_FALSE(Enabled(d, 1356));
    });
    ASSERT_EQ(log.texts.size(), 2u);
    EXPECT_EQ(log.texts[1], "是否删除 裂纹 ?");
    EXPECT_EQ(log.captions[1], "操作提示");
    EXPECT_EQ(dialog.ElementsDeleted, 1);
    EXPECT_EQ(dialog.BlockEdited, 1);
    const SeriesRecord& s = block.series[5];
    EXPECT_EQ(s.ownerBit, 0u);
    EXPECT_EQ(s.nextDisplayNumber, 7u);
    EXPECT_EQ(s.nextSystemNumber, 12u);
    EXPECT_STREQ(s.labelTemplate, "C$");
    EXPECT_EQ(block.seriesCount, 4);
    const Bytes bytes = ContentOf(*store);
    StreamBuilder layout;
    layout.Head() = block;
    layout.Add(PointOfSeries(5)).Add(PointOfSeries(0));
    EXPECT_EQ(bytes.at(layout.RecordOffset(0) + 8), StateDeleted);
    EXPECT_EQ(bytes.at(layout.RecordOffset(1) + 8), StateNormal);
}

TEST_F(SeriesManager, ADamagedStreamRefusesTheDelete) {
    StreamBuilder builder;
    builder.Head() = block;
    Bytes bytes = builder.Add(PointOfSeries(5)).Build();
    WriteAt<uint32_t>(bytes, HeadSize + 12, 1);
    store = MemFileOf(bytes);
    const DrawingSetBlock before = block;
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        ClickRow(Report(d), 2);
        Click(d, 1356);
    });
    EXPECT_EQ(log.texts, std::vector<std::string>{"文件测试错误，不能执行操作。"});
    EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0);
    EXPECT_EQ(ContentOf(*store), bytes);
}

// A drawing whose own numbered-point series lies below its first two rows (a lower slot was free
// when another of its series was added) keeps it.
TEST_F(SeriesManager, TheTwoSeriesTheDrawingNamesStayWhereverTheyLie) {
    block.currentDrawing = 1;
    SetSeries(block.series[0], "注释2", 2, SeriesAnnotations, "$", 1);
    SetSeries(block.series[1], "注释3", 2, SeriesAnnotations, "$", 1);
    block.drawings[1].pointSeriesIndex = 2;
    block.drawings[1].annotationSeriesIndex = 3;
    CZpArrayManageDlg dialog;
    RunManager(dialog, [&](QWidget* d) {
        QTreeWidget* tree = Report(d);
        ASSERT_EQ(tree->topLevelItemCount(), 4);
        EXPECT_EQ(tree->topLevelItem(2)->text(0), "(3)");
        for (int row : {2, 3}) {
            ClickRow(tree, row);
            EXPECT_FALSE(Enabled(d, 1356)) << row;
            OnProperties(d, row, [](QWidget* a) { EXPECT_FALSE(Enabled(a, 1000)); });
        }
        ClickRow(tree, 1);
        EXPECT_FALSE(Enabled(d, 1356)) << "the second row, as always";
    });
    EXPECT_EQ(block.series[2].ownerBit, 2u);
}
