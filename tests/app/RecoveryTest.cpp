// Recovery copies as a person meets them: work drawn with the mouse survives a killed program and
// is offered at the next start, the copies are private, a save, a confirmed close and a clean exit
// take them away, and a declined copy goes only when the person says so.

#include "AppFixture.h"
#include "app/shell/Recovery.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/BackgroundWriter.h"
#include "platform/base/UserData.h"
#include "support/DamagedDocuments.h"
#include "support/ModalScript.h"

#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest/QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <csignal>
#include <sys/stat.h>
#include <thread>

using namespace app_fixture;

namespace {

fs::path RecoveryFolder(const fs::path& folder) {
    return folder / "data" / "velmora" / "recovery";
}

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    if (fs::exists(dir)) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// A copy left by a process that has ended: its stream and its side file, as the program writes them.
void LeaveCopy(const fs::path& folder, const std::string& name, const std::string& title, const Bytes& stream,
               const std::string& process = "999999999 1") {
    const fs::path dir = RecoveryFolder(folder);
    fs::create_directories(dir);
    WriteFile(dir / (name + ".stream"), stream);
    const std::string side = "velmora recovery 1\nprocess=" + process + "\npath=\ntitle=" + title +
                             "\ntime=1766600000\nsize=" + std::to_string(stream.size()) + "\n";
    WriteFile(dir / (name + ".side"), Bytes(side.begin(), side.end()));
}

// The program started as a person starts it, with what it offers answered by `atStart`.
class RecoveryStart : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeProgramFolder("recovery");
        AfxSetMessageBoxHook([this](const CString& text, const CString&, UINT) {
            messages.push_back(Utf8FromGbk(text));
            return answers.empty() ? IDOK : [&] {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }();
        });
        AfxWinInit();
        AfxSetCommandLine({});
    }
    void TearDown() override {
        Quit();
        AfxSetMessageBoxHook(nullptr);
        AfxPumpMessages();
        fs::remove_all(folder);
    }
    // Starts the program; `dialog` plays the recovery dialog when it shows.
    bool Start(std::function<void(QWidget*)> dialog = {}) {
        if (dialog) {
            WhenModalShows(std::move(dialog));
        }
        app = std::make_unique<CvelmoraApp>();
        return app->InitInstance();
    }
    // A clean exit: every document closed with the save question answered No.
    void Quit() {
        if (!app) {
            return;
        }
        answers = {IDNO, IDNO, IDNO};
        if (app->m_pMainWnd) {
            app->CloseAllDocuments(TRUE);
            app->m_pMainWnd->DestroyWindow();
        }
        app->ExitInstance();
        app.reset();
    }
    std::vector<CvelmoraDoc*> Documents() const {
        std::vector<CvelmoraDoc*> docs;
        for (POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* t = app->m_pDocManager->GetNextDocTemplate(pos);
            for (POSITION d = t->GetFirstDocPosition(); d;) {
                docs.push_back(dynamic_cast<CvelmoraDoc*>(t->GetNextDoc(d)));
            }
        }
        return docs;
    }
    static QListWidget* CopyList(QWidget* dialog) { return dialog->findChild<QListWidget*>(); }

    fs::path folder;
    std::vector<std::string> messages;
    std::vector<int> answers;
    std::unique_ptr<CvelmoraApp> app;
};

// Five lines drawn with the line tool in a new document, each ended from the context menu. The
// tool's button stays down after a line, so each later line presses it twice (up, then down).
std::string FiveLinesScript(const fs::path& before) {
    std::string script = "dialog 170\npress 1\ncmd 57600\n";
    for (int i = 0; i < 5; ++i) {
        const int y = 200 + 40 * i;
        script += std::string(i == 0 ? "" : "cmd 32811\n") + "cmd 32811\nclick 200 " + std::to_string(y) + "\nclick 500 " + std::to_string(y) +
                  "\nanswer menu 32851\nrclick 500 " + std::to_string(y) + "\n";
    }
    script += "store " + before.string() + "\nwait 120000\n";
    return script;
}

} // namespace

