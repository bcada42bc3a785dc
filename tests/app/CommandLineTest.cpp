// The program run from the command line as a report generator runs it: a process of its own with
// no display, whose picture must be the one the menu's export writes, whose PDF keeps the page's
// true scale, and whose failures each give their exit status and one line, writing nothing.

#include "AppFixture.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <set>

using namespace app_fixture;

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The program itself, with no display of any kind in its environment.
ProgramRun RunProgram(const QStringList& arguments, const fs::path& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(name);
    }
    environment.insert("HOME", QString::fromStdString((folder / "home").string()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(VELMORA_PROGRAM, arguments);
    ProgramRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the program did not end on its own: " << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// A 100 mm horizontal line from the printable corner and a short one below it in red.
StreamBuilder RulerDrawing() {
    const float hundredMm = static_cast<float>(1000.0 / (254.0 / 96));
    LineRecord red{};
    red.pen = {LineThickSolid, 9};
    red.from = {20, 60};
    red.to = {220, 160};
    return PortraitDrawing().Add(ThinLine({0, 20}, {hundredMm, 20})).Add(RecordBytes(ElementLine, red));
}

// The ruler drawing with a second drawing whose only element is a short line.
StreamBuilder TwoDrawings() {
    StreamBuilder drawing = RulerDrawing();
    DrawingSetBlock& head = drawing.Head();
    CString name = GbkFromUtf8("测厚附图");
    std::memcpy(head.drawings[1].name, name.GetString(), static_cast<size_t>(name.GetLength()));
    head.drawingOrder[head.drawingCount++] = 1;
    Bytes line = ThinLine({50, 50}, {90, 300});
    reinterpret_cast<ElementHeader*>(line.data())->drawingBit = head.drawings[1].ownBit;
    return drawing.Add(line);
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

class CommandLine : public RunningApp {
protected:
    // The menu's Save As under `path`, as a person chooses it in the file dialog.
    void MenuExport(CvelmoraDoc* doc, const fs::path& path) {
        AfxSetFileDialogHook([path](CFileDialog&, CString& chosen) {
            chosen = path.c_str();
            return IDOK;
        });
        EXPECT_TRUE(doc->DoSave(nullptr)) << path;
    }
    QString At(const std::string& name) const { return QString::fromStdString((folder / name).string()); }
};

} // namespace

TEST_F(CommandLine, ExportWritesThePictureOfTheMenusExportByteForByte) {
    WriteFile(folder / "two.zpd", TwoDrawings().Build());
    CvelmoraDoc* doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile((folder / "two.zpd").c_str()));
    ASSERT_NE(doc, nullptr);
    for (const char* ext : {"png", "bmp", "gif", "jpg", "tif"}) {
        const std::string menu = std::string("menu.") + ext, cli = std::string("cli.") + ext;
        MenuExport(doc, folder / menu);
        const ProgramRun run = RunProgram({"--export", At(cli), At("two.zpd")}, folder);
        EXPECT_EQ(run.status, 0) << ext << ": " << run.err;
        EXPECT_EQ(run.err, "") << ext;
        const std::string bytes = ReadFile(folder / cli);
        EXPECT_FALSE(bytes.empty()) << ext;
        EXPECT_TRUE(bytes == ReadFile(folder / menu)) << ext << ": the pictures differ";
    }
    // The second drawing, chosen by its tab as a person chooses it.
    CvelmoraView* view = ViewOf(doc);
    ASSERT_TRUE(view->ChooseDrawingTab(2));
    MenuExport(doc, folder / "menu-2.png");
    const ProgramRun second = RunProgram({"--export", At("cli-2.png"), At("two.zpd"), "--drawing", "2"}, folder);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(ReadFile(folder / "cli-2.png") == ReadFile(folder / "menu-2.png"));
    EXPECT_FALSE(ReadFile(folder / "cli-2.png") == ReadFile(folder / "cli.png"));
}

TEST_F(CommandLine, DpiScalesThePictureWithTheDrawing) {
    WriteFile(folder / "ruler.zpd", RulerDrawing().Build());
    const ProgramRun at96 = RunProgram({"--export", At("96.png"), At("ruler.zpd")}, folder);
    const ProgramRun at192 = RunProgram({"--export", At("192.png"), At("ruler.zpd"), "--dpi", "192"}, folder);
    ASSERT_EQ(at96.status, 0) << at96.err;
    ASSERT_EQ(at192.status, 0) << at192.err;
    const QImage small(At("96.png")), large(At("192.png"));
    ASSERT_FALSE(small.isNull());
    ASSERT_FALSE(large.isNull());
    // 100 mm is 378 pixels at 96 dpi and 756 at 192.
    EXPECT_NEAR(small.width(), 378, 2);
    EXPECT_NEAR(large.width(), 2 * small.width(), 3);
}

namespace {
// The page boxes of a PDF, in points.
std::vector<std::pair<double, double>> PageBoxes(const std::string& pdf) {
    std::vector<std::pair<double, double>> boxes;
    const QRegularExpression box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    for (auto it = box.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return boxes;
}

// The first page rasterised in grey at `dpi`.
QImage Rasterised(const fs::path& pdf, int dpi) {
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftoppm is missing: install poppler-utils (tools/install-deps)";
        return {};
    }
    const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    QProcess run;
    run.start(tool, {"-r", QString::number(dpi), "-gray", "-singlefile", "-f", "1", "-l", "1",
                     QString::fromStdString(pdf.string()), QString::fromStdString(prefix.string())});
    run.waitForFinished(60000);
    // A page at 720 dpi is beyond Qt's default limit for a picture to read.
    QImageReader::setAllocationLimit(1024);
    return QImage(QString::fromStdString(prefix.string() + ".pgm"));
}
} // namespace

TEST_F(CommandLine, PrintPdfKeepsTheA4PageAndTheTrueLengthOfALine) {
    WriteFile(folder / "two.zpd", TwoDrawings().Build());
    const ProgramRun run = RunProgram({"--print-pdf", At("plan.pdf"), At("two.zpd")}, folder);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string pdf = ReadFile(folder / "plan.pdf");
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    const auto boxes = PageBoxes(pdf);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0].first, 595.3, 0.5);
    EXPECT_NEAR(boxes[0].second, 841.9, 0.5);

    // The 100 mm line, measured on the page rasterised at 720 dpi: ten pixels a point.
    const QImage page = Rasterised(folder / "plan.pdf", 720);
    ASSERT_FALSE(page.isNull());
    const int row = static_cast<int>((25.4 + 20 * 254.0 / 96 / 10) * 720 / 25.4 + 0.5);
    int longest = 0;
    for (int y = row - 8; y <= row + 8; ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest / 10.0, 283.46, 0.5) << "the line is " << longest / 10.0 << " pt";

    const ProgramRun all = RunProgram({"--print-pdf", At("all.pdf"), At("two.zpd"), "--all"}, folder);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(PageBoxes(ReadFile(folder / "all.pdf")).size(), 2u) << "one page a drawing";

    // A landscape page prints on a landscape sheet.
    WriteFile(folder / "wide.zpd",
              StreamBuilder(NewDrawingSetBlock(PaperA4, OrientationLandscape, 0, 254.0 / 96, 254.0 / 96,
                                               RECT{191, 254, 191, 254}))
                  .Add(ThinLine({0, 20}, {300, 20}))
                  .Build());
    const ProgramRun wide = RunProgram({"--print-pdf", At("wide.pdf"), At("wide.zpd")}, folder);
    ASSERT_EQ(wide.status, 0) << wide.err;
    const auto wideBoxes = PageBoxes(ReadFile(folder / "wide.pdf"));
    ASSERT_EQ(wideBoxes.size(), 1u);
    EXPECT_NEAR(wideBoxes[0].first, 841.9, 0.5);
    EXPECT_NEAR(wideBoxes[0].second, 595.3, 0.5);
}

