#include "app/shell/CommandLine.h"

#include "Delvane.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/base/FullPath.h"
#include "platform/base/MemoryBackedFile.h"
#include "platform/base/SafeSave.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Printing.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/TabControl.h"
#include "platform/wnd/WinApp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const Usage =
    "Usage: velmora [FILE.zpd]\n"
    "       velmora --export OUT.png|.jpg|.bmp|.gif|.tif FILE.zpd [--drawing N] [--dpi D]\n"
    "       velmora --print-pdf OUT.pdf FILE.zpd [--drawing N | --all]\n"
    "\n"
    "  --export OUT FILE    write the current drawing of FILE (or drawing N) as a picture in the\n"
    "                       format OUT's extension names (png, jpg, jpeg, bmp, gif, tif, tiff)\n"
    "  --print-pdf OUT FILE print the current drawing (or drawing N, or every drawing with --all,\n"
    "                       one page each) to a PDF at the page's true scale\n"
    "  --drawing N          the drawing at place N among the drawing tabs, 1 for the main drawing\n"
    "  --dpi D              pixels per inch of the picture, 10 to 1200 (the screen's when left out)\n"
    "  --all                every drawing of the document, in tab order\n"
    "  --help               show this text\n"
    "  --version            show the program's title and version\n"
    "\n"
    "No window is shown and no display is needed. Exit status: 0 done, 1 a file that cannot be\n"
    "read or written, 2 bad arguments; a failure prints one line on standard error.\n";

const char* const PictureExtensions[] = {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff"};

struct Job {
    bool print = false;
    CString out;  // as the platform takes paths (code page 936)
    CString file;
    int drawing = 0; // place among the tabs; 0 = the drawing the document opens at
    int dpi = 0;     // 0 = the screen's
    bool all = false;
};

struct Failure {
    int status;
    std::string line;
};

int Fail(const Failure& failure) {
    std::fprintf(stderr, "velmora: %s\n", failure.line.c_str());
    return failure.status;
}

Failure Bad(const std::string& line) {
    return {CommandLineBadArguments, line + " (velmora --help lists the options)"};
}

bool PositiveNumber(const char* text, int largest, int* value) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || n < 1 || n > largest) {
        return false;
    }
    *value = static_cast<int>(n);
    return true;
}

std::string ExtensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

// Reads the job from the arguments after the mode; false with the reason in *failure.
bool ParseJob(int argc, char** argv, Job& job, Failure& failure) {
    job.print = std::strcmp(argv[1], "--print-pdf") == 0;
    std::vector<std::string> paths;
    bool drawingGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--drawing" || arg == "--dpi") {
            if (!hasValue) {
                failure = Bad(arg + " needs a number");
                return false;
            }
            const char* value = argv[++i];
            if (arg == "--drawing" && PositiveNumber(value, 32, &job.drawing)) {
                drawingGiven = true;
            } else if (arg == "--dpi" && !job.print && PositiveNumber(value, 1200, &job.dpi) && job.dpi >= 10) {
            } else if (arg == "--dpi" && job.print) {
                failure = Bad("--dpi is an option of --export; a PDF keeps the page's true scale");
                return false;
            } else {
                failure = Bad(arg + " " + value + ": " +
                              (arg == "--drawing" ? "a drawing is 1 to 32" : "the dpi is 10 to 1200"));
                return false;
            }
        } else if (arg == "--all") {
            if (!job.print) {
                failure = Bad("--all is an option of --print-pdf");
                return false;
            }
            job.all = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            failure = Bad("unknown option " + arg);
            return false;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2) {
        failure = Bad(std::string(argv[1]) + " takes an output file and a drawing file");
        return false;
    }
    if (job.all && drawingGiven) {
        failure = Bad("--all and --drawing exclude each other");
        return false;
    }
    const std::string ext = ExtensionOf(paths[0]);
    bool known = false;
    if (job.print) {
        known = ext == "pdf";
    } else {
        for (const char* picture : PictureExtensions) {
            known |= ext == picture;
        }
    }
    if (!known) {
        failure = Bad(paths[0] + ": the output's extension must be " +
                      (job.print ? "pdf" : "png, jpg, jpeg, bmp, gif, tif or tiff"));
        return false;
    }
    job.out = GbkPathFromNative(paths[0]);
    job.file = GbkPathFromNative(paths[1]);
    if (AfxComparePath(AfxFullPath(job.out), AfxFullPath(job.file))) {
        failure = Bad(paths[0] + " is the drawing itself");
        return false;
    }
    return true;
}

CvelmoraView* ViewOf(CDocument& doc) {
    POSITION pos = doc.GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CvelmoraView*>(doc.GetNextView(pos))) {
            return view;
        }
    }
    return nullptr;
}

class RunningJob {
public:
    explicit RunningJob(const Job& job) : job_(job) {}

    int Run() {
        // Whatever the program would show in a message box becomes the job's one line.
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT type) {
            said_.push_back(Utf8FromGbk(text));
            const UINT buttons = type & 0xF;
            return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        AfxSetFileDialogHook([](CFileDialog&, CString&) { return IDCANCEL; });
        AfxSetDialogHook([](CDialog&) { return static_cast<INT_PTR>(IDCANCEL); });
        auto* app = dynamic_cast<CvelmoraApp*>(AfxGetApp());
        int status = CommandLineDone;
        if (!app || !app->StartForCommandLine()) {
            status = Fail({CommandLineFileFailed, Said("the program could not start")});
        } else {
            status = RunIn(*app);
        }
        if (app) {
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd) {
                app->m_pMainWnd->DestroyWindow();
            }
            app->ExitInstance();
        }
        AfxSetMessageBoxHook(nullptr);
        AfxSetFileDialogHook(nullptr);
        AfxSetDialogHook(nullptr);
        return status;
    }

