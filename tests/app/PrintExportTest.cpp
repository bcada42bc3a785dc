#include "AppFixture.h"
#include "platform/base/Numbers.h"
#include "platform/gdiplus/GifWriter.h"
#include "support/ModalScript.h"

#include <QComboBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>

using namespace app_fixture;

namespace {
constexpr double Dpi = 96.0;
int Px(double mm) {
    return static_cast<int>(mm * Dpi / 25.4 + 0.5);
}

// A solid black rectangle of 100 x 50 mm whose corner stands at the printable corner.
Bytes BlackRectangle() {
    RectangleRecord r{};
    r.pen = {LineThinSolid, 0};
    r.fill = {FillSolid, 0};
    const float w = static_cast<float>(1000.0 / (254.0 / 96)), h = static_cast<float>(500.0 / (254.0 / 96));
    r.corners[0] = {0, 0};
    r.corners[1] = {0, h};
    r.corners[2] = {w, h};
    r.corners[3] = {w, 0};
    return RecordBytes(ElementRectangle, r);
}

class Printing : public RunningApp {
protected:
    void TearDown() override {
        AfxSetPrintDialogHook(nullptr);
        AfxPrinterSetup() = PrinterSetup{};
        RunningApp::TearDown();
    }
    // The page the preview shows, as painted.
    QImage PreviewPage() const {
        auto* preview = Frame()->GetWidget()->findChild<QWidget*>("PrintPreview");
        if (!preview || !preview->isVisible()) {
            return {};
        }
        return preview->findChild<QLabel*>("PreviewPageImage")->pixmap().toImage();
    }
    // Prints through the print dialog, answered with a PDF file on `paper` at `resolution`, the
    // writer keeping `margins` (left, top, right, bottom, mm) it cannot reach.
    void PrintToPdf(CvelmoraView* view, const fs::path& pdf, int resolution, QMarginsF margins,
                    QSizeF paper = {210, 297}) {
        AfxSetPrintDialogHook([=](BOOL, PrinterSetup& choice) {
            choice.outputFile = pdf.c_str();
            choice.resolution = resolution;
            choice.paperWidthMm = paper.width();
            choice.paperHeightMm = paper.height();
            choice.marginLeftMm = margins.left();
            choice.marginTopMm = margins.top();
            choice.marginRightMm = margins.right();
            choice.marginBottomMm = margins.bottom();
            return IDOK;
        });
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    }
    void ClosePreview() {
        auto* close = Frame()->GetWidget()->findChild<QPushButton*>("PreviewClose");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        AfxPumpMessages();
    }
};

// The black runs of a row or column, each as first and one past last black pixel.
std::vector<std::pair<int, int>> BlackRuns(const QImage& image, int fixed, bool row) {
    const int n = row ? image.width() : image.height();
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int i = 0; i < n; ++i) {
        const QRgb p = row ? image.pixel(i, fixed) : image.pixel(fixed, i);
        const bool black = qGray(p) < 64;
        if (black && !inRun) {
            runs.push_back({i, i + 1});
        } else if (black) {
            runs.back().second = i + 1;
        }
        inRun = black;
    }
    return runs;
}

// The first and one past the last black pixel of a row or column; (-1, -1) when none is black.
std::pair<int, int> BlackRun(const QImage& image, int fixed, bool row) {
    const auto runs = BlackRuns(image, fixed, row);
    return runs.empty() ? std::make_pair(-1, -1) : std::make_pair(runs.front().first, runs.back().second);
}

// The PDF's first page as poppler rasterises it, in grey at `dpi`; null (with a failure) when
// the rasteriser is missing or fails.
QImage RasterisedPage(const fs::path& pdf, int dpi) {
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty()) {
        ADD_FAILURE()
            << "pdftoppm is missing: install poppler-utils (tools/install-deps, which make test runs)";
        return {};
    }
    const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    QProcess run;
    run.start(tool, {"-r", QString::number(dpi), "-gray", "-singlefile", QString::fromStdString(pdf.string()),
                     QString::fromStdString(prefix.string())});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed on " << pdf << ": " << run.readAllStandardError().toStdString();
        return {};
    }
    // A page at 600 dpi is beyond Qt's default limit for a picture to read.
    QImageReader::setAllocationLimit(1024);
    QImage page(QString::fromStdString(prefix.string() + ".pgm"));
    EXPECT_FALSE(page.isNull()) << "pdftoppm wrote no readable page for " << pdf;
    return page;
}
} // namespace