TEST_F(RecoveryStart, FiveLinesOfAKilledProgramAreOfferedAndComeBackAsTheyWereInMemory) {
    const fs::path script = folder / "five.drive", before = folder / "before.bin";
    const std::string text = FiveLinesScript(before);
    WriteFile(script, Bytes(text.begin(), text.end()));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DRIVE_TMP", QString::fromStdString(folder.string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(VELMORA_DRIVE, {QString::fromStdString(script.string())});
    ASSERT_TRUE(program.waitForStarted());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(before) && fs::file_size(before) > 0; }, 30000))
        << program.readAllStandardError().toStdString();
    std::this_thread::sleep_until(started + std::chrono::seconds(35));
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    program.waitForFinished();

    const fs::path dir = RecoveryFolder(folder);
    ASSERT_EQ(FilesIn(dir, ".stream").size(), 1u) << "a copy within the interval of 30 seconds";
    EXPECT_EQ(ModeOf(dir), 0700u);
    for (const auto& extension : {".stream", ".side"}) {
        for (const fs::path& file : FilesIn(dir, extension)) {
            EXPECT_EQ(ModeOf(file), 0600u) << file;
        }
    }

    size_t offered = 0;
    ASSERT_TRUE(Start([&](QWidget* dialog) {
        offered = CopyList(dialog) ? static_cast<size_t>(CopyList(dialog)->count()) : 0;
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    }));
    EXPECT_EQ(offered, 1u);
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    CvelmoraDoc* doc = docs[0];
    EXPECT_TRUE(ContentOf(*doc->DocumentStore) == [&] {
        const std::string b = ReadFile(before);
        return Bytes(b.begin(), b.end());
    }()) << "the stream as it was in memory before the kill";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(Utf8FromGbk(doc->GetTitle()).find("(已恢复)"), std::string::npos) << Utf8FromGbk(doc->GetTitle());
    EXPECT_TRUE(doc->GetPathName().IsEmpty()) << "saved where the person chooses";
    // The five lines on the screen.
    POSITION pos = doc->GetFirstViewPosition();
    auto* view = dynamic_cast<CvelmoraView*>(doc->GetNextView(pos));
    ASSERT_NE(view, nullptr);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    AfxPumpMessages();
    const QImage screen = view->GetSurface()->copy();
    const auto& g = view->PageGeometry;
    int lines = 0;
    RecordWalker walk(*doc->DocumentStore);
    while (walk.Next() == WalkStep::Record) {
        if (walk.Kind() == ElementLine) {
            const auto line = walk.FixedAs<LineRecord>();
            const int x = static_cast<int>((line.from.x + line.to.x) / 2 * g.zoom) + g.printableRect.left +
                          view->ViewportOrigin.x;
            const int y = static_cast<int>((line.from.y + line.to.y) / 2 * g.zoom) + g.printableRect.top +
                          view->ViewportOrigin.y;
            EXPECT_LT(qGray(screen.pixel(x, y)), 64) << "the middle of line " << lines << " is on the screen";
            ++lines;
        }
    }
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(view->State.selectedCount, 1u) << "the last line drawn is selected, as it was";
    EXPECT_EQ(FilesIn(dir, ".stream").size(), 1u) << "a recovered copy stays until the work is saved";

    // A close the person confirms without saving takes the copy away.
    answers = {IDNO};
    doc->OnCloseDocument();
    RecoveryCopies::Active()->Writer().Wait();
    EXPECT_TRUE(FilesIn(dir, ".stream").empty());
    EXPECT_TRUE(FilesIn(dir, ".side").empty());
}

TEST_F(RecoveryStart, DeclinedCopiesAreKeptOrDeletedAsThePersonAnswers) {
    LeaveCopy(folder, "1-1-1", "plan.zpd", PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})).Build());
    LeaveCopy(folder, "1-1-2", "other.zpd", PortraitDrawing().Add(ThinLine({30, 10}, {30, 60})).Build());
    // A copy of a process that runs is that process's own: never offered.
    LeaveCopy(folder, "1-1-3", "running.zpd", PortraitDrawing().Build(), CurrentProcessTag());
    const fs::path dir = RecoveryFolder(folder);

    // Esc declines both; No keeps them for the next start.
    answers = {IDNO};
    size_t offered = 0;
    ASSERT_TRUE(Start([&](QWidget* dialog) {
        offered = CopyList(dialog) ? static_cast<size_t>(CopyList(dialog)->count()) : 0;
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    }));
    EXPECT_EQ(offered, 2u);
    EXPECT_TRUE(Documents().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("是否删除"), std::string::npos) << messages[0];
    EXPECT_EQ(FilesIn(dir, ".stream").size(), 3u);
    Quit();

    // Only the second recovered (the first row unchosen by a click), then Yes deletes the first.
    messages.clear();
    answers = {IDYES};
    ASSERT_TRUE(Start([&](QWidget* dialog) {
        QListWidget* list = CopyList(dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        ClickListRow(list, 0);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    }));
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_NE(Utf8FromGbk(docs[0]->GetTitle()).find("other.zpd"), std::string::npos);
    ASSERT_EQ(messages.size(), 1u) << "the declined one is asked about";
    EXPECT_FALSE(fs::exists(dir / "1-1-1.stream"));
    EXPECT_FALSE(fs::exists(dir / "1-1-1.side"));
    EXPECT_TRUE(fs::exists(dir / "1-1-2.stream")) << "the recovered one stays until saved";
    Quit();
}

