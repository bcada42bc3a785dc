// velmora_drive SCRIPT: runs the program headless (main window 1280 x 1024) and plays a script into
// it, one command a line, through the platform's Qt event path. Points are client pixels of the
// active drawing view; ${NAME} in a line is replaced by the environment variable NAME.
//
//   open PATH | cmd ID | viewcmd ID | save PATH | repaint | png PATH | pixel X Y | status N | state
//   down|up|move|click|rclick|mdown|mup|mdbl X Y [shift] [ctrl]     wheel DELTA X Y
//   key NAME down|up          (NAME: shift, ctrl, delete, escape, return, decimal, or one letter)
//   answer box|file|menu|print VALUE
//             queued answers: a button id, a path, a command id, a PDF path; 0 or empty = dismissed
//   dialog ID                 the next dialog of template ID plays the dialog lines that follow, up
//                             to the last press and the expect lines right after it:
//     ctl ID text|select|check|click [VALUE]   type, pick a row / move a scroll bar's thumb,
//                                              set a check box, click
//     show ID                  text, enabled, checked, items (hidden=1 when out of sight); a
//                              property grid's rows as label and shown text
//     answer ...               queues an answer for what the dialog asks
//     press ID                 clicks the button; the block ends when the dialog closes (a
//                              refused OK keeps it open for the lines after); a block for a
//                              dialog that a block's click opens is written after that block
//   ctl ..., show ID          the same on the main frame's controls
//   pane N click              clicks status pane N        tab ID N   clicks tab N of tab row ID
//   expect TEXT               the command before printed this line ('*' stands for any run of
//                             characters), else the run fails
//   file PATH                 whether the file exists and its first four bytes
//   wait MS                   the program runs on its own for MS milliseconds
//   store PATH                writes the active document's stream as it is in memory to PATH
//
// Message boxes and menus are printed with their texts, ids and caption; an unqueued box takes
// its first button, an unqueued menu is dismissed, an unqueued print dialog is cancelled and a
// dialog that no block waits for is cancelled with Escape. The exit status is 1 when a line
// failed.