TEST_F(Printing, PrintToPdfWritesAnA4PageFromACopyLeavingStoreAndJournalAlone) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    const Bytes before = ContentOf(*doc->DocumentStore);
    const fs::path pdf = folder / "plan.pdf";
    int asked = 0;
    AfxSetPrintDialogHook([&](BOOL setup, PrinterSetup& choice) {
        EXPECT_FALSE(setup);
        ++asked;
        choice.outputFile = pdf.c_str();
        choice.resolution = 300;
        choice.marginLeftMm = choice.marginTopMm = 6.35; // a writer's own margins
        return IDOK;
    });
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(asked, 1);
    const std::string bytes = ReadFile(pdf);
    ASSERT_EQ(bytes.substr(0, 4), "%PDF");
    const auto box =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble() * 25.4 / 72, 210.0, 0.2);
    EXPECT_NEAR(box.captured(2).toDouble() * 25.4 / 72, 297.0, 0.2);
    // The copy was rescaled to the printer; the store keeps the screen's pixel size.
    EXPECT_EQ(ContentOf(*doc->DocumentStore), before);
    EXPECT_EQ(view->UndoJournal.GetLength(), 0u);
    EXPECT_NEAR(view->Printer.factorX, 254.0 / 300, 1e-9);
    EXPECT_EQ(view->Printer.printable.left, static_cast<int>(191 / (254.0 / 300)));

    fs::remove(pdf);
    AfxSetPrintDialogHook([](BOOL, PrinterSetup&) { return IDCANCEL; });
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_FALSE(fs::exists(pdf)) << "a cancelled print dialog prints nothing";
}

namespace {
// The pixels of the rasterised PDF.
constexpr int RasterDpi = 600;
double RasterPx(double mm) {
    return mm * RasterDpi / 25.4;
}
// The PDF's page box is in whole points: a paper size is met within half a point, and the
// rasteriser rounds the page up to a whole pixel.
constexpr double PageTolerance = RasterDpi / 72.0 / 2 + 1;

// Printer resolutions and the margins a PDF writer keeps to itself; neither may move or scale
// the drawing on the paper.
const struct PrinterCase {
    int resolution;
    QMarginsF margins;
} PrinterCases[] = {
    {300, {6.35, 6.35, 6.35, 6.35}},
    {600, {0, 0, 0, 0}},
    {150, {5, 12, 3, 9}},
};
} // namespace

TEST_F(Printing, ThePrintedPdfShowsTheRectangleAtTrueScaleWhateverThePrinter) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    for (const PrinterCase& c : PrinterCases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " dpi, left margin " << c.margins.left());
        const fs::path pdf = folder / ("plan-" + std::to_string(c.resolution) + ".pdf");
        PrintToPdf(view, pdf, c.resolution, c.margins);
        const QImage page = RasterisedPage(pdf, RasterDpi);
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(page.width(), RasterPx(210), PageTolerance);
        EXPECT_NEAR(page.height(), RasterPx(297), PageTolerance);
        // One printer pixel, and one more raster pixel for the rasteriser's rounding.
        const double printerPixel = static_cast<double>(RasterDpi) / c.resolution + 1;
        // The outline's thin pen (0.35 mm) is centred on the edges: its outer half shows on the
        // right and at the bottom, and the printable area clips it on the left and at the top.
        const double halfPen = TruncateToInt(3.5 / (254.0 / c.resolution)) / 2.0 * RasterDpi / c.resolution;
        const auto across = BlackRun(page, TruncateToInt(RasterPx(25.4 + 25)), true);
        const auto down = BlackRun(page, TruncateToInt(RasterPx(19.1 + 50)), false);
        EXPECT_NEAR(across.first, RasterPx(19.1), printerPixel);
        EXPECT_NEAR(across.second - halfPen - across.first, RasterPx(100), printerPixel);
        EXPECT_NEAR(down.first, RasterPx(25.4), printerPixel);
        EXPECT_NEAR(down.second - halfPen - down.first, RasterPx(50), printerPixel);
        EXPECT_EQ(BlackRun(page, TruncateToInt(RasterPx(150)), true).first, -1) << "nothing else is black";
    }
}

