#include "app/dialogs/PropertyDialog.h"
#include "DialogDriving.h"
#include "app/shell/ComboBoxes.h"
#include "engine/Delvane.h"
#include "platform/wnd/WinApp.h"
#include "support/StreamBuilder.h"

#include <QListWidget>

#include <map>
#include <set>

namespace {
constexpr unsigned GridId = 1353;

QListWidget* GridOf(QWidget* d) {
    return DialogControl<QListWidget>(d, GridId);
}

// The grid row showing the row with this label.
int RowOf(CZpPropertyDlg& dialog, const char* label) {
    for (int i = 0; i < dialog.Grid.GetCount(); ++i) {
        auto* row = reinterpret_cast<PropertyItem*>(dialog.Grid.GetItemData(i));
        if (Utf8FromGbk(row->Label) == label) {
            return i;
        }
    }
    ADD_FAILURE() << "no row " << label;
    return 0;
}

PropertyItem& Row(CZpPropertyDlg& dialog, const char* label) {
    for (PropertyItem& row : dialog.Rows) {
        if (row.Used && Utf8FromGbk(row.Label) == label) {
            return row;
        }
    }
    ADD_FAILURE() << "no row " << label;
    return dialog.Rows[0];
}

std::string Shown(CZpPropertyDlg& dialog, const char* label) {
    return Utf8FromGbk(Row(dialog, label).ShownText);
}

// Clicks the value cell of a row, as the user picks it: on the row, or on its editor when that
// lies over the cell.
void ClickValue(QWidget* d, CZpPropertyDlg& dialog, const char* label) {
    QListWidget* grid = GridOf(d);
    QRect r = grid->visualItemRect(grid->item(RowOf(dialog, label)));
    const QPoint inRows(r.right() - 10, r.center().y());
    const QPoint inGrid = grid->viewport()->mapTo(grid, inRows);
    QWidget* target = grid->childAt(inGrid);
    if (!target || target == grid->viewport()) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inRows);
    } else {
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid, inGrid));
    }
}

QLineEdit* ValueEdit(QWidget* d) {
    return DialogControl<QLineEdit>(d, 1064);
}

Bytes LineFixture() {
    return LineBytes({100, 50}, {300, 50}, StateSelected);
}

// A text with both flips and a font of 100 points.
Bytes TextFixture() {
    Bytes bytes = TextBytes({40, 40}, "abc", 120, StateSelected);
    WriteAt<uint8_t>(bytes, 108, 3);
    WriteAt<uint32_t>(bytes, 92, 1000);
    return bytes;
}

class PropertyDialog : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        BuildNamedColorTables();
        RegisterPropertyDialogTemplate();
    }
    void Use(const Bytes& record) { store = StreamBuilder().Add(record).File(); }
    // Opens the dialog on the store with the view's millimetres at scale 1, runs `script`.
    INT_PTR Run(CZpPropertyDlg& dialog, std::function<void(QWidget*)> script, float originX = 0,
                float originY = 0) {
        dialog.Store = store.get();
        dialog.Grid.UnitKind = 1;
        dialog.Grid.UnitName = "mm";
        dialog.Grid.OriginX = originX;
        dialog.Grid.OriginY = originY;
        dialog.Grid.FactorX = dialog.Grid.FactorY = 10;
        dialog.Grid.TenthsPerPixelX = dialog.Grid.TenthsPerPixelY = Scale96;
        return RunWith(dialog, std::move(script));
    }
    std::unique_ptr<CMemFile> store;
    MessageLog log;
};
} // namespace

TEST_F(PropertyDialog, EveryKindShowsExactlyItsUsedRowsUnderItsCaption) {
    for (uint32_t kind = FirstElementKind; kind < FirstElementKind + ElementKindCount; ++kind) {
        SCOPED_TRACE(kind);
        Use(SampleRecord(kind, StateSelected));
        PropertyItem expected[PropertyRowCapacity];
        CString caption;
        ULONGLONG position = 0;
        ASSERT_EQ(zp7127(store.get(), &caption, &position, expected), 1);
        int used = 0;
        for (const PropertyItem& row : expected) {
            used += row.Used;
        }
        CZpPropertyDlg dialog;
        Run(dialog, [&](QWidget* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromStdString(Utf8FromGbk(caption)));
            EXPECT_EQ(GridOf(d)->count(), used);
        });
    }
}

