#pragma once
// The program with documents opened from files and their views driven as a person drives them:
// real Qt mouse events on the view, the context menu answered, frame commands, Save and Close.

#include "AppFixture.h"
#include "engine/store/StreamRepair.h"
#include "platform/wnd/Menu.h"
#include "support/EditFixtures.h"

#include <QtTest/QTest>

namespace app_fixture {

class PersonAtTheView : public RunningApp {
protected:
    void SetUp() override {
        RunningApp::SetUp();
        AfxSetTrackPopupMenuHook([this](CMenu&, int, int) {
            const UINT chosen = menuAnswer;
            menuAnswer = 0;
            return chosen;
        });
        Frame()->MoveWindow(0, 0, 1280, 1024);
        AfxPumpMessages();
        GlobalClipboard.SetLength(0);
    }
    void TearDown() override {
        AfxSetTrackPopupMenuHook(nullptr);
        RunningApp::TearDown();
    }

    // Opens the file as File Open does; the view gets the focus.
    CvelmoraDoc* OpenFile(const fs::path& path) {
        doc = dynamic_cast<CvelmoraDoc*>(app->OpenDocumentFile(path.c_str()));
        view = doc ? ViewOf(doc) : nullptr;
        if (view) {
            view->SetFocus();
            AfxPumpMessages();
            Repaint();
        }
        return doc;
    }
    QWidget* Widget() const { return view->GetWidget(); }
    QPoint At(float x, float y) const {
        const auto& g = view->PageGeometry;
        return QPoint(int(x * g.zoom + g.printableRect.left + view->ViewportOrigin.x),
                      int(y * g.zoom + g.printableRect.top + view->ViewportOrigin.y));
    }
    void Click(float x, float y) {
        QTest::mouseMove(Widget(), At(x, y));
        AfxPumpMessages();
        QTest::mousePress(Widget(), Qt::LeftButton, {}, At(x, y));
        QTest::mouseRelease(Widget(), Qt::LeftButton, {}, At(x, y));
        AfxPumpMessages();
    }
    // The right button and the context menu's answer (0: the menu is dismissed).
    void RightClick(float x, float y, UINT answer) {
        menuAnswer = answer;
        QTest::mousePress(Widget(), Qt::RightButton, {}, At(x, y));
        QTest::mouseRelease(Widget(), Qt::RightButton, {}, At(x, y));
        AfxPumpMessages();
    }
    // A line of one segment with the line tool, ended by the context menu's OK.
    void DrawLine(tagPOINTF from, tagPOINTF to) {
        FrameCommand(ElementLine);
        Click(from.x, from.y);
        Click(to.x, to.y);
        RightClick(to.x, to.y, CommandOk);
    }
    void FrameCommand(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    void Repaint() {
        view->Invalidate(FALSE);
        view->UpdateWindow();
        AfxPumpMessages();
    }
    // Closes the active document through the File menu's Close.
    void CloseDocument() {
        FrameCommand(ID_FILE_CLOSE);
        doc = nullptr;
        view = nullptr;
    }

    // The store's element records, up to and including its EndRecord.
    std::vector<Bytes> Records() const {
        const Bytes bytes = ContentOf(*doc->DocumentStore);
        DrawingSetBlock head;
        std::memcpy(&head, bytes.data(), sizeof head);
        return SplitRecords(bytes, sizeof head + head.trailingLength);
    }
    static Bytes FileBytes(const fs::path& path) {
        const std::string text = ReadFile(path);
        return Bytes(text.begin(), text.end());
    }

    CvelmoraDoc* doc = nullptr;
    CvelmoraView* view = nullptr;
    UINT menuAnswer = 0;
};

} // namespace app_fixture
