// velmora_drive SCRIPT: runs the program headless and plays a script into it, one command a line,
// through the platform's Qt event path. Points are client pixels of the active drawing view.
//
//   open PATH | cmd ID | viewcmd ID | save PATH | repaint | png PATH | pixel X Y | status N | state
//   down|up|move|click|rclick|mdown|mup|mdbl X Y [shift] [ctrl]     wheel DELTA X Y
//   key NAME down|up          (NAME: shift, ctrl, delete, escape, return, decimal, or one letter)
//   answer box|file|menu VALUE  (queued answers: a button id, a path, a command id; 0 = dismissed)
//
// Message boxes and menus are printed with their texts, ids and caption; an unqueued box takes
// its first button.

#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/MessageLoop.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
std::deque<std::string> boxAnswers, fileAnswers, menuAnswers;

int FirstButton(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return IDOK;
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

void PrintMenu(HMENU menu, int depth) {
    CMenu* m = CMenu::FromHandle(menu);
    for (int i = 0; i < static_cast<int>(m->GetMenuItemCount()); ++i) {
        CString text;
        m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        std::printf("%*smenu %u %s\n", depth * 2, "", m->GetMenuItemID(i), Utf8FromGbk(text).c_str());
    }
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
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora_drive SCRIPT\n");
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "velmora_drive: cannot read %s\n", argv[1]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    AfxWinInit();
    AfxSetMessageBoxHook([](const CString& text, const CString& caption, UINT type) {
        int answer = FirstButton(type);
        if (!boxAnswers.empty()) {
            answer = std::atoi(boxAnswers.front().c_str());
            boxAnswers.pop_front();
        }
        std::printf("box \"%s\" caption \"%s\" type %u -> %d\n", Utf8FromGbk(text).c_str(),
                    Utf8FromGbk(caption).c_str(), type, answer);
        return answer;
    });
    AfxSetFileDialogHook([](CFileDialog& dialog, CString& path) {
        std::printf("file dialog \"%s\"\n", Utf8FromGbk(dialog.m_ofn.strTitle).c_str());
        if (fileAnswers.empty() || fileAnswers.front().empty()) {
            if (!fileAnswers.empty()) {
                fileAnswers.pop_front();
            }
            return IDCANCEL;
        }
        path = fileAnswers.front().c_str();
        fileAnswers.pop_front();
        return IDOK;
    });
    AfxSetTrackPopupMenuHook([](CMenu& menu, int, int) {
        PrintMenu(menu.m_hMenu, 0);
        UINT answer = 0;
        if (!menuAnswers.empty()) {
            answer = static_cast<UINT>(std::atoi(menuAnswers.front().c_str()));
            menuAnswers.pop_front();
        }
        std::printf("menu -> %u\n", answer);
        return answer;
    });
    CvelmoraApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "velmora_drive: the program did not start\n");
        return 1;
    }
    app.m_pMainWnd->MoveWindow(0, 0, 1280, 1024);
    AfxPumpMessages();

    int status = 0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        std::istringstream in(line);
        std::string command;
        if (!(in >> command) || command[0] == '#') {
            continue;
        }
        CvelmoraView* view = ActiveView(app);
        QWidget* widget = view ? view->GetWidget() : nullptr;
        auto needView = [&] {
            if (!widget) {
                std::fprintf(stderr, "line %d: no drawing view\n", lineNumber);
                status = 1;
            }
            return widget != nullptr;
        };
        if (command == "open") {
            std::string path;
            in >> path;
            if (!app.OpenDocumentFile(path.c_str())) {
                std::printf("open failed %s\n", path.c_str());
            }
        } else if (command == "cmd" || command == "viewcmd") {
            UINT id = 0;
            in >> id;
            if (command == "cmd") {
                app.m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
            } else if (needView()) {
                view->SendMessage(WM_COMMAND, id, 0);
            }
        } else if (command == "down" || command == "up" || command == "move" || command == "click" ||
                   command == "rclick" || command == "mdown" || command == "mup" || command == "mdbl") {
            int x = 0, y = 0;
            in >> x >> y;
            const Qt::KeyboardModifiers mods = Modifiers(in);
            if (!needView()) {
                continue;
            }
            const QPoint p(x, y);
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
            std::string kind, value;
            in >> kind;
            std::getline(in >> std::ws, value);
            (kind == "box" ? boxAnswers : kind == "file" ? fileAnswers : menuAnswers).push_back(value);
        } else if (command == "save") {
            std::string path;
            in >> path;
            if (needView() && !view->GetDocument()->OnSaveDocument(path.c_str())) {
                std::printf("save failed %s\n", path.c_str());
            }
        } else if (command == "repaint") {
            if (needView()) {
                view->Invalidate(FALSE);
                view->UpdateWindow();
            }
        } else if (command == "png") {
            std::string path;
            in >> path;
            if (needView() && !view->GetSurface()->save(QString::fromStdString(path), "PNG")) {
                std::printf("png failed %s\n", path.c_str());
            }
        } else if (command == "pixel") {
            int x = 0, y = 0;
            in >> x >> y;
            if (needView()) {
                const QRgb c = view->GetSurface()->pixel(x, y);
                std::printf("pixel %d %d = %d %d %d\n", x, y, qRed(c), qGreen(c), qBlue(c));
            }
        } else if (command == "status") {
            int pane = 0;
            in >> pane;
            auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
            std::printf("status %d = %s\n", pane, Utf8FromGbk(frame->StatusBar.GetPaneText(pane)).c_str());
        } else if (command == "state") {
            if (needView()) {
                CRect client;
                view->GetClientRect(&client);
                const ToolState& s = view->State;
                std::printf("client=%dx%d zoom=%.4f origin=%d,%d tool=%u phase=%u armed=%u selected=%llu "
                            "journal=%llu position=%llu modified=%d\n",
                            client.Width(), client.Height(), view->PageGeometry.zoom,
                            view->PageGeometry.printableRect.left + view->ViewportOrigin.x,
                            view->PageGeometry.printableRect.top + view->ViewportOrigin.y, s.toolCode,
                            s.actionPhase, s.armedTool, static_cast<unsigned long long>(s.selectedCount),
                            static_cast<unsigned long long>(view->UndoJournal.GetLength()),
                            static_cast<unsigned long long>(view->UndoJournal.GetPosition()),
                            view->GetDocument()->IsModified() ? 1 : 0);
            }
        } else {
            std::fprintf(stderr, "line %d: unknown command %s\n", lineNumber, command.c_str());
            status = 1;
        }
        AfxPumpMessages();
        std::fflush(stdout);
    }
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
    return status;
}
