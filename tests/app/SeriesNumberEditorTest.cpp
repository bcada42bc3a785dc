// The series number editor as a person uses it from a drawing: the table of one series' numbered
// points, the cell editor moved by clicks and keys, what typing leaves in a cell, deleting rows,
// and what OK and Cancel do to the drawing.

#include "app/dialogs/SeriesNumberEditor.h"
#include "AppFixture.h"
#include "DialogDriving.h"
#include "engine/store/UndoRecords.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace app_fixture;

constexpr COLORREF Magenta = RGB(255, 0, 255);

Bytes NumberedPoint(uint16_t series, uint32_t system, uint32_t shown, const char* label, tagPOINTF at,
                    uint8_t state = StateNormal, uint8_t places = 0) {
    NumberedPointRecord r{};
    r.seriesIndex = series;
    r.systemNumber = system;
    r.displayNumber = shown;
    r.decimals = places;
    r.point = at;
    r.font.size = 120;
    const CString gbk = GbkFromUtf8(label);
    std::memcpy(r.label, gbk.GetString(), static_cast<size_t>(gbk.GetLength()));
    return RecordBytes(ElementNumberedPoint, r, {}, state);
}

// Series 0 with three points (and one deleted), a point of series 5, and series 1 whose only
// element is deleted.
StreamBuilder ThreePoints() {
    StreamBuilder drawing = PortraitDrawing();
    drawing.Add(NumberedPoint(0, 0, 1, "$", {60, 60}))
        .Add(NumberedPoint(0, 1, 2, "A$", {260, 60}))
        .Add(NumberedPoint(5, 7, 9, "$", {60, 160}))
        .Add(NumberedPoint(0, 2, 3, "$", {60, 260}))
        .Add(NumberedPoint(0, 3, 4, "$", {160, 260}, StateDeleted))
        .Add(NumberedPoint(1, 4, 5, "$", {260, 260}, StateDeleted));
    return drawing;
}
// The records of series 0's three listed points, in table order.
constexpr size_t Listed[] = {0, 1, 3};

// The dialog's parts a test looks at: the table, its editor and the list control behind them.
struct Table {
    QWidget* dialog = nullptr;
    QTreeWidget* tree = nullptr;
    QLineEdit* editor = nullptr;
    CinputEditList* list = nullptr;
};

Table TableOf(QWidget* dialog) {
    Table t;
    t.dialog = dialog;
    t.tree = DialogControl<QTreeWidget>(dialog, IDC_ORDER_LIST);
    t.editor = DialogControl<QLineEdit>(dialog, IDC_CELL_EDITOR);
    if (t.tree) {
        auto handle = reinterpret_cast<HWND>(t.tree->property("velmoraWnd").value<quintptr>());
        t.list = dynamic_cast<CinputEditList*>(CWnd::FromHandle(handle));
    }
    return t;
}

CRect Cell(const Table& t, int row, int column) {
    CRect r;
    EXPECT_TRUE(t.list->GetSubItemRect(row, column, LVIR_LABEL, r)) << row << "," << column;
    return r;
}

QPoint InRows(const Table& t, CPoint client) {
    return QPoint(client.x, client.y) - t.tree->viewport()->geometry().topLeft();
}

void ClickCell(const Table& t, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(t.tree->viewport(), button, {}, InRows(t, Cell(t, row, column).CenterPoint()));
}

// A key press where the person's keys go: the focused control of the dialog.
void Press(const Table& t, Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == t.dialog ? focus : t.tree, key);
}

std::string CellText(const Table& t, int row, int column) {
    return Utf8FromGbk(t.list->GetItemText(row, column));
}

// The editor stands over (row, column), shows its text and takes the keys.
void ExpectEditing(const Table& t, int row, int column) {
    ASSERT_EQ(t.list->EditRow, row);
    ASSERT_EQ(t.list->EditColumn, column);
    EXPECT_TRUE(t.editor->isVisible());
    EXPECT_TRUE(t.editor->hasFocus());
    const CRect cell = Cell(t, row, column);
    EXPECT_EQ(t.editor->geometry(), QRect(cell.left + 1, cell.top, cell.Width() - 1, cell.Height() - 1));
    EXPECT_EQ(t.editor->text().toStdString(), CellText(t, row, column));
}