#include "app/dialogs/PropertyList.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/Printing.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/TabControl.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
int FirstButton(UINT type) {
    switch (type & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

CvelmoraView* ActiveView(CvelmoraApp& app) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(app.m_pMainWnd);
    if (!frame || !frame->MDIGetActive()) {
        return nullptr;
    }
    return dynamic_cast<CvelmoraView*>(frame->MDIGetActive()->GetActiveView());
}

Qt::KeyboardModifiers Modifiers(std::istringstream& in) {
    Qt::KeyboardModifiers mods;
    std::string word;
    while (in >> word) {
        if (word == "shift") {
            mods |= Qt::ShiftModifier;
        } else if (word == "ctrl") {
            mods |= Qt::ControlModifier;
        }
    }
    return mods;
}

Qt::Key KeyOf(const std::string& name) {
    if (name == "shift")
        return Qt::Key_Shift;
    if (name == "ctrl")
        return Qt::Key_Control;
    if (name == "delete")
        return Qt::Key_Delete;
    if (name == "escape")
        return Qt::Key_Escape;
    if (name == "return")
        return Qt::Key_Return;
    if (name == "decimal")
        return Qt::Key_Period;
    if (name.size() == 1)
        return static_cast<Qt::Key>(std::toupper(static_cast<unsigned char>(name[0])));
    return Qt::Key_unknown;
}

std::string Rest(std::istringstream& in) {
    std::string value;
    std::getline(in >> std::ws, value);
    return value;
}

std::string ExpandEnvironment(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        const size_t close = line.find('}', i);
        if (line.compare(i, 2, "${") == 0 && close != std::string::npos) {
            const char* value = std::getenv(line.substr(i + 2, close - i - 2).c_str());
            out += value ? value : "";
            i = close;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The program's window behind a widget, when the widget stands for one.
CWnd* WndOf(const QWidget* widget) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(widget->property("velmoraWnd").value<quintptr>()));
}

std::string Quoted(const QString& text) {
    return "\"" + text.toStdString() + "\"";
}

// The lines of the script, read once; a dialog block takes lines ahead of the main loop.
class Script {
public:
    explicit Script(std::istream& in) {
        for (std::string line; std::getline(in, line);) {
            lines_.push_back(ExpandEnvironment(line));
        }
    }
    bool Next(std::string& line, int& number) {
        if (next_ >= lines_.size()) {
            return false;
        }
        number = static_cast<int>(++next_);
        line = lines_[next_ - 1];
        return true;
    }
    void Back(size_t lines = 1) { next_ -= lines; }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

// `pattern` with '*' standing for any run of characters (and no other special character, so that
// brackets and quotes of the printed lines stand as they are).
bool Matches(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool IsDialogLine(const std::string& command) {
    return command == "ctl" || command == "show" || command == "press" || command == "expect" ||
           command == "answer" || command.empty() || command[0] == '#';
}

class Driver {
public:
    Driver(CvelmoraApp& app, Script& script) : app_(app), script_(script) {}

    int status = 0;
    std::deque<std::string> boxAnswers, fileAnswers, menuAnswers, printAnswers;

    void Out(const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        printed_.push_back(line);
    }
    void Fail(int lineNumber, const std::string& why) {
        std::fprintf(stderr, "line %d: %s\n", lineNumber, why.c_str());
        std::fflush(stderr);
        status = 1;
    }

    void Run() {
        std::string line;
        int number = 0;
        while (script_.Next(line, number)) {
            RunLine(line, number);
            AfxPumpMessages();
        }
        for (const auto& block : blocks_) {
            if (!block->played) {
                Fail(block->line, "dialog " + std::to_string(block->id) + " never came up");
            }
        }
    }

    // A dialog came up that no block waits for: it is cancelled as a person would, with Escape.
    void WatchForUnscriptedDialogs() {
        QTimer::singleShot(50, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && !modal->property("velmoraDriven").toBool() &&
                !Awaited(WindowIdOf(modal))) {
                if (modal->property("velmoraSeen").toBool()) {
                    modal->setProperty("velmoraDriven", true);
                    Out("dialog " + std::to_string(WindowIdOf(modal)) + " " + Quoted(modal->windowTitle()) +
                        " unscripted: cancelled");
                    WatchForUnscriptedDialogs();
                    QTest::keyClick(modal, Qt::Key_Escape);
                    if (modal->isVisible()) {
                        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                            dialog->done(IDCANCEL);
                        }
                    }
                    return;
                }
                modal->setProperty("velmoraSeen", true);
            }
            WatchForUnscriptedDialogs();
        });
    }

private:
    struct Block {
        unsigned id = 0;
        int line = 0;
        std::vector<std::pair<int, std::string>> lines;
        bool claimed = false;
        bool played = false;
    };

    // Blocks of one dialog id take its windows in script order, whichever watcher looks first: a
    // dialog opened from within another of its id belongs to the later block.
    bool NextToClaim(const Block& block) const {
        for (const auto& earlier : blocks_) {
            if (earlier.get() == &block) {
                return true;
            }
            if (earlier->id == block.id && !earlier->claimed) {
                return false;
            }
        }
        return false;
    }

    bool Awaited(unsigned id) const {
        for (const auto& block : blocks_) {
            if (!block->played && block->id == id) {
                return true;
            }
        }
        return false;
    }

    // Reads the command word; blank lines, comments and expectations are done with here. A command
    // starts what the next expectations look at.
    bool StartCommand(std::istringstream& in, std::string& command, int number) {
        if (!(in >> command) || command[0] == '#') {
            return false;
        }
        if (command == "expect") {
            Expect(Rest(in), number);
            return false;
        }
        printed_.clear();
        return true;
    }

    void RunLine(const std::string& line, int number) {
        std::istringstream in(line);
        std::string command;
        if (!StartCommand(in, command, number)) {
            return;
        }
        CvelmoraView* view = ActiveView(app_);
        QWidget* widget = view ? view->GetWidget() : nullptr;
        auto needView = [&] {
            if (!widget) {
                Fail(number, "no drawing view");
            }
            return widget != nullptr;
        };
        if (command == "open") {
            const std::string path = Rest(in);
            if (!app_.OpenDocumentFile(path.c_str())) {
                Out("open failed " + path);
            }
        } else if (command == "cmd" || command == "viewcmd") {
            UINT id = 0;
            in >> id;
            if (command == "cmd") {
                app_.m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
            } else if (needView()) {
                view->SendMessage(WM_COMMAND, id, 0);
            }
        } else if (command == "down" || command == "up" || command == "move" || command == "click" ||
                   command == "rclick" || command == "mdown" || command == "mup" || command == "mdbl") {
            int x = 0, y = 0;
            in >> x >> y;
            const Qt::KeyboardModifiers mods = Modifiers(in);
            if (needView()) {
                Mouse(command, widget, QPoint(x, y), mods);
            }
        } else if (command == "wheel") {
            int delta = 0, x = 0, y = 0;
            in >> delta >> x >> y;
            if (needView()) {
                QWheelEvent e(QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(widget, &e);
            }
        } else if (command == "key") {
            std::string name, direction;
            in >> name >> direction;
            if (needView()) {
                if (direction == "up") {
                    QTest::keyRelease(widget, KeyOf(name));
                } else {
                    QTest::keyPress(widget, KeyOf(name));
                }
            }
        } else if (command == "answer") {
            Answer(in, number);
        } else if (command == "dialog") {
            ReadBlock(in, number);
        } else if (command == "ctl" || command == "show") {
            ControlLine(app_.m_pMainWnd->GetWidget(), command, in, number);
        } else if (command == "press") {
            Fail(number, "press outside a dialog block");
        } else if (command == "pane") {
            int pane = -1;
            std::string what;
            in >> pane >> what;
            ClickPane(pane, what, number);
        } else if (command == "tab") {
            unsigned id = 0;
            int tab = -1;
            in >> id >> tab;
            ClickTab(id, tab, number);
        } else if (command == "save") {
            const std::string path = Rest(in);
            if (needView() && !view->GetDocument()->OnSaveDocument(path.c_str())) {
                Out("save failed " + path);
            }
        } else if (command == "repaint") {
            if (needView()) {
                view->Invalidate(FALSE);
                view->UpdateWindow();
            }
        } else if (command == "png") {
            const std::string path = Rest(in);
            if (needView() && !view->GetSurface()->save(QString::fromStdString(path), "PNG")) {
                Out("png failed " + path);
            }
        } else if (command == "pixel") {
            int x = 0, y = 0;
            in >> x >> y;
            if (needView()) {
                const QRgb c = view->GetSurface()->pixel(x, y);
                Out("pixel " + std::to_string(x) + " " + std::to_string(y) + " = " + std::to_string(qRed(c)) +
                    " " + std::to_string(qGreen(c)) + " " + std::to_string(qBlue(c)));
            }
        } else if (command == "status") {
            int pane = 0;
            in >> pane;
            auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd);
            Out("status " + std::to_string(pane) + " = " + Utf8FromGbk(frame->StatusBar.GetPaneText(pane)));
        } else if (command == "state") {
            if (needView()) {
                State(*view);
            }
        } else if (command == "wait") {
            // The program runs on its own (its timers included) as it does between a person's
            // actions.
            int ms = 0;
            in >> ms;
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < ms) {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        } else if (command == "store") {
            // The stream in memory, as it stands: what a recovery copy must hold.
            const std::string path = Rest(in);
            if (needView()) {
                CMemFile& store = *view->GetDocument()->DocumentStore;
                std::string bytes(static_cast<size_t>(store.GetLength()), '\0');
                store.SeekToBegin();
                store.Read(bytes.data(), static_cast<UINT>(bytes.size()));
                std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                Out("store " + std::to_string(bytes.size()) + " bytes");
            }
        } else if (command == "file") {
            const std::string path = Rest(in);
            std::ifstream file(path, std::ios::binary);
            char head[4] = {};
            if (!file) {
                Out("file " + path + " missing");
            } else {
                file.read(head, sizeof head);
                std::string shown;
                for (std::streamsize i = 0; i < file.gcount(); ++i) {
                    shown += head[i] >= 0x20 && head[i] < 0x7F ? head[i] : '.';
                }
                Out("file " + path + " starts \"" + shown + "\"");
            }
        } else {
            Fail(number, "unknown command " + command);
        }
    }

    void Answer(std::istringstream& in, int number) {
        std::string kind;
        in >> kind;
        const std::string value = Rest(in);
        if (kind == "box") {
            boxAnswers.push_back(value);
        } else if (kind == "file") {
            fileAnswers.push_back(value);
        } else if (kind == "menu") {
            menuAnswers.push_back(value);
        } else if (kind == "print") {
            printAnswers.push_back(value);
        } else {
            Fail(number, "unknown answer kind " + kind);
        }
    }

    void Expect(const std::string& wanted, int number) {
        for (const std::string& line : printed_) {
            if (Matches(wanted, line)) {
                return;
            }
        }
        std::string got;
        for (const std::string& line : printed_) {
            got += "\n  " + line;
        }
        Fail(number,
             "expected \"" + wanted + "\", the command before printed:" + (got.empty() ? " nothing" : got));
    }

    void Mouse(const std::string& command, QWidget* widget, QPoint p, Qt::KeyboardModifiers mods) {
        if (command == "down") {
            QTest::mousePress(widget, Qt::LeftButton, mods, p);
        } else if (command == "up") {
            QTest::mouseRelease(widget, Qt::LeftButton, mods, p);
        } else if (command == "move") {
            QMouseEvent e(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton,
                          QApplication::mouseButtons(), mods);
            QApplication::sendEvent(widget, &e);
        } else if (command == "click") {
            QTest::mouseClick(widget, Qt::LeftButton, mods, p);
        } else if (command == "rclick") {
            QTest::mouseClick(widget, Qt::RightButton, mods, p);
        } else if (command == "mdown") {
            QTest::mousePress(widget, Qt::MiddleButton, mods, p);
        } else if (command == "mup") {
            QTest::mouseRelease(widget, Qt::MiddleButton, mods, p);
        } else {
            QTest::mouseDClick(widget, Qt::MiddleButton, mods, p);
        }
    }

    void State(CvelmoraView& view) {
        CRect client;
        view.GetClientRect(&client);
        const ToolState& s = view.State;
        char text[400];
        std::snprintf(text, sizeof text,
                      "client=%dx%d zoom=%.4f origin=%d,%d tool=%u phase=%u armed=%u selected=%llu "
                      "journal=%llu position=%llu modified=%d",
                      client.Width(), client.Height(), view.PageGeometry.zoom,
                      view.PageGeometry.printableRect.left + view.ViewportOrigin.x,
                      view.PageGeometry.printableRect.top + view.ViewportOrigin.y, s.toolCode, s.actionPhase,
                      s.armedTool, static_cast<unsigned long long>(s.selectedCount),
                      static_cast<unsigned long long>(view.UndoJournal.GetLength()),
                      static_cast<unsigned long long>(view.UndoJournal.GetPosition()),
                      view.GetDocument()->IsModified() ? 1 : 0);
        Out(text);
    }

    // ---- dialog blocks

    // The script's next line when it belongs to a dialog block; any other stays for the main loop.
    bool NextDialogLine(std::string& line, int& number, std::string& command) {
        if (!script_.Next(line, number)) {
            return false;
        }
        std::istringstream words(line);
        command.clear();
        words >> command;
        if (!IsDialogLine(command)) {
            script_.Back();
            return false;
        }
        return true;
    }

    // A block is the run of dialog lines after `dialog ID` up to its last press, with the
    // expectations right after that press; the lines after those are the main loop's again.
    void ReadBlock(std::istringstream& in, int number) {
        auto block = std::make_shared<Block>();
        in >> block->id;
        block->line = number;
        std::vector<std::pair<int, std::string>> run;
        std::vector<std::string> commands;
        size_t keep = 0;
        std::string line, command;
        int at = 0;
        while (NextDialogLine(line, at, command)) {
            run.emplace_back(at, line);
            commands.push_back(command);
        }
        for (size_t i = 0; i < run.size(); ++i) {
            if (commands[i] == "press") {
                keep = i + 1;
                while (keep < run.size() &&
                       (commands[keep] == "expect" || commands[keep].empty() || commands[keep][0] == '#')) {
                    ++keep;
                }
            }
        }
        if (keep == 0) {
            Fail(number, "the dialog block has no press");
        }
        block->lines.assign(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(keep));
        script_.Back(run.size() - keep);
        blocks_.push_back(block);
        WhenModalShowsThat(
            [this, block](QWidget* modal) {
                if (WindowIdOf(modal) != block->id || modal->property("velmoraDriven").toBool() ||
                    !NextToClaim(*block)) {
                    return false;
                }
                block->claimed = true;
                modal->setProperty("velmoraDriven", true);
                return true;
            },
            [this, block](QWidget* modal) { PlayBlock(*block, modal); },
            [this, block](const std::string& failure) {
                Fail(block->line, "dialog " + std::to_string(block->id) + ": " + failure);
            },
            60000);
    }

    void PlayBlock(Block& block, QWidget* modal) {
        block.played = true;
        QPointer<QWidget> dialog(modal);
        for (const auto& [number, line] : block.lines) {
            std::istringstream in(line);
            std::string command;
            if (!StartCommand(in, command, number)) {
                continue; // expectations look at what the dialog printed, open or closed
            }
            if (!dialog || !dialog->isVisible()) {
                Fail(number, "the dialog closed before this line");
                return;
            }
            DialogLine(modal, command, in, number);
        }
        if (dialog && dialog->isVisible()) {
            Fail(block.line, "dialog " + std::to_string(block.id) + " is still open at the end of its block");
            if (auto* d = qobject_cast<QDialog*>(dialog.data())) {
                d->done(IDCANCEL);
            }
        }
    }

    void DialogLine(QWidget* dialog, const std::string& command, std::istringstream& in, int number) {
        if (command == "answer") {
            Answer(in, number);
        } else if (command == "press") {
            unsigned id = 0;
            in >> id;
            Check(number, ClickButton(dialog, id));
        } else {
            ControlLine(dialog, command, in, number);
        }
    }

    void Check(int number, const std::string& failure) {
        if (!failure.empty()) {
            Fail(number, failure);
        }
    }

    // ---- controls of a dialog or of the main frame

    void ControlLine(QWidget* root, const std::string& command, std::istringstream& in, int number) {
        unsigned id = 0;
        in >> id;
        QWidget* control = DialogControl<QWidget>(root, id);
        if (!control) {
            Fail(number, "no control " + std::to_string(id));
            return;
        }
        if (command == "show") {
            Show(control, id);
            return;
        }
        if (!control->isVisible()) {
            Fail(number, "control " + std::to_string(id) + " is hidden: no one can reach it");
            return;
        }
        std::string action;
        in >> action;
        const std::string value = Rest(in);
        if (action == "text") {
            Check(number, TypeIntoControl(root, id, QString::fromStdString(value)));
        } else if (action == "select") {
            Check(number, Select(root, id, std::atoi(value.c_str())));
        } else if (action == "check") {
            auto* button = DialogControl<QAbstractButton>(root, id);
            if (!button || !button->isCheckable()) {
                Fail(number, "no check box " + std::to_string(id));
                return;
            }
            const bool wanted = std::atoi(value.c_str()) != 0;
            if (button->isChecked() != wanted) {
                ClickAt(button, button->rect().center());
            }
            if (button->isChecked() != wanted) {
                Fail(number, "check box " + std::to_string(id) + " did not follow the click");
            }
        } else if (action == "click") {
            ClickAt(control, control->rect().center());
        } else {
            Fail(number, "unknown control action " + action);
        }
    }

    std::string Select(QWidget* root, unsigned id, int value) {
        if (auto* combo = DialogControl<QComboBox>(root, id)) {
            return PickComboRow(combo, value);
        }
        if (auto* list = DialogControl<QListWidget>(root, id)) {
            return ClickListRow(list, value);
        }
        if (auto* bar = DialogControl<QScrollBar>(root, id)) {
            return DragScrollThumb(bar, value);
        }
        return "control " + std::to_string(id) + " has no rows and no thumb";
    }

    void Show(QWidget* control, unsigned id) {
        CWnd* wnd = WndOf(control);
        CString text;
        if (wnd) {
            wnd->GetWindowText(text);
        }
        std::string line = "show " + std::to_string(id) + " text=\"" + Utf8FromGbk(text) +
                           "\" enabled=" + (control->isEnabled() ? "1" : "0");
        if (!control->isVisible()) {
            line += " hidden=1";
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
            line += std::string(" checked=") + (button->isChecked() ? "1" : "0");
        }
        std::vector<std::string> rows;
        auto items = [&](int count, int current, auto textOf) {
            line += " current=" + std::to_string(current) + " items=[";
            for (int i = 0; i < count; ++i) {
                line += (i ? "," : "") + Quoted(textOf(i));
            }
            line += "]";
        };
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            items(combo->count(), combo->currentIndex(), [combo](int i) { return combo->itemText(i); });
        } else if (auto* grid = dynamic_cast<CPropertyList*>(wnd)) {
            line +=
                " current=" + std::to_string(grid->GetCurSel()) + " rows=" + std::to_string(grid->GetCount());
            for (int i = 0; i < grid->GetCount(); ++i) {
                const auto* row = reinterpret_cast<const PropertyItem*>(grid->GetItemData(i));
                if (row) {
                    rows.push_back("  row \"" + Utf8FromGbk(row->Label) + "\" \"" +
                                   Utf8FromGbk(row->ShownText) + "\"");
                }
            }
        } else if (auto* list = qobject_cast<QListWidget*>(control)) {
            items(list->count(), list->currentRow(), [list](int i) { return list->item(i)->text(); });
        } else if (auto* tabs = dynamic_cast<CTabCtrl*>(wnd)) {
            items(tabs->GetItemCount(), tabs->GetCurSel(), [tabs](int i) {
                char buffer[256] = {};
                TCITEM item;
                item.mask = TCIF_TEXT;
                item.pszText = buffer;
                item.cchTextMax = sizeof buffer;
                tabs->GetItem(i, &item);
                return QString::fromStdString(Utf8FromGbk(CString(buffer)));
            });
        } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
            line += " position=" + std::to_string(bar->value()) + " range=" + std::to_string(bar->minimum()) +
                    ".." + std::to_string(bar->maximum());
        }
        Out(line);
        for (const std::string& row : rows) {
            Out(row);
        }
    }

    // ---- the main frame's status panes and tab rows

    void ClickPane(int pane, const std::string& what, int number) {
        auto* frame = dynamic_cast<CMainFrame*>(app_.m_pMainWnd);
        auto* bar = frame ? qobject_cast<QStatusBar*>(frame->StatusBar.GetWidget()) : nullptr;
        if (!bar || what != "click") {
            Fail(number, "pane N click on the main frame's status bar");
            return;
        }
        CRect r;
        frame->StatusBar.GetItemRect(pane, &r);
        if (r.IsRectEmpty()) {
            Fail(number, "no status pane " + std::to_string(pane));
            return;
        }
        ClickAt(bar, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    }

    void ClickTab(unsigned id, int tab, int number) {
        QWidget* control = DialogControl<QWidget>(app_.m_pMainWnd->GetWidget(), id);
        auto* tabs = control ? dynamic_cast<CTabCtrl*>(WndOf(control)) : nullptr;
        if (!tabs) {
            Fail(number, "no tab row " + std::to_string(id));
            return;
        }
        CRect r;
        if (tab < 0 || tab >= tabs->GetItemCount() || !tabs->GetItemRect(tab, &r)) {
            Fail(number, "no tab " + std::to_string(tab) + " of " + std::to_string(tabs->GetItemCount()) +
                             " in row " + std::to_string(id));
            return;
        }
        ClickAt(control, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    }

    CvelmoraApp& app_;
    Script& script_;
    std::vector<std::shared_ptr<Block>> blocks_;
    std::vector<std::string> printed_;
};

std::string Take(std::deque<std::string>& answers, const std::string& otherwise) {
    if (answers.empty()) {
        return otherwise;
    }
    std::string value = answers.front();
    answers.pop_front();
    return value;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_drive SCRIPT\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "velmora_drive: cannot read %s\n", argv[1]);
        return 2;
    }
    Script script(file);
    // The offscreen platform's own screen is 800 x 800, smaller than the window the scripts are
    // written for: a maximized frame would be laid out at the screen's size, its tab rows cut.
    const std::string screen = (std::getenv("DRIVE_TMP") ? std::string(std::getenv("DRIVE_TMP")) : "/tmp") +
                               "/velmora_drive_screen_" + std::to_string(getpid()) + ".json";
    std::ofstream(screen) << "{\"screens\": [{\"name\": \"drive\", \"x\": 0, \"y\": 0, \"width\": 1280, "
                             "\"height\": 1024, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screen.c_str());
    AfxWinInit();
    std::remove(screen.c_str());
    CvelmoraApp app;
    Driver driver(app, script);
    AfxSetMessageBoxHook([&driver](const CString& text, const CString& caption, UINT type) {
        const int answer = std::atoi(Take(driver.boxAnswers, std::to_string(FirstButton(type))).c_str());
        driver.Out("box \"" + Utf8FromGbk(text) + "\" caption \"" + Utf8FromGbk(caption) + "\" type " +
                   std::to_string(type) + " -> " + std::to_string(answer));
        return answer;
    });
    AfxSetFileDialogHook([&driver](CFileDialog& dialog, CString& path) {
        const std::string answer = Take(driver.fileAnswers, "");
        driver.Out("file dialog \"" + Utf8FromGbk(dialog.m_ofn.strTitle) + "\" -> " + answer);
        if (answer.empty() || answer == "0") {
            return IDCANCEL;
        }
        path = answer.c_str();
        return IDOK;
    });
    AfxSetTrackPopupMenuHook([&driver](CMenu& menu, int, int) {
        for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            driver.Out("menu " + std::to_string(menu.GetMenuItemID(i)) + " " + Utf8FromGbk(text));
        }
        const UINT answer = static_cast<UINT>(std::atoi(Take(driver.menuAnswers, "0").c_str()));
        driver.Out("menu -> " + std::to_string(answer));
        return answer;
    });
    AfxSetPrintDialogHook([&driver](BOOL setup, PrinterSetup& choice) {
        const std::string answer = Take(driver.printAnswers, "");
        driver.Out(std::string(setup ? "print setup" : "print") + " dialog -> " + answer);
        if (answer.empty() || answer == "0") {
            return IDCANCEL;
        }
        choice.outputFile = answer.c_str();
        return IDOK;
    });
    // The program keeps its folders (temp, map, parts) beside itself and its settings in the
    // profile: under DRIVE_TMP a run leaves the build tree and the user's settings alone.
    if (const char* folder = std::getenv("DRIVE_TMP")) {
        AfxSetModuleFileNameForTest((std::string(folder) + "/velmora").c_str());
        AfxSetProfileFolder((std::string(folder) + "/config").c_str());
        ::setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    }
    if (!app.InitInstance()) {
        std::fprintf(stderr, "velmora_drive: the program did not start\n");
        return 1;
    }
    app.m_pMainWnd->MoveWindow(0, 0, 1280, 1024);
    AfxPumpMessages();
    driver.WatchForUnscriptedDialogs();
    driver.Run();

    for (POSITION pos = app.m_pDocManager->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* t = app.m_pDocManager->GetNextDocTemplate(pos);
        for (POSITION d = t->GetFirstDocPosition(); d;) {
            t->GetNextDoc(d)->SetModifiedFlag(FALSE);
        }
    }
    app.CloseAllDocuments(TRUE);
    app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    AfxPumpMessages();
    AfxWinTerm();
    return driver.status;
}
