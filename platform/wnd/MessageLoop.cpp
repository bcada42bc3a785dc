// The application's start and end (AfxWinInit, AfxWinMain, the Chinese Qt catalogues), the message
// loop, pumping and the idle-time updates of frames and windows. Relies on QApplication.
#include "platform/wnd/MessageLoop.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/QtBridge.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>
#include <memory>

namespace {
QApplication* ownedApplication = nullptr;
bool mainLoopRunning = false;

int argcStore = 1;
char programName[] = "velmora";
char* argvStore[] = {programName, nullptr};

// The program speaks Chinese everywhere, so do Qt's own dialogs and buttons (file dialogs, the
// overwrite question, message-box buttons, the printer and page dialogs): the Chinese locale, in which
// the file dialog names file types, and Qt's Chinese catalogues as Debian installs them. Core,
// Gui, Widgets and PrintSupport, all the modules the platform uses, are translated in qtbase's.
// Without the catalogue the texts stay Qt's English ones.
void LoadQtTranslations() {
    static QCoreApplication* translated = nullptr;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application == translated) {
        return;
    }
    translated = application;
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    for (const char* catalogue : {"qtbase"}) {
        auto* translator = new QTranslator(application);
        if (translator->load(chinese, catalogue, "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

void CreateApplication(int& argc, char** argv) {
    if (!QApplication::instance()) {
        ownedApplication = CreateQtApplication(argc, argv);
    }
    // The program ends when its main window goes, not when Qt sees no window left.
    QApplication::setQuitOnLastWindowClosed(false);
    LoadQtTranslations();
}
} // namespace

void AfxWinInit() {
    CreateApplication(argcStore, argvStore);
}

void AfxWinInitWithoutDisplay() {
    // Windows are drawn into memory. Qt's own notices (no runtime folder, hints the platform
    // ignores) would be lines on standard error, where a job's caller reads its one failure line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    CreateApplication(argcStore, argvStore);
}

// Qt's own globals are gone by the time exit handlers run, so the window system ends here, while
// main (or a test program's environment) is still running.
void AfxWinTerm() {
    if (ownedApplication) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete ownedApplication;
        ownedApplication = nullptr;
    }
}

void UpdateWindowsCmdUI(CWnd* mainWnd) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(mainWnd)) {
        frame->OnUpdateFrameMenuAndBars();
    }
}

BOOL PreTranslateThroughWindows(MSG* msg) {
    for (CWnd* wnd = CWnd::FromHandle(msg->hwnd); wnd; wnd = wnd->GetParent()) {
        if (wnd->PreTranslateMessage(msg)) {
            return TRUE;
        }
    }
    return FALSE;
}

void AfxPumpMessages() {
    AfxWinInit();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (CWinApp* app = AfxGetApp()) {
        app->OnIdle(0);
    }
}

int RunMessageLoop(CWinApp* app) {
    AfxWinInit();
    // Idle time: after the queue drains, the updates of menus, bars and panes run once; the timer
    // coalesces bursts of events into one pass.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(50);
    QObject::connect(&idle, &QTimer::timeout, [app] {
        LONG count = 0;
        while (app->OnIdle(count++)) {
        }
    });
    auto* dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &idle, [&idle] {
        if (!idle.isActive()) {
            idle.start();
        }
    });
    QApplication::setQuitOnLastWindowClosed(false);
    mainLoopRunning = true;
    QApplication::exec();
    mainLoopRunning = false;
    return app->ExitInstance();
}

int AfxWinMain(int argc, char** argv) {
    static int qtArgc = 1;
    static char* qtArgv[2] = {argv && argc > 0 ? argv[0] : programName, nullptr};
    CreateApplication(qtArgc, qtArgv);
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    AfxSetCommandLine(arguments);
    CWinApp* app = AfxGetApp();
    if (!app) {
        return -1;
    }
    if (!app->InitInstance()) {
        // The framework's rule: a failed start-up still gets ExitInstance, but no message loop.
        int code = app->ExitInstance();
        AfxWinTerm();
        return code == 0 ? -1 : code;
    }
    int code = app->Run();
    AfxWinTerm();
    return code;
}

// Called when the main window goes away: the loop ends, as WM_QUIT ends it.
void AfxPostQuitMessage(int code) {
    // Only the main loop ends: without one (a test driving the program) a quit would stay pending
    // and end every later modal loop at once.
    if (mainLoopRunning && QApplication::instance()) {
        QApplication::exit(code);
    }
}