TEST_F(PropertyDialog, ALineShowsItsPointsAndLengthInMillimetres) {
    Use(LineFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget*) {
        EXPECT_EQ(Shown(dialog, "开始点X"), "26.5");
        EXPECT_EQ(Shown(dialog, "开始点Y"), "13.2");
        EXPECT_EQ(Shown(dialog, "结束点X"), "79.4");
        EXPECT_EQ(Shown(dialog, "结束点Y"), "13.2");
        EXPECT_EQ(Shown(dialog, "线段长度"), "52.9");
    });
    CZpPropertyDlg moved;
    Run(
        moved,
        [&](QWidget*) {
            EXPECT_EQ(Shown(moved, "开始点X"), "36.5") << "the x origin";
            EXPECT_EQ(Shown(moved, "开始点Y"), "13.2") << "y rows take the y origin";
            EXPECT_EQ(Shown(moved, "线段长度"), "52.9");
        },
        10, 0);
}

TEST_F(PropertyDialog, RowsDrawTheirColoursAndSamples) {
    Use(LineFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget* d) {
        QListWidget* grid = GridOf(d);
        const QImage image = grid->viewport()->grab().toImage();
        auto at = [&](int row, int x, int y) {
            QRect r = grid->visualItemRect(grid->item(row));
            return image.pixel(r.left() + x, r.top() + y) & 0xFFFFFF;
        };
        const int width = grid->visualItemRect(grid->item(0)).width();
        const int label = static_cast<int>(width / 2.15);
        EXPECT_EQ(dialog.Grid.LabelWidth, label);
        EXPECT_EQ(at(0, 2, 2), 0xC8C8C8u) << "a header row";
        const int style = RowOf(dialog, "线型");
        const int colour = RowOf(dialog, "颜色");
        const int x = RowOf(dialog, "开始点X");
        EXPECT_EQ(at(x, 1, 1), 0xE8E8E8u) << "the label cell";
        EXPECT_EQ(at(x, label + 10, 5), 0xFFFFFFu) << "a typed value's cell";
        ASSERT_EQ(Row(dialog, "颜色").IntValue, 4);
        EXPECT_EQ(at(colour, label + 6, 9), 0x000080u) << "the navy sample in the left half";
        EXPECT_EQ(at(colour, label + 6, 2), 0xFFFFFFu) << "4 pixels from the top";
        const int middleOfLeftHalf = label + (width - label) / 4;
        EXPECT_EQ(at(style, middleOfLeftHalf, 9), 0x000000u) << "the thin line through the middle";
        EXPECT_EQ(at(style, middleOfLeftHalf, 5), 0xFFFFFFu);
    });
}

TEST_F(PropertyDialog, EachKindOfRowGetsItsEditor) {
    const std::map<uint32_t, unsigned> editors = {
        {RowYesNo, 1066},      {RowFlip, 1066},     {RowColor, 1060},    {RowFillPattern, 1061},
        {RowLineStyle, 1062},  {RowFontFace, 1063}, {RowFontSize, 1065}, {RowAngle, 1064},
        {RowCoordinate, 1064}, {RowLength, 1064},   {RowRadians, 1064},  {RowNumber, 1064},
        {RowLabelText, 1064},  {RowRayCount, 1064},
    };
    const Bytes fixtures[] = {TextFixture(), SampleRecord(ElementRectangle, StateSelected),
                              SampleRecord(ElementNumberedPoint, StateSelected),
                              SampleRecord(ElementRayFigure, StateSelected),
                              SampleRecord(ElementArc, StateSelected)};
    std::set<uint32_t> seen;
    for (const Bytes& fixture : fixtures) {
        Use(fixture);
        CZpPropertyDlg dialog;
        Run(dialog, [&](QWidget* d) {
            for (int i = 0; i < dialog.Grid.GetCount(); ++i) {
                auto* row = reinterpret_cast<PropertyItem*>(dialog.Grid.GetItemData(i));
                SCOPED_TRACE(Utf8FromGbk(row->Label));
                seen.insert(row->RowKind);
                QListWidget* grid = GridOf(d);
                QRect r = grid->visualItemRect(grid->item(i));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  QPoint(r.right() - 10, r.center().y()));
                auto it = editors.find(row->RowKind);
                for (unsigned id : {1060u, 1061u, 1062u, 1063u, 1064u, 1065u, 1066u}) {
                    QWidget* editor = DialogControl<QWidget>(d, id);
                    ASSERT_NE(editor, nullptr) << id;
                    EXPECT_EQ(editor->isVisible(), it != editors.end() && it->second == id) << id;
                }
            }
        });
    }
    for (const auto& [kind, id] : editors) {
        EXPECT_TRUE(seen.count(kind)) << "no fixture shows row kind " << kind;
    }
}