// A person ticks a check box on its box.
void Tick(const Table& t, unsigned id) {
    auto* box = DialogControl<QCheckBox>(t.dialog, id);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// A pixel of the cell clear of its text and grid lines.
CPoint Ground(const Table& t, int row, int column) {
    const CRect cell = Cell(t, row, column);
    const int shownRight = t.tree->viewport()->geometry().right();
    return CPoint(std::min(cell.right, shownRight) - 3, cell.top + 2);
}

COLORREF RowPixel(const Table& t, CPoint client) {
    const QRgb p = t.tree->viewport()->grab().toImage().pixel(InRows(t, client));
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

class SeriesEditor : public RunningApp {
protected:
    void OpenPoints(const StreamBuilder& drawing = ThreePoints()) {
        built = drawing;
        doc = Open(drawing);
        ASSERT_NE(doc, nullptr);
        view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        view->UpdateWindow();
        doc->SetModifiedFlag(FALSE);
    }
    // Runs the editor for `series` from the view, the script acting on its table.
    void RunEditor(BYTE series, std::function<void(const Table&)> script) {
        WhenModalShows([script = std::move(script)](QWidget* d) {
            const Table t = TableOf(d);
            ASSERT_NE(t.list, nullptr);
            ASSERT_NE(t.editor, nullptr);
            QApplication::processEvents();
            script(t);
            if (d->isVisible()) {
                ADD_FAILURE() << "the script left the editor open";
                Click(d, IDCANCEL);
            }
        });
        view->RunSeriesEditor(series);
    }
    NumberedPointRecord Record(size_t index) {
        NumberedPointRecord r{};
        view->StoreFile->Seek(static_cast<LONGLONG>(built.RecordOffset(index)), CFile::begin);
        view->StoreFile->Read(&r, sizeof r);
        return r;
    }
    ULONGLONG Offset(size_t index) const { return built.RecordOffset(index); }
    std::vector<uint32_t> JournalTypes() {
        std::vector<uint32_t> types;
        CFile& journal = view->UndoJournal;
        for (ULONGLONG at = 0; at < journal.GetLength();) {
            UndoEntryExtent extent;
            if (!ReadUndoEntryExtent(journal, at, &extent)) {
                ADD_FAILURE() << "an unreadable entry at " << at;
                break;
            }
            types.push_back(extent.type);
            at += extent.length;
        }
        return types;
    }
    // Magenta pixels of the view's highlight in the box right and below a document point.
    int HighlightPixels(tagPOINTF at) {
        const QImage screen = view->GetSurface()->copy();
        const auto& g = view->PageGeometry;
        const int x0 = static_cast<int>(at.x * g.zoom + g.printableRect.left + view->ViewportOrigin.x);
        const int y0 = static_cast<int>(at.y * g.zoom + g.printableRect.top + view->ViewportOrigin.y);
        int count = 0;
        for (int y = y0; y < y0 + 30 && y < screen.height(); ++y) {
            for (int x = x0; x < x0 + 60 && x < screen.width(); ++x) {
                const QRgb p = screen.pixel(x, y);
                count += RGB(qRed(p), qGreen(p), qBlue(p)) == Magenta ? 1 : 0;
            }
        }
        return count;
    }

    StreamBuilder built;
    CvelmoraDoc* doc = nullptr;
    CvelmoraView* view = nullptr;
};
} // namespace

TEST_F(SeriesEditor, ListsTheSeriesInFiveColumnsAndStartsEditingTheFirstNumber) {
    OpenPoints();
    RunEditor(0, [&](const Table& t) {
        ASSERT_EQ(t.tree->columnCount(), 5);
        const char* headings[] = {"系统编号", "序号", "文本", "小数点后位数", "显示结果"};
        const int widths[] = {35, 80, 100, 35};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(t.tree->headerItem()->text(c), U(headings[c]));
            if (c < 4) {
                EXPECT_EQ(t.list->GetColumnWidth(c), widths[c]);
            }
        }
        CRect client;
        t.list->GetClientRect(&client);
        EXPECT_EQ(t.list->GetColumnWidth(4), client.Width() - 215);
        ASSERT_EQ(t.list->RowCount, 3) << "neither the deleted point nor series 5";
        const std::vector<std::vector<std::string>> rows = {
            {"(0)", "1", "$", "0", "1"}, {"(1)", "2", "A$", "0", "A2"}, {"(2)", "3", "$", "0", "3"}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c) {
                EXPECT_EQ(CellText(t, r, c), rows[r][c]) << r << "," << c;
            }
        }
        for (size_t i : Listed) {
            EXPECT_EQ(Record(i).start.header.state, StateSelected) << "listed elements are selected";
        }
        EXPECT_EQ(view->State.selectedCount, 3u);
        ExpectEditing(t, 0, 1);
        EXPECT_EQ(t.editor->selectedText(), "1");

        LOGFONT lf{};
        t.list->GetFont()->GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, -13);
        EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
        EXPECT_EQ(Cell(t, 0, 1).Height(), 1 - lf.lfHeight) << "rows as high as the font";

        struct Probe {
            int row, column;
            COLORREF color;
        } probes[] = {
            {0, 0, RGB(100, 100, 100)}, // the edited row's marker
            {1, 0, RGB(200, 200, 200)}, // other rows' first cell: the list's ground
            {1, 2, RGB(220, 220, 220)}, // editable cells
            {1, 3, RGB(220, 220, 220)}, {1, 4, RGB(200, 200, 200)}, // the result is not edited
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(RowPixel(t, Ground(t, p.row, p.column)), p.color) << p.row << "," << p.column;
        }
        Click(t.dialog, IDCANCEL);
    });
}