TEST_F(CommandLine, FailuresGiveTheirStatusAndOneLineAndWriteNothing) {
    WriteFile(folder / "ruler.zpd", RulerDrawing().Build());
    WriteFile(folder / "broken.zpd", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'd', 'r', 'a', 'w', 'i', 'n', 'g'});
    WriteFile(folder / "empty.zpd", PortraitDrawing().Build());
    const struct Case {
        QStringList arguments;
        int status;
    } cases[] = {
        {{"--export"}, 2},
        {{"--frobnicate"}, 2},
        {{"--export", "out.png"}, 2},
        {{"--export", "out.xyz", "ruler.zpd"}, 2},
        {{"--export", "out.pdf", "ruler.zpd"}, 2},
        {{"--print-pdf", "out.png", "ruler.zpd"}, 2},
        {{"--export", "out.png", "ruler.zpd", "--drawing"}, 2},
        {{"--export", "out.png", "ruler.zpd", "--drawing", "0"}, 2},
        {{"--export", "out.png", "ruler.zpd", "--drawing", "2"}, 2},
        {{"--export", "out.png", "ruler.zpd", "--dpi", "5"}, 2},
        {{"--export", "out.png", "ruler.zpd", "--all"}, 2},
        {{"--print-pdf", "out.pdf", "ruler.zpd", "--dpi", "300"}, 2},
        {{"--print-pdf", "out.pdf", "ruler.zpd", "--all", "--drawing", "1"}, 2},
        {{"--export", "ruler.png", "ruler.png"}, 2},
        {{"--export", "out.png", "missing.zpd"}, 1},
        {{"--print-pdf", "out.pdf", "missing.zpd"}, 1},
        {{"--export", "out.png", "broken.zpd"}, 1},
        {{"--export", "out.png", "empty.zpd"}, 1},
        {{"--export", "ruler.zpd/out.png", "ruler.zpd"}, 1},
        {{"--print-pdf", "nowhere/out.pdf", "ruler.zpd"}, 1},
        {{"--print-pdf", "kept.pdf", "ruler.zpd"}, 1},
        {{"--export", "kept.png", "ruler.zpd"}, 1},
    };
    fs::create_directories(folder / "home");
    // Read-only outputs stay as they are, as a read-only document does.
    for (const char* kept : {"kept.pdf", "kept.png"}) {
        WriteFile(folder / kept, Bytes{'o', 'l', 'd'});
        fs::permissions(folder / kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const auto before = Entries(folder);
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(' ').toStdString();
        const ProgramRun run = RunProgram(c.arguments, folder);
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
        EXPECT_EQ(run.err.rfind("velmora: ", 0), 0u) << what << ": " << run.err;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(Entries(folder), before) << what << ": something was written";
    }
    EXPECT_EQ(ReadFile(folder / "kept.pdf"), "old");
    EXPECT_EQ(ReadFile(folder / "kept.png"), "old");
}

TEST_F(CommandLine, HelpListsTheOptionsAndVersionNamesTheProgram) {
    const ProgramRun help = RunProgram({"--help"}, folder);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--export", "--print-pdf", "--drawing", "--dpi", "--all", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ProgramRun version = RunProgram({"--version"}, folder);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Tamsvel制图 2.0\n");
    EXPECT_EQ(version.err, "");
}