// A copy cut short (the battery died while the disk wrote it): what is whole is offered as a damaged
// document is, with one message, and the copy stays until the recovered document is saved.
TEST_F(RecoveryStart, ADamagedCopyIsOfferedWithWhatIsWholeAndKept) {
    const std::vector<DamagedDocument> corpus = DamagedDocumentCorpus(PortraitDrawing().Head());
    ASSERT_FALSE(corpus.empty());
    const DamagedDocument& damaged = corpus.front();
    ASSERT_GE(damaged.wholeRecords, 1u) << damaged.name;
    LeaveCopy(folder, "1-1-1", "plan.zpd", damaged.bytes);
    ASSERT_TRUE(Start([&](QWidget* dialog) {
        ASSERT_NE(CopyList(dialog), nullptr);
        EXPECT_EQ(CopyList(dialog)->count(), 1);
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
    }));
    const auto docs = Documents();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(docs[0]->IsModified());
    EXPECT_TRUE(ContentOf(*docs[0]->DocumentStore) == damaged.repaired) << damaged.name;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(" " + std::to_string(damaged.wholeRecords) + " 个图元"), std::string::npos)
        << messages[0];
    EXPECT_TRUE(fs::exists(RecoveryFolder(folder) / "1-1-1.stream"));
    Quit();
}

namespace {
// The running program with copies every second.
class RecoveryWhileWorking : public RunningApp {
protected:
    void SetUp() override {
        RunningApp::SetUp();
        app->WriteProfileInt("Recovery", "Interval", 1);
        RecoveryCopies::Stop();
        RecoveryCopies::Start(*app);
        ASSERT_NE(RecoveryCopies::Active(), nullptr);
        dir = RecoveryFolder(folder);
    }
    // A rectangle drawn with the rectangle tool: two clicks on the page.
    void DrawRectangle(CvelmoraView* view, int x, int y) {
        // The tool's button toggles, and the last tool's stays pressed: a second press arms it.
        for (int press = 0; press < 2 && view->State.armedTool != ElementRectangle; ++press) {
            Frame()->SendMessage(WM_COMMAND, ElementRectangle, 0);
            AfxPumpMessages();
        }
        const auto& g = view->PageGeometry;
        for (QPoint p : {QPoint(x, y), QPoint(x + 60, y + 40)}) {
            const QPoint at(p.x() + g.printableRect.left + view->ViewportOrigin.x,
                            p.y() + g.printableRect.top + view->ViewportOrigin.y);
            QTest::mouseMove(view->GetWidget(), at);
            QTest::mouseClick(view->GetWidget(), Qt::LeftButton, {}, at);
            AfxPumpMessages();
        }
    }
    // Lets the timer take its copy and the writer finish it.
    bool CopyTaken() {
        const bool taken = WaitUntil(
            [&] {
                RecoveryCopies::Active()->Writer().Wait();
                return FilesIn(dir, ".side").size() == 1;
            },
            5000);
        RecoveryCopies::Active()->Writer().Wait();
        return taken;
    }
    bool CopyGone() {
        RecoveryCopies::Active()->Writer().Wait();
        return FilesIn(dir, ".stream").empty() && FilesIn(dir, ".side").empty();
    }
    fs::path dir;
};
} // namespace