TEST_F(SeriesEditor, TheEditedRowShowsItsElementsMagentaLabelInTheView) {
    OpenPoints();
    RunEditor(0, [&](const Table& t) {
        EXPECT_TRUE(view->HighlightOn);
        EXPECT_EQ(view->HighlightedRecordPos, Offset(0));
        EXPECT_GT(HighlightPixels({60, 60}), 50);
        EXPECT_EQ(HighlightPixels({260, 60}), 0);
        ClickCell(t, 1, 2);
        EXPECT_EQ(view->HighlightedRecordPos, Offset(1));
        EXPECT_EQ(HighlightPixels({60, 60}), 0);
        EXPECT_GT(HighlightPixels({260, 60}), 50);
        Click(t.dialog, IDCANCEL);
    });
    EXPECT_FALSE(view->HighlightOn) << "the highlight goes with the editor";
    EXPECT_EQ(HighlightPixels({260, 60}), 0);
}

TEST_F(SeriesEditor, ClicksAndKeysMoveTheCellEditor) {
    OpenPoints();
    RunEditor(0, [&](const Table& t) {
        struct Step {
            const char* what;
            std::function<void()> act;
            int row, column;
        } steps[] = {
            {"Enter: next column", [&] { Press(t, Qt::Key_Return); }, 0, 2},
            {"Down: next column", [&] { Press(t, Qt::Key_Down); }, 0, 3},
            {"from column 3 to the next row", [&] { Press(t, Qt::Key_Return); }, 1, 1},
            {"Up from column 1 to column 3 above", [&] { Press(t, Qt::Key_Up); }, 0, 3},
            {"Up: previous column", [&] { Press(t, Qt::Key_Up); }, 0, 2},
            {"Up", [&] { Press(t, Qt::Key_Up); }, 0, 1},
            {"Up from the first cell: nothing", [&] { Press(t, Qt::Key_Up); }, 0, 1},
            {"a click on a cell", [&] { ClickCell(t, 2, 3); }, 2, 3},
            {"Down from the last cell: nothing", [&] { Press(t, Qt::Key_Down); }, 2, 3},
            {"a click on the system number edits the number", [&] { ClickCell(t, 1, 0); }, 1, 1},
            {"so does a click on the result", [&] { ClickCell(t, 0, 4); }, 0, 1},
            {"a right click changes nothing", [&] { ClickCell(t, 2, 2, Qt::RightButton); }, 0, 1},
            {"a middle click neither", [&] { ClickCell(t, 2, 2, Qt::MiddleButton); }, 0, 1},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            s.act();
            ExpectEditing(t, s.row, s.column);
        }
        EXPECT_EQ(t.list->GetNextItem(-1, LVNI_SELECTED), -1) << "the list's own selection stays";
        EXPECT_EQ(RowPixel(t, Ground(t, 0, 0)), RGB(100, 100, 100));
        EXPECT_EQ(RowPixel(t, Ground(t, 1, 0)), RGB(200, 200, 200)) << "the marker left the row it was on";

        ClickCell(t, 1, 3);
        Tick(t, IDC_NUMBERS_ONLY);
        EXPECT_EQ(t.list->NumbersOnly, 1);
        EXPECT_EQ(t.list->EditColumn, 1);
        EXPECT_FALSE(t.editor->isVisible()) << "the editor went with the focus";
        EXPECT_TRUE(t.tree->hasFocus());
        EXPECT_EQ(RowPixel(t, Ground(t, 0, 2)), RGB(200, 200, 200))
            << "only the number column shows as editable";
        struct Step numbersOnly[] = {
            {"Down: the next row", [&] { Press(t, Qt::Key_Down); }, 2, 1},
            {"Enter on the last row: nothing", [&] { Press(t, Qt::Key_Return); }, 2, 1},
            {"Up: the previous row", [&] { Press(t, Qt::Key_Up); }, 1, 1},
            {"Up", [&] { Press(t, Qt::Key_Up); }, 0, 1},
            {"Up on the first row: nothing", [&] { Press(t, Qt::Key_Up); }, 0, 1},
            {"a click on the text edits the number", [&] { ClickCell(t, 2, 2); }, 2, 1},
        };
        for (const Step& s : numbersOnly) {
            SCOPED_TRACE(s.what);
            s.act();
            ExpectEditing(t, s.row, s.column);
        }
        Click(t.dialog, IDCANCEL);
    });
}