TEST_F(Printing, WithTheFrameFlagThePrintedPdfFramesThePrintableAreaInPensOfTwoW) {
    CvelmoraDoc* doc = Open(PortraitDrawing(1).Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    for (const PrinterCase& c : PrinterCases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " dpi, left margin " << c.margins.left());
        const fs::path pdf = folder / ("framed-" + std::to_string(c.resolution) + ".pdf");
        PrintToPdf(view, pdf, c.resolution, c.margins);
        const QImage page = RasterisedPage(pdf, RasterDpi);
        ASSERT_FALSE(page.isNull());
        const double printerPixel = static_cast<double>(RasterDpi) / c.resolution;
        const int w = TruncateToInt(60.0 * 0.05 / (254.0 / c.resolution));
        const double pen = 2 * w * printerPixel;
        // Across a row below the rectangle: the left and right sides; down a column right of it:
        // the top and bottom sides, each a run of 2w printer pixels on the printable area's edge.
        const struct {
            bool row;
            double at, near, far;
        } lines[] = {{true, 150, 19.1, 210 - 19.1}, {false, 150, 25.4, 297 - 25.4}};
        for (const auto& l : lines) {
            const auto runs = BlackRuns(page, TruncateToInt(RasterPx(l.at)), l.row);
            ASSERT_EQ(runs.size(), 2u) << (l.row ? "row" : "column") << ": two sides, white between";
            for (const auto& [run, edge] :
                 {std::make_pair(runs[0], l.near), std::make_pair(runs[1], l.far)}) {
                EXPECT_NEAR(run.second - run.first, pen, printerPixel + 1) << "at " << edge << " mm";
                EXPECT_LE(run.first, RasterPx(edge) + printerPixel) << "at " << edge << " mm";
                EXPECT_GE(run.second, RasterPx(edge) - printerPixel) << "at " << edge << " mm";
            }
        }
    }
}

TEST_F(Printing, ASmallerPaperClipsThePrintedDrawingAtItsEdgeWithoutScalingIt) {
    CvelmoraDoc* doc = Open(PortraitDrawing(1).Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    // 100 x 100 mm: the rectangle (19.1 to 119.1 mm across) runs over the right edge, and the
    // frame's right and bottom sides lie beyond the paper.
    const fs::path pdf = folder / "small.pdf";
    PrintToPdf(view, pdf, 300, {6.35, 6.35, 6.35, 6.35}, {100, 100});
    const QImage page = RasterisedPage(pdf, RasterDpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), RasterPx(100), PageTolerance);
    EXPECT_NEAR(page.height(), RasterPx(100), PageTolerance);
    const double printerPixel = RasterDpi / 300.0;
    const double pen = 2 * 3 * printerPixel; // w = (int)(3.0 / (254.0 / 300)) = 3
    // The frame's left side is the rectangle's left edge: one run from there to the paper's edge.
    const auto across = BlackRuns(page, TruncateToInt(RasterPx(50)), true);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_NEAR(across[0].first, RasterPx(19.1) - pen / 2, printerPixel + 1);
    EXPECT_NEAR(across[0].second, page.width(), printerPixel + 1)
        << "the rectangle is cut at the paper's edge";
    const auto below = BlackRuns(page, TruncateToInt(RasterPx(90)), true);
    ASSERT_EQ(below.size(), 1u) << "below the rectangle only the frame's left side";
    EXPECT_NEAR(below[0].second - below[0].first, pen, printerPixel + 1);
    const auto down = BlackRuns(page, TruncateToInt(RasterPx(60)), false);
    ASSERT_EQ(down.size(), 1u) << "the frame's top side and the rectangle, no bottom side";
    EXPECT_NEAR(down[0].second, RasterPx(25.4 + 50), printerPixel + 1);
}

TEST_F(Printing, ThePreviewShowsTheRectangleAtTrueScaleWhateverThePrinterMargins) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    // The printer cannot reach 5 mm on the left and 8 mm at the top: its origin moves, the
    // drawing stays where the page puts it.
    PrinterSetup& setup = AfxPrinterSetup();
    setup.marginLeftMm = 5;
    setup.marginTopMm = 8;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    const QImage page = PreviewPage();
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), Px(210), 1);
    EXPECT_NEAR(page.height(), Px(297), 1);
    const auto across = BlackRun(page, Px(25.4 + 25), true);
    const auto down = BlackRun(page, Px(19.1 + 50), false);
    EXPECT_NEAR(across.first, 19.1 * Dpi / 25.4, 1);
    EXPECT_NEAR(across.second - across.first, 100 * Dpi / 25.4, 1);
    EXPECT_NEAR(down.first, 25.4 * Dpi / 25.4, 1);
    EXPECT_NEAR(down.second - down.first, 50 * Dpi / 25.4, 1);
    EXPECT_EQ(BlackRun(page, Px(150), true).first, -1) << "no frame without the frame flag";
    ClosePreview();
}