TEST_F(PropertyDialog, FlipsAndOddFontSizesOpenOnTheirEntries) {
    Use(TextFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget* d) {
        ClickValue(d, dialog, "文本翻转");
        EXPECT_EQ(DialogControl<QComboBox>(d, 1066)->currentText(), U("水平+垂直翻转"));
        EXPECT_EQ(DialogControl<QComboBox>(d, 1065)->count(), 24) << "100 joins the size list";
        EXPECT_EQ(DialogControl<QComboBox>(d, 1065)->itemText(23), "100");
        Click(d, 1354);
        EXPECT_EQ(DialogControl<QComboBox>(d, 1065)->count(), 24) << "once";
        ClickValue(d, dialog, "字号");
        EXPECT_EQ(DialogControl<QComboBox>(d, 1065)->currentText(), "100");
    });
}

TEST_F(PropertyDialog, TypedValuesAreCheckedAsTheyAreTyped) {
    struct Case {
        const char* label;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"角度(0~360°)", "361", "36"}, {"角度(0~360°)", "2400", "240"},
        {"角度(0~360°)", "90", "90"},  {"开始点X", "12.3456789", "12.34567"},
        {"开始点X", "00012", "12"},    {"开始点X", "-5.5", "-5.5"},
        {"开始点X", "7a", "7"},        {"开始点X", "3.", "3."},
    };
    Use(TextFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget* d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " " + c.typed);
            ClickValue(d, dialog, c.label);
            QLineEdit* edit = ValueEdit(d);
            ASSERT_TRUE(edit->isVisible());
            EXPECT_TRUE(edit->hasFocus());
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(edit->text(), c.shown);
            EXPECT_EQ(Shown(dialog, c.label), c.shown);
        }
    });
}

TEST_F(PropertyDialog, ALengthDropsTheMinusACoordinateKeepsIt) {
    Use(LineFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget* d) {
        for (const char* label : {"线段长度", "开始点Y"}) {
            ClickValue(d, dialog, label);
            QLineEdit* edit = ValueEdit(d);
            edit->selectAll();
            QTest::keyClicks(edit, "-4");
        }
        EXPECT_EQ(Shown(dialog, "线段长度"), "4");
        EXPECT_EQ(Shown(dialog, "开始点Y"), "-4");
    });
}