private:
    // The first thing the program said, or `otherwise`.
    std::string Said(const std::string& otherwise) const { return said_.empty() ? otherwise : said_.front(); }

    std::string Native(const CString& path) const { return NativePathFromGbk(path); }

    int RunIn(CvelmoraApp& app) {
        CFile probe;
        CFileException error;
        if (!probe.Open(job_.file, CFile::modeRead | CFile::shareDenyWrite, &error)) {
            return Fail({CommandLineFileFailed,
                         "cannot read " + Native(job_.file) + ": " + std::strerror(error.m_lOsError)});
        }
        probe.Close();
        auto* doc = dynamic_cast<CvelmoraDoc*>(app.OpenDocumentFile(job_.file));
        CvelmoraView* view = doc ? ViewOf(*doc) : nullptr;
        if (!view) {
            return Fail({CommandLineFileFailed, Native(job_.file) + ": " + Said("the drawing cannot be opened")});
        }
        said_.clear(); // a notice at open (a drawing made whole) is no failure
        const int place = job_.all ? 1 : job_.drawing;
        if (place > 0 && !view->ChooseDrawingTab(place)) {
            const int count = view->DrawingTabs ? view->DrawingTabs->GetItemCount() - 1 : 1;
            return Fail(Bad(Native(job_.file) + " has " + std::to_string(count) + " drawing" +
                            (count == 1 ? "" : "s") + ", no drawing " + std::to_string(place)));
        }
        return job_.print ? Print(*view) : Export(*doc, *view);
    }

    int Export(CvelmoraDoc& doc, CvelmoraView& view) {
        if (job_.dpi > 0) {
            // The engine rescales every record to the new pixel size, as for a screen of that
            // resolution; the export then renders at zoom 1 in those pixels.
            PageGeometryRecord& g = view.PageGeometry;
            g.tenthsMmPerPixelX = g.tenthsMmPerPixelY = 254.0 / job_.dpi;
            zp7101(doc.DocumentStore, &g.paper, &g.orientation, &g.frame, &g.tenthsMmPerPixelX,
                   &g.tenthsMmPerPixelY, &g.margins);
            view.ReadDrawingSetBlock();
        }
        if (!doc.OnSaveDocument(job_.out)) {
            return Fail({CommandLineFileFailed, Native(job_.out) + ": " + Said("the picture was not written")});
        }
        return CommandLineDone;
    }

    int Print(CvelmoraView& view) {
        MemoryBackedFile pdf;
        if (!pdf.IsOpen()) {
            return Fail({CommandLineFileFailed, std::string("no memory for the PDF: ") + std::strerror(errno)});
        }
        // The paper is the drawing's own, with no unprintable edge: the page at its true scale.
        PrinterSetup& setup = AfxPrinterSetup();
        setup = PrinterSetup{};
        setup.outputFile = pdf.Path();
        // A sheet is named upright and turned for a landscape page, as print setup names it.
        const RECT& paper = view.PageGeometry.paperRect;
        const double wide = (paper.right - paper.left) / 10.0, high = (paper.bottom - paper.top) / 10.0;
        setup.paperWidthMm = std::min(wide, high);
        setup.paperHeightMm = std::max(wide, high);
        setup.landscape = wide > high ? TRUE : FALSE;
        view.PrintEveryDrawing = job_.all ? TRUE : FALSE;
        view.SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        view.PrintEveryDrawing = FALSE;
        const std::string bytes = pdf.Content();
        if (!said_.empty() || bytes.compare(0, 5, "%PDF-") != 0) {
            return Fail({CommandLineFileFailed, Said("printing to the PDF failed")});
        }
        // The rename would replace a read-only file, which a save must not do (as for documents).
        const DWORD attributes = GetFileAttributes(job_.out);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            return Fail({CommandLineFileFailed, "cannot write " + Native(job_.out) + ": the file is read-only"});
        }
        CFileException error;
        const BOOL saved = SaveFileSafely(
            job_.out,
            [&bytes](CFile& file) {
                for (size_t at = 0; at < bytes.size();) {
                    const UINT n = static_cast<UINT>(std::min<size_t>(bytes.size() - at, 1u << 30));
                    file.Write(bytes.data() + at, n);
                    at += n;
                }
            },
            &error);
        if (!saved) {
            return Fail({CommandLineFileFailed,
                         "cannot write " + Native(job_.out) + ": " + std::strerror(error.m_lOsError)});
        }
        return CommandLineDone;
    }

    const Job& job_;
    std::vector<std::string> said_;
};

} // namespace

int RunCommandLine(int argc, char** argv) {
    if (argc < 2 || std::strncmp(argv[1], "--", 2) != 0) {
        return -1;
    }
    const std::string mode = argv[1];
    if (mode == "--help") {
        std::fputs(Usage, stdout);
        return CommandLineDone;
    }
    if (mode == "--version") {
        CString title;
        AfxLoadString(IDR_MAINFRAME, title);
        std::printf("%s\n", Utf8FromGbk(title).c_str());
        return CommandLineDone;
    }
    if (mode != "--export" && mode != "--print-pdf") {
        return Fail(Bad("unknown option " + mode));
    }
    Job job;
    Failure failure;
    if (!ParseJob(argc, argv, job, failure)) {
        return Fail(failure);
    }
    AfxWinInitWithoutDisplay();
    AfxSetCommandLine({});
    const int status = RunningJob(job).Run();
    AfxWinTerm();
    return status;
}