TEST_F(Printing, TheFrameFlagFramesThePrintableAreaAndASmallerPaperClips) {
    CvelmoraDoc* doc = Open(PortraitDrawing(1).Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QImage page = PreviewPage();
    ASSERT_FALSE(page.isNull());
    // w = (int)(3.0 / 2.6458) = 1: a pen of 2 pixels centred on the printable area's outline.
    const int left = Px(19.1), right = static_cast<int>((2100 - 191) / (254.0 / 96));
    const int row = Px(150);
    // A run of 2w black pixels on each side of the printable area, on its outline.
    auto runAt = [&](int x) {
        int first = x, last = x;
        while (first > 0 && qGray(page.pixel(first - 1, row)) < 64)
            --first;
        while (last + 1 < page.width() && qGray(page.pixel(last + 1, row)) < 64)
            ++last;
        return std::make_pair(first, last + 1);
    };
    ASSERT_LT(qGray(page.pixel(left, row)), 64);
    EXPECT_EQ(runAt(left).second - runAt(left).first, 2);
    // An even-width pen has its extra pixel left of its line, as GDI draws it: the clip, inflated
    // by w, keeps both of its pixels on either side.
    EXPECT_LT(qGray(page.pixel(left - 1, row)), 64);
    EXPECT_LT(qGray(page.pixel(right - 1, row)), 64);
    EXPECT_LT(qGray(page.pixel(right, row)), 64);
    EXPECT_GT(qGray(page.pixel(left + 3, row)), 192);
    ClosePreview();

    // A paper of 150 x 150 mm ends before the rectangle's right side and the frame.
    AfxPrinterSetup().paperWidthMm = 150;
    AfxPrinterSetup().paperHeightMm = 150;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    page = PreviewPage();
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), Px(150), 1);
    // The frame's pixel left of the printable area begins the run of the rectangle.
    const auto across = BlackRun(page, Px(25.4 + 25), true);
    EXPECT_NEAR(across.first + 1, 19.1 * Dpi / 25.4, 1);
    EXPECT_NEAR(across.second - across.first - 1, 100 * Dpi / 25.4, 1) << "the rectangle fits";
    EXPECT_GT(qGray(page.pixel(page.width() - 3, Px(100))), 192) << "the frame lies beyond the paper";
    ClosePreview();
}

TEST_F(Printing, PreviewHidesTheFourBarsAndClosingShowsAllOfThem) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    CMainFrame* frame = Frame();
    CToolBar* bars[] = {&frame->TabToolBar, &frame->ToolsBar, &frame->EditBar, &frame->AttributeBar};
    frame->ShowControlBar(&frame->EditBar, FALSE, FALSE); // hidden by the user before
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(doc->PrintingNow, 1u);
    for (CToolBar* bar : bars) {
        EXPECT_FALSE(bar->IsWindowVisible());
    }
    ClosePreview();
    EXPECT_EQ(doc->PrintingNow, 0u);
    for (CToolBar* bar : bars) {
        EXPECT_TRUE(bar->IsWindowVisible());
    }
    EXPECT_EQ(frame->GetWidget()->findChild<QWidget*>("PrintPreview"), nullptr);
}