TEST_F(PropertyDialog, OKRefusesAnEmptyValueAndParsesTheRows) {
    Use(LineFixture());
    const Bytes before = ContentOf(*store);
    CZpPropertyDlg dialog;
    INT_PTR result = Run(dialog, [&](QWidget* d) {
        ClickValue(d, dialog, "结束点X");
        QLineEdit* edit = ValueEdit(d);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        Click(d, IDOK);
        EXPECT_TRUE(d->isVisible());
        ClickValue(d, dialog, "结束点X");
        edit->selectAll();
        QTest::keyClicks(edit, "-");
        Click(d, IDOK);
        EXPECT_TRUE(d->isVisible()) << "a lone minus is no value either";
        for (const char* text : {"-nan", "-inf", "-1e999"}) {
            ClickValue(d, dialog, "结束点X");
            edit->selectAll();
            QTest::keyClicks(edit, text);
            Click(d, IDOK);
            EXPECT_TRUE(d->isVisible()) << text << " is no number";
        }
        ClickValue(d, dialog, "结束点X");
        edit->selectAll();
        QTest::keyClicks(edit, "12.5");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(log.texts.size(), 5u);
    EXPECT_EQ(log.texts[0], "\"结束点X\" 不能是空值.");
    EXPECT_EQ(log.texts[2], "\"结束点X\" 请输入一个数字。");
    EXPECT_EQ(log.texts[4], "\"结束点X\" 请输入一个数字。");
    EXPECT_FLOAT_EQ(Row(dialog, "结束点X").RealValue, 12.5f) << "in user units";
    EXPECT_EQ(ContentOf(*store), before) << "nothing is written back";
}

TEST_F(PropertyDialog, RestoreBringsBackThePagesValues) {
    Use(LineFixture());
    const Bytes before = ContentOf(*store);
    CZpPropertyDlg dialog;
    INT_PTR result = Run(dialog, [&](QWidget* d) {
        ClickValue(d, dialog, "开始点X");
        ValueEdit(d)->selectAll();
        QTest::keyClicks(ValueEdit(d), "99");
        EXPECT_EQ(Shown(dialog, "开始点X"), "99");
        QTest::keyClick(ValueEdit(d), Qt::Key_Tab);
        EXPECT_FALSE(ValueEdit(d)->isVisible()) << "the editor goes with the focus";
        EXPECT_EQ(Shown(dialog, "开始点X"), "99");
        Click(d, 1354);
        EXPECT_EQ(Shown(dialog, "开始点X"), "26.5");
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ContentOf(*store), before);
}

TEST_F(PropertyDialog, TheDividerIsDraggedWithinTheGrid) {
    Use(LineFixture());
    CZpPropertyDlg dialog;
    Run(dialog, [&](QWidget* d) {
        QListWidget* grid = GridOf(d);
        QWidget* rows = grid->viewport();
        const QPoint offset = rows->mapTo(grid, QPoint(0, 0));
        const int divider = dialog.Grid.LabelWidth;
        const QPoint at(divider - offset.x() + 2, 30);
        QTest::mouseMove(rows, at);
        EXPECT_EQ(rows->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(rows, QPoint(divider + 40, 30));
        EXPECT_EQ(rows->cursor().shape(), Qt::ArrowCursor);
        const int selected = grid->currentRow();
        QTest::mousePress(rows, Qt::LeftButton, {}, at);
        EXPECT_EQ(grid->currentRow(), selected) << "a press on the divider picks no row";
        QTest::mouseMove(rows, QPoint(divider + 30, 30));
        const QImage during = grid->grab().toImage();
        const QImage plain = rows->grab().toImage(); // the rows alone: the line lies over them
        const int lineX = dialog.Grid.DragX;
        EXPECT_EQ(lineX, divider + 30 + offset.x());
        EXPECT_EQ(during.pixel(lineX, 40) & 0xFFFFFF,
                  ~plain.pixel(lineX - offset.x(), 40 - offset.y()) & 0xFFFFFF)
            << "the line inverts what lies beneath";
        QTest::mouseMove(rows, QPoint(grid->width() + 50, 30));
        EXPECT_EQ(dialog.Grid.DragX, grid->width() - 20) << "clamped 20 pixels short of the right";
        QTest::mouseMove(rows, QPoint(-40, 30));
        EXPECT_EQ(dialog.Grid.DragX, 10) << "and 10 from the left";
        QTest::mouseMove(rows, QPoint(divider - 20, 30));
        QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(divider - 20, 30));
        EXPECT_FALSE(dialog.Grid.Dragging);
        EXPECT_EQ(dialog.Grid.LabelWidth, divider - 20 + offset.x());
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        const QImage after = rows->grab().toImage();
        const int row = grid->visualItemRect(grid->item(RowOf(dialog, "开始点X"))).top();
        EXPECT_EQ(after.pixel(divider - 5, row + 5) & 0xFFFFFF, 0xFFFFFFu) << "the label cell ends earlier";
    });
}

TEST_F(PropertyDialog, WithoutASelectedElementTheDialogCancels) {
    Use(LineBytes({1, 2}, {3, 4}));
    CZpPropertyDlg dialog;
    dialog.Store = store.get();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(log.texts, std::vector<std::string>{"读图元数据错误."});
}
