#include "AppFixture.h"
#include "DialogDriving.h"
#include "support/ModalScript.h"

using namespace app_fixture;

namespace {
class FileNew : public RunningApp {
protected:
    // File New from the menu, the dialog answered by `script`.
    void RunFileNew(std::function<void(QWidget*)> script) {
        WhenModalShows(std::move(script));
        Frame()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    }
    int Documents() const { return app->m_pDocManager->GetOpenDocumentCount(); }
    CvelmoraDoc* ActiveDocument() const { return dynamic_cast<CvelmoraDoc*>(Frame()->GetActiveDocument()); }
};
} // namespace

TEST_F(FileNew, TheDialogsChoicesMakeTheNewDrawing) {
    RunFileNew([](QWidget* d) {
        EXPECT_EQ(TextOf(d, 1006), U("新建部位图1"));
        TypeInto(d, 1006, U("泵体"));
        PickRow(d, 1001, 1); // margins top 100, bottom 100, left 250, right 100
        PickRow(d, 1000, 0); // A3
        Click(d, 1351);      // landscape
        Click(d, IDOK);
    });
    ASSERT_EQ(Documents(), 1);
    CvelmoraDoc* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Utf8FromGbk(doc->GetTitle()), "泵体");
    DrawingSetBlock head{};
    doc->DocumentStore->SeekToBegin();
    ASSERT_EQ(doc->DocumentStore->Read(&head, sizeof head), sizeof head);
    const DrawingRecord& drawing = head.drawings[0];
    EXPECT_EQ(drawing.paper, 8);
    EXPECT_EQ(drawing.orientation, 2);
    EXPECT_EQ(drawing.frame, 1);
    EXPECT_EQ(drawing.marginTop, 100);
    EXPECT_EQ(drawing.marginBottom, 100);
    EXPECT_EQ(drawing.marginLeft, 250);
    EXPECT_EQ(drawing.marginRight, 100);
    EXPECT_EQ(NewDocumentFromDialog, 0);
}

TEST_F(FileNew, CancelCreatesNothingAndTheThirdProposesTheNextNumber) {
    RunFileNew([](QWidget* d) { Click(d, IDCANCEL); });
    EXPECT_EQ(Documents(), 0);
    for (const char* proposed : {"新建部位图1", "新建部位图2"}) {
        RunFileNew([proposed](QWidget* d) {
            EXPECT_EQ(TextOf(d, 1006), U(proposed));
            Click(d, IDOK);
        });
    }
    EXPECT_EQ(Documents(), 2);
    RunFileNew([](QWidget* d) {
        EXPECT_EQ(TextOf(d, 1006), U("新建部位图3")) << "a cancelled File New is not counted";
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(Documents(), 2);
}