TEST_F(Printing, PrintSetupKeepsTheChoiceForTheNextJobAndCancelKeepsTheOldOne) {
    AfxSetPrintDialogHook([](BOOL setup, PrinterSetup& choice) {
        EXPECT_TRUE(setup);
        choice.paperWidthMm = 297;
        choice.paperHeightMm = 420;
        return IDOK;
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    EXPECT_EQ(AfxPrinterSetup().paperHeightMm, 420);
    AfxSetPrintDialogHook([](BOOL, PrinterSetup& choice) {
        choice.paperHeightMm = 100;
        return IDCANCEL;
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    EXPECT_EQ(AfxPrinterSetup().paperHeightMm, 420);
}

namespace {
// The page size of the PDF's first page in millimetres; (0, 0) when it names none.
QSizeF PdfPageMm(const fs::path& pdf) {
    const auto box = QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")
                         .match(QString::fromLatin1(ReadFile(pdf)));
    return box.hasMatch()
               ? QSizeF(box.captured(1).toDouble() * 25.4 / 72, box.captured(2).toDouble() * 25.4 / 72)
               : QSizeF();
}

// Prints through the print dialog answered with nothing but the PDF file to write.
void PrintTo(CvelmoraView* view, const fs::path& pdf) {
    AfxSetPrintDialogHook([=](BOOL setup, PrinterSetup& choice) {
        EXPECT_FALSE(setup);
        choice.outputFile = pdf.c_str();
        return IDOK;
    });
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}
} // namespace

TEST_F(Printing, ThePreviewBarActsOnClicksAndKeepsItsOnePageButtonsDisabled) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    QWidget* preview = Frame()->GetWidget()->findChild<QWidget*>("PrintPreview");
    ASSERT_NE(preview, nullptr);
    auto button = [&](const char* name) { return preview->findChild<QPushButton*>(name); };
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } bar[] = {
        {"PreviewPrint", "打印(&P)...", true}, {"PreviewNext", "下一页(&N)", false},
        {"PreviewPrev", "上一页(&V)", false},  {"PreviewNumPage", "两页(&T)", true},
        {"PreviewZoomIn", "放大(&I)", true},   {"PreviewZoomOut", "缩小(&O)", false},
        {"PreviewClose", "关闭(&C)", true},
    };
    for (const auto& b : bar) {
        QPushButton* shown = button(b.name);
        ASSERT_NE(shown, nullptr) << b.name;
        EXPECT_TRUE(shown->isVisible()) << b.name;
        EXPECT_EQ(shown->text(), QString::fromUtf8(b.text));
        EXPECT_EQ(shown->isEnabled(), b.enabled) << b.name << ": one page";
    }
    auto* status = preview->findChild<QLabel*>("PreviewStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "第 1 页");
    // The preview covers the whole work area, which grows when the frame hides its bars for it
    // and follows the frame's size.
    AfxPumpMessages();
    auto* window = qobject_cast<QMainWindow*>(Frame()->GetWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(preview->geometry(), window->centralWidget()->geometry());
    window->resize(window->width() - 40, window->height() - 30);
    AfxPumpMessages();
    EXPECT_EQ(preview->geometry(), window->centralWidget()->geometry()) << "after a resize";

    const QImage page = PreviewPage();
    QTest::mouseClick(button("PreviewNumPage"), Qt::LeftButton);
    EXPECT_EQ(button("PreviewNumPage")->text(), "一页(&O)");
    EXPECT_EQ(PreviewPage(), page) << "two pages of a one-page job show the one page";
    EXPECT_EQ(status->text(), "第 1 页");
    QTest::mouseClick(button("PreviewNumPage"), Qt::LeftButton);
    EXPECT_EQ(button("PreviewNumPage")->text(), "两页(&T)");

    QTest::mouseClick(button("PreviewZoomIn"), Qt::LeftButton);
    EXPECT_GT(PreviewPage().width(), page.width() * 14 / 10);
    EXPECT_TRUE(button("PreviewZoomOut")->isEnabled());
    QTest::mouseClick(button("PreviewZoomIn"), Qt::LeftButton);
    EXPECT_EQ(PreviewPage().width(), page.width() * 2);
    EXPECT_FALSE(button("PreviewZoomIn")->isEnabled()) << "the last zoom step";
    QTest::mouseClick(button("PreviewZoomOut"), Qt::LeftButton);
    QTest::mouseClick(button("PreviewZoomOut"), Qt::LeftButton);
    EXPECT_EQ(PreviewPage(), page);
    QTest::mouseClick(button("PreviewNext"), Qt::LeftButton);
    EXPECT_EQ(status->text(), "第 1 页") << "a disabled button does nothing";

    const fs::path pdf = folder / "from-preview.pdf";
    AfxSetPrintDialogHook([&](BOOL, PrinterSetup& choice) {
        choice.outputFile = pdf.c_str();
        return IDOK;
    });
    QTest::mouseClick(button("PreviewPrint"), Qt::LeftButton);
    AfxPumpMessages();
    EXPECT_EQ(ReadFile(pdf).substr(0, 4), "%PDF") << "the preview's print prints";
    EXPECT_EQ(doc->PrintingNow, 0u) << "and ends the preview";
    EXPECT_EQ(Frame()->GetWidget()->findChild<QWidget*>("PrintPreview"), nullptr);
}

TEST_F(Printing, PrintSetupsPaperAndOrientationReachTheNextPdfAndALandscapeDrawingPrintsLandscape) {
    CvelmoraDoc* doc = Open(StreamBuilder(NewDrawingSetBlock(PaperA4, OrientationLandscape, 0, 254.0 / 96,
                                                             254.0 / 96, RECT{191, 254, 191, 254}))
                                .Add(BlackRectangle()));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    const fs::path wide = folder / "wide.pdf";
    PrintTo(view, wide);
    const QSizeF a4 = PdfPageMm(wide);
    EXPECT_NEAR(a4.width(), 297.0, 0.2) << "the page's orientation, with nothing chosen";
    EXPECT_NEAR(a4.height(), 210.0, 0.2);

    WhenModalShows([](QWidget* setup) {
        auto* orientation = setup->findChild<QRadioButton*>("PrintSetupPortrait");
        ASSERT_NE(orientation, nullptr);
        EXPECT_FALSE(orientation->isChecked()) << "setup starts as the page is";
        EXPECT_TRUE(setup->findChild<QRadioButton*>("PrintSetupLandscape")->isChecked());
        auto* paper = setup->findChild<QComboBox*>("PrintSetupPaper");
        EXPECT_EQ(paper->currentText(), "A4");
        paper->setFocus();
        while (paper->currentText() != "A5" && paper->currentIndex() + 1 < paper->count()) {
            QTest::keyClick(paper, Qt::Key_Down);
        }
        QTest::mouseClick(orientation, Qt::LeftButton);
        QTest::mouseClick(setup->findChild<QPushButton*>("PrintSetupOk"), Qt::LeftButton);
    });
    AfxSetPrintDialogHook(nullptr);
    Frame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
    const fs::path chosen = folder / "chosen.pdf";
    PrintTo(view, chosen);
    const QSizeF a5 = PdfPageMm(chosen);
    EXPECT_NEAR(a5.width(), 148.0, 0.5) << "portrait A5, as chosen";
    EXPECT_NEAR(a5.height(), 210.0, 0.5);

    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    const QImage page = PreviewPage();
    EXPECT_NEAR(page.width(), Px(148.0), 1) << "the preview shows the chosen sheet";
    EXPECT_NEAR(page.height(), Px(210.0), 1);
    ClosePreview();
}

// ---- picture export

namespace {
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const std::string& b, size_t at) {
    uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

class Export : public RunningApp {
protected:
    CvelmoraDoc* OpenLine() {
        CvelmoraDoc* doc = Open(PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})));
        if (doc) {
            doc->SetModifiedFlag(TRUE);
        }
        return doc;
    }
    // Save As through the file dialog, answered with `path`.
    BOOL SaveAs(CvelmoraDoc* doc, const fs::path& path) {
        AfxSetFileDialogHook([path](CFileDialog&, CString& chosen) {
            chosen = path.c_str();
            return IDOK;
        });
        return doc->DoSave(nullptr);
    }
};
} // namespace

TEST_F(Export, ALineSavedAsBmpIsAThirtyTwoBitPictureOfItsBox) {
    CvelmoraDoc* doc = OpenLine();
    ASSERT_NE(doc, nullptr);
    const fs::path bmp = folder / "line.bmp";
    ASSERT_TRUE(SaveAs(doc, bmp));
    const std::string b = ReadFile(bmp);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), 21270u); // 54 + 408 x 52
    EXPECT_EQ(b.size(), 21270u);
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(U32(b, 18), 102u);
    EXPECT_EQ(U32(b, 22), 52u);
    EXPECT_EQ(U16(b, 28), 32u);
    // Rows bottom-up, four bytes a pixel.
    auto pixel = [&](int x, int y) {
        return U32(b, 54 + static_cast<size_t>(51 - y) * 408 + x * 4) & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(1, 1), 0x000000u);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    EXPECT_TRUE(doc->IsModified()) << "an export keeps the modified state";
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), CString("plan.zpd"));

    // The next Save asks for a name.
    int asked = 0;
    AfxSetFileDialogHook([&](CFileDialog&, CString&) {
        ++asked;
        return IDCANCEL;
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_EQ(asked, 1);
}

TEST_F(Export, PngInEitherCaseGivesTheSamePixels) {
    CvelmoraDoc* doc = OpenLine();
    ASSERT_NE(doc, nullptr);
    for (const char* name : {"line.png", "LINE.PNG"}) {
        const fs::path png = folder / name;
        ASSERT_TRUE(SaveAs(doc, png)) << name;
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG")) << name;
        EXPECT_EQ(image.size(), QSize(102, 52));
        EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, 0x000000u);
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_TRUE(messages.empty());
    }
}

