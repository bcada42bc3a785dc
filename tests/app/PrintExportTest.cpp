#include "AppFixture.h"
#include "support/ModalScript.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>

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
        return preview->findChild<QLabel*>()->pixmap().toImage();
    }
    void ClosePreview() {
        auto* close = Frame()->GetWidget()->findChild<QPushButton*>("PreviewClose");
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        AfxPumpMessages();
    }
};

// The black run of a row or column: first and one past last black pixel.
std::pair<int, int> BlackRun(const QImage& image, int fixed, bool row) {
    const int n = row ? image.width() : image.height();
    int first = -1, last = -1;
    for (int i = 0; i < n; ++i) {
        const QRgb p = row ? image.pixel(i, fixed) : image.pixel(fixed, i);
        if (qGray(p) < 64) {
            first = first < 0 ? i : first;
            last = i + 1;
        }
    }
    return {first, last};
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
    // The platform's even-width pen lies right of its line, so the clip, inflated by w, keeps one
    // of its pixels on the right side.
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
    const auto across = BlackRun(page, Px(25.4 + 25), true);
    EXPECT_NEAR(across.first, 19.1 * Dpi / 25.4, 1);
    EXPECT_NEAR(across.second - across.first, 100 * Dpi / 25.4, 1) << "the rectangle fits";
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

TEST_F(Export, EncodersAreFoundByAWholeExtensionInAnyCase) {
    const struct {
        const char* extension;
        bool found;
    } cases[] = {{"png", true}, {"PNG", true}, {"Jpeg", true}, {"bmp", true},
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
