// What a person meets at the drawing view, driven by real Qt events on the program's own windows:
// the keys that open the property page.

#include "AppFixture.h"
#include "DialogDriving.h"
#include "app/shell/Resources.h"
#include "platform/wnd/MessageLoop.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QtTest/QTest>

namespace {
using namespace app_fixture;

class ViewSurface : public RunningApp {
protected:
    CvelmoraView* OpenLine() {
        CvelmoraDoc* doc = Open(PortraitDrawing().Add(ThinLine({10, 10}, {100, 100})), "drawing.zpd");
        if (!doc) {
            return nullptr;
        }
        view = ViewOf(doc);
        view->SetFocus();
        AfxPumpMessages();
        return view;
    }
    QWidget* Widget() const { return view->GetWidget(); }
    void FrameCommand(UINT id) {
        Frame()->SendMessage(WM_COMMAND, id, 0);
        AfxPumpMessages();
    }
    // The key goes to the view; a modal window that it opens is noted and closed.
    QString KeyOpens(Qt::Key key, Qt::KeyboardModifiers mods) {
        QString opened;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
                opened = modal->windowTitle();
                Click(modal, IDCANCEL);
            }
        });
        watch.start(5);
        QTest::keyClick(Widget(), key, mods);
        AfxPumpMessages();
        QTest::qWait(20);
        return opened;
    }
    CvelmoraView* view = nullptr;
};
} // namespace

TEST_F(ViewSurface, AltEnterOpensThePropertyPageOfTheSelection) {
    ASSERT_TRUE(OpenLine());
    EXPECT_TRUE(KeyOpens(Qt::Key_Return, Qt::AltModifier).isEmpty()) << "nothing selected";
    FrameCommand(ID_EDIT_SELECT_ALL);
    ASSERT_EQ(view->State.selectedCount, 1u);
    CString caption;
    ULONGLONG position = 0;
    PropertyItem rows[PropertyRowCapacity];
    ASSERT_EQ(zp7127(view->StoreFile, &caption, &position, rows), 1);
    EXPECT_EQ(KeyOpens(Qt::Key_Return, Qt::AltModifier), QString::fromStdString(Utf8FromGbk(caption)));
    EXPECT_TRUE(KeyOpens(Qt::Key_Return, Qt::NoModifier).isEmpty()) << "Enter alone is no property key";
    EXPECT_FALSE(view->GetDocument()->IsModified());
}