// Qt has no GIF writer; the export writes one all the same, and it holds the drawing's pixels
// within the palette's error (a drawing of the standard colours comes back exact).
TEST_F(Export, GifSavedFromTheMenuHoldsThePixelsOfThePngExport) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(BlackRectangle()).Add(ThinLine({10, 10}, {110, 60})));
    ASSERT_NE(doc, nullptr);
    const fs::path png = folder / "plan.png", gif = folder / "plan.gif";
    ASSERT_TRUE(SaveAs(doc, png));
    ASSERT_TRUE(SaveAs(doc, gif));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(gif).substr(0, 3), "GIF");
    QImage expected, written;
    ASSERT_TRUE(expected.load(QString::fromStdString(png.string()), "PNG"));
    ASSERT_TRUE(written.load(QString::fromStdString(gif.string()), "GIF"));
    ASSERT_EQ(written.size(), expected.size());
    int worst = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = expected.pixel(x, y), b = written.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, GifPaletteError);
}

TEST_F(Export, EncodersAreFoundByAWholeExtensionInAnyCase) {
    const struct {
        const char* extension;
        bool found;
    } cases[] = {{"png", true}, {"PNG", true}, {"Jpeg", true}, {"bmp", true}, {"gif", true},
                 {"P", false},  {"PN", false}, {"", false},    {"png;", false}};
    for (const auto& c : cases) {
        CLSID clsid{};
        EXPECT_EQ(GetEncoderClsidByExtension(c.extension, &clsid), c.found) << c.extension;
    }
}