TEST_F(SeriesEditor, TheWheelAndADividerDragHideTheEditorUntilTheNextKey) {
    OpenPoints();
    RunEditor(0, [&](const Table& t) {
        struct Case {
            const char* what;
            std::function<void()> act;
        } cases[] = {
            {"a wheel turn",
             [&] {
                 QWidget* rows = t.tree->viewport();
                 const QPoint at = rows->rect().center();
                 QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                   Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(rows, &wheel);
             }},
            {"a divider drag",
             [&] {
                 QHeaderView* header = t.tree->header();
                 const QPoint divider(header->sectionViewportPosition(1) + header->sectionSize(1) - 1,
                                      header->height() / 2);
                 QTest::mousePress(header->viewport(), Qt::LeftButton, {}, divider);
                 QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, divider);
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ClickCell(t, 1, 2);
            ExpectEditing(t, 1, 2);
            c.act();
            EXPECT_FALSE(t.editor->isVisible());
            EXPECT_TRUE(t.tree->hasFocus()) << "the keys still reach the table";
            Press(t, Qt::Key_Down);
            ExpectEditing(t, 1, 3);
        }
        Click(t.dialog, IDCANCEL);
    });
}

TEST_F(SeriesEditor, TypingLeavesOnlyWhatACellCanHold) {
    OpenPoints();
    const std::string a98(98, 'a');
    RunEditor(0, [&](const Table& t) {
        struct Case {
            int row, column;
            QString typed;
            std::string cell;
            std::string result; // column 4 of the row afterwards
        } cases[] = {
            {0, 1, "-0012", "12", "12"},
            {0, 1, "12345678", "1234567", "1234567"},
            {0, 1, "x", "0", "0"},
            {1, 1, "5", "5", "A5"},
            {1, 3, "9", "6", "A0.000005"},
            {1, 3, "2", "2", "A0.05"},
            {1, 2, U("无号"), "无号", "无号"},
            {1, 2, "$-$", "$-$", "0.05-0.05"},
            // Fault 3: a double-byte character that would stand across byte 99 is left out whole.
            {2, 2, QString::fromStdString(a98) + U("测"), a98, a98},
            {2, 2, QString::fromStdString(a98.substr(1)) + U("测") + "b", a98.substr(1) + "测",
             a98.substr(1) + "测"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            ClickCell(t, c.row, c.column);
            TypeText(t.editor, c.typed);
            EXPECT_EQ(t.editor->text().toStdString(), c.cell);
            EXPECT_EQ(CellText(t, c.row, c.column), c.cell);
            EXPECT_EQ(CellText(t, c.row, 4), c.result);
        }
        ClickCell(t, 1, 1);
        t.editor->selectAll();
        QTest::keyClick(t.editor, Qt::Key_Delete);
        EXPECT_EQ(CellText(t, 1, 1), "") << "an emptied number stays empty";
        EXPECT_EQ(CellText(t, 1, 4), "0.00-0.00") << "and counts as 0";
        Click(t.dialog, IDOK);
    });
    EXPECT_EQ(std::string(Record(3).label), std::string(GbkFromUtf8(a98.substr(1) + "测").GetString()))
        << "the stored label ends with a whole character";
    EXPECT_EQ(Record(1).displayNumber, 0u);
    EXPECT_EQ(Record(1).decimals, 2);
}

TEST_F(SeriesEditor, DeletingTheLastRowEditsTheFirstAndTheOnlyRowHidesTheEditor) {
    OpenPoints();
    RunEditor(0, [&](const Table& t) {
        ClickCell(t, 2, 2);
        Click(t.dialog, IDC_ORDER_DELETE);
        ASSERT_EQ(t.list->RowCount, 2);
        ExpectEditing(t, 0, 2);
        EXPECT_EQ(view->HighlightedRecordPos, Offset(0));
        ClickCell(t, 1, 1);
        Click(t.dialog, IDC_ORDER_DELETE);
        ExpectEditing(t, 0, 1);
        EXPECT_EQ(CellText(t, 0, 0), "(0)");
        Click(t.dialog, IDC_ORDER_DELETE);
        EXPECT_EQ(t.list->RowCount, 0);
        EXPECT_EQ(t.tree->topLevelItemCount(), 0);
        EXPECT_FALSE(t.editor->isVisible());
        Click(t.dialog, IDC_ORDER_DELETE);
        EXPECT_EQ(t.list->RowCount, 0) << "with no rows Delete does nothing";
        Click(t.dialog, IDOK);
    });
    for (size_t i : Listed) {
        EXPECT_EQ(Record(i).start.header.state, StateDeleted);
    }
    EXPECT_EQ(JournalTypes(), (std::vector<uint32_t>{31, 31, 31}));
    EXPECT_EQ(Record(2).start.header.state, StateNormal) << "another series is not touched";
}

TEST_F(SeriesEditor, OkRenumbersMarksEveryLowestRowAndDeletesRemovedRows) {
    OpenPoints();
    CEnTabCtrl& tabs = Frame()->TabToolBar.SeriesTabs;
    tabs.InsertItem(0, "");
    tabs.InsertItem(1, GbkFromUtf8("测点"));
    tabs.SetCurSel(1);
    RunEditor(0, [&](const Table& t) {
        ClickCell(t, 0, 1);
        TypeText(t.editor, "4");
        ClickCell(t, 1, 1);
        TypeText(t.editor, "4");
        Press(t, Qt::Key_Return);
        TypeText(t.editor, "B$");
        Press(t, Qt::Key_Return);
        TypeText(t.editor, "1");
        ClickCell(t, 2, 1);
        Click(t.dialog, IDC_ORDER_DELETE);
        Click(t.dialog, IDOK);
    });
    struct Expected {
        size_t record;
        uint8_t state;
        uint32_t number;
        const char* label;
        uint8_t places;
        uint8_t marked;
    } expected[] = {
        {0, StateNormal, 4, "$", 0, 1},
        {1, StateNormal, 4, "B$", 1, 1},
        {3, StateDeleted, 3, "$", 0, 0},
    };
    for (const Expected& e : expected) {
        const NumberedPointRecord r = Record(e.record);
        EXPECT_EQ(r.start.header.state, e.state) << e.record;
        EXPECT_EQ(r.displayNumber, e.number) << e.record;
        EXPECT_STREQ(r.label, e.label);
        EXPECT_EQ(r.decimals, e.places);
        EXPECT_EQ(r.font.bold, e.marked) << "both rows numbered 4 are the lowest";
        EXPECT_EQ(r.font.underline, e.marked);
    }
    EXPECT_EQ(JournalTypes(), (std::vector<uint32_t>{40, 40, 31}));
    EXPECT_EQ(view->State.selectedCount, 0u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_FALSE(view->HighlightOn);
}

TEST_F(SeriesEditor, CancelAndTheCloseBoxOnlyDeselect) {
    struct Case {
        const char* way;
        std::function<void(QWidget*)> leave;
    } cases[] = {
        {"Cancel", [](QWidget* d) { Click(d, IDCANCEL); }},
        {"the close box", [](QWidget* d) { d->close(); }},
        {"Esc",
         [](QWidget* d) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        OpenPoints();
        const Bytes before = ContentOf(*view->StoreFile);
        RunEditor(0, [&](const Table& t) {
            ClickCell(t, 0, 1);
            TypeText(t.editor, "9");
            Click(t.dialog, IDC_ORDER_DELETE);
            c.leave(t.dialog);
        });
        EXPECT_EQ(ContentOf(*view->StoreFile), before) << "numbers, texts and removed rows unchanged";
        for (size_t i : Listed) {
            EXPECT_EQ(Record(i).start.header.state, StateNormal);
        }
        EXPECT_EQ(view->State.selectedCount, 0u);
        EXPECT_TRUE(JournalTypes().empty());
        EXPECT_TRUE(doc->IsModified()) << "the tab handler marks it whatever the result";
        doc->OnCloseDocument();
    }
}

TEST_F(SeriesEditor, ASeriesWithOnlyDeletedElementsShowsAnEmptyTableAndOkChangesNothing) {
    OpenPoints();
    const Bytes before = ContentOf(*view->StoreFile);
    RunEditor(1, [&](const Table& t) {
        EXPECT_EQ(t.list->RowCount, 0);
        EXPECT_EQ(t.tree->topLevelItemCount(), 0);
        EXPECT_FALSE(t.editor->isVisible());
        Press(t, Qt::Key_Down);
        EXPECT_FALSE(t.editor->isVisible());
        Click(t.dialog, IDOK);
    });
    EXPECT_EQ(ContentOf(*view->StoreFile), before);
    EXPECT_TRUE(JournalTypes().empty());
}

TEST(SeriesNumber, FormatsTheNumberWithItsDecimalPlaces) {
    struct Case {
        long value;
        int places;
        const char* shown;
    } cases[] = {
        {1234, 0, "1234"}, {1234, 2, "12.34"}, {5, 2, "0.05"},         {7, 6, "0.000007"},
        {0, 3, "0.000"},   {-1, 0, "-1"},      {-1, 1, "429496729.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(FormatSeriesNumber(c.value, c.places).GetString()), c.shown)
            << c.value << " " << c.places;
    }
}