TEST_F(RecoveryWhileWorking, ACopyFollowsAChangeAndGoesWithASaveAConfirmedCloseAndAnExit) {
    CvelmoraDoc* doc = Open(PortraitDrawing().Add(ThinLine({10, 10}, {110, 60})));
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    // Unchanged, nothing is copied however long it stays open.
    AfxPumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    AfxPumpMessages();
    EXPECT_TRUE(CopyGone());

    DrawRectangle(view, 100, 100);
    ASSERT_TRUE(doc->IsModified());
    ASSERT_TRUE(CopyTaken());
    const auto streams = FilesIn(dir, ".stream");
    ASSERT_EQ(streams.size(), 1u);
    const std::string copy = ReadFile(streams[0]);
    const Bytes store = ContentOf(*doc->DocumentStore);
    EXPECT_TRUE(Bytes(copy.begin(), copy.end()) == store) << "the stream as it is in memory";
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(streams[0]), 0600u);
    EXPECT_EQ(ModeOf(FilesIn(dir, ".side")[0]), 0600u);
    const std::string side = ReadFile(FilesIn(dir, ".side")[0]);
    EXPECT_NE(side.find("path=" + (folder / "plan.zpd").string()), std::string::npos) << side;

    // Saved: the copy goes.
    AfxSetFileDialogHook(nullptr);
    Frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    AfxPumpMessages();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(CopyGone());

    // Changed again, then closed with the save question answered No.
    DrawRectangle(view, 200, 200);
    ASSERT_TRUE(doc->IsModified());
    ASSERT_TRUE(CopyTaken()) << doc->ChangeCount << " " << doc->CopiedChangeCount;
    answer = IDNO;
    Frame()->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    AfxPumpMessages();
    EXPECT_TRUE(CopyGone()) << "a confirmed close";

    // A new document that was never saved is copied too; a clean exit leaves nothing.
    answer = IDOK;
    CvelmoraDoc* fresh = Open(PortraitDrawing(), "fresh.zpd");
    ASSERT_NE(fresh, nullptr);
    DrawRectangle(ViewOf(fresh), 50, 50);
    ASSERT_TRUE(CopyTaken());
    answer = IDNO;
    EndProgram(app);
    EXPECT_TRUE(FilesIn(dir, ".stream").empty());
    EXPECT_TRUE(FilesIn(dir, ".side").empty());
}

// The write of a copy holds nothing up: while it is held inside the writer, the person goes on
// drawing and every click is answered; the copy then follows the latest change.
TEST_F(RecoveryWhileWorking, DrawingGoesOnWhileACopyIsBeingWritten) {
    CvelmoraDoc* doc = Open(PortraitDrawing());
    ASSERT_NE(doc, nullptr);
    CvelmoraView* view = ViewOf(doc);
    std::mutex gate;
    // Held by the test; let go at the latest when the test ends, so the writer can finish.
    std::unique_lock<std::mutex> holding(gate);
    std::atomic<bool> writing{false};
    BackgroundWriter& writer = RecoveryCopies::Active()->Writer();
    // However the test ends, the writer is let go and done with the hook before these go.
    struct Release {
        BackgroundWriter& writer;
        std::unique_lock<std::mutex>& holding;
        ~Release() {
            if (holding.owns_lock()) {
                holding.unlock();
            }
            writer.SetBeforeWrite(nullptr);
            writer.Wait();
        }
    } release{writer, holding};
    writer.SetBeforeWrite([&](const std::string&) {
        writing = true;
        std::lock_guard<std::mutex> wait(gate);
    });
    DrawRectangle(view, 100, 100);
    ASSERT_TRUE(WaitUntil([&] { return writing.load(); }, 5000)) << "the copy's write began";
    const ULONGLONG drawn = doc->DocumentStore->GetLength();
    DrawRectangle(view, 200, 200);
    EXPECT_GT(doc->DocumentStore->GetLength(), drawn) << "the second rectangle was drawn while the write waited";
    // Let the held write and the next copy run.
    WaitUntil([] { return false; }, 1500);
    holding.unlock();
    writer.SetBeforeWrite(nullptr);
    ASSERT_TRUE(WaitUntil(
        [&] {
            RecoveryCopies::Active()->Writer().Wait();
            const auto streams = FilesIn(dir, ".stream");
            return streams.size() == 1 && ReadFile(streams[0]).size() == doc->DocumentStore->GetLength();
        },
        5000))
        << "the copy holds the latest change";
}