TEST_F(Export, RefusedExportsSayWhyAndLeaveTheTargetAsItWas) {
    const struct {
        StreamBuilder drawing;
        const char* name;
        const char* message;
    } cases[] = {
        {PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})), "plan.P", "保存图片失败,文件未写入."},
        {PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})), "plan.xyz", "保存图片失败,文件未写入."},
        {PortraitDrawing(), "empty.png", "当前图中没有可导出的图元."},
        {PortraitDrawing().Add(ThinLine({0, 0}, {20000, 10})), "wide.png", "图片尺寸过大,不能导出."},
    };
    for (const auto& c : cases) {
        messages.clear();
        CvelmoraDoc* doc = Open(c.drawing, "source.zpd");
        ASSERT_NE(doc, nullptr);
        const fs::path kept = folder / c.name;
        const fs::path fresh = folder / (std::string("new-") + c.name);
        WriteFile(kept, Bytes{'o', 'l', 'd'});
        EXPECT_FALSE(SaveAs(doc, kept)) << c.name;
        EXPECT_FALSE(SaveAs(doc, fresh)) << c.name;
        EXPECT_EQ(ReadFile(kept), "old") << c.name;
        EXPECT_FALSE(fs::exists(fresh)) << c.name;
        ASSERT_EQ(messages.size(), 2u) << c.name;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_FALSE(doc->GetPathName().IsEmpty()) << "a failed export keeps the drawing's own path";
        doc->OnCloseDocument();
    }
}

TEST_F(Export, SaveAfterAnExportToAnotherFolderDoesNotOverwriteTheDrawingThere) {
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "b");
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})), "a/plan.zpd");
    ASSERT_NE(doc, nullptr);
    WriteFile(folder / "b" / "plan.zpd", Bytes{'o', 't', 'h', 'e', 'r'});
    ASSERT_TRUE(SaveAs(doc, folder / "b" / "plan.png"));
    int asked = 0;
    AfxSetFileDialogHook([&](CFileDialog&, CString&) {
        ++asked;
        return IDCANCEL;
    });
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_EQ(asked, 1) << "Save asks for a name";
    EXPECT_EQ(ReadFile(folder / "b" / "plan.zpd"), "other");
}
