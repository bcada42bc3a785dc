#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/Wnd.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
class ProgramApp : public CWinApp {};
class LibraryApp : public CWinApp {
public:
    explicit LibraryApp(AFX_MODULE_STATE* state) : CWinApp(nullptr, state) {}
};
} // namespace

TEST(WndModuleState, EachModuleSeesItsOwnApplicationAndTheGuardRestoresOnThrow) {
    AFX_MODULE_STATE libraryState;
    LibraryApp library(&libraryState); // made first, as the engine's is at load time
    ProgramApp program;
    EXPECT_EQ(AfxGetApp(), &program);
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetAppModuleState()->m_hCurrentResourceHandle);
    {
        AFX_MAINTAIN_STATE2 guard(&libraryState);
        EXPECT_EQ(AfxGetApp(), &library);
        EXPECT_EQ(AfxGetResourceHandle(), static_cast<HINSTANCE>(&libraryState));
        EXPECT_NE(AfxGetInstanceHandle(), AfxGetAppModuleState()->m_hCurrentInstanceHandle);
    }
    EXPECT_EQ(AfxGetApp(), &program);
    try {
        AFX_MAINTAIN_STATE2 guard(&libraryState);
        throw std::runtime_error("passes through an export");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(AfxGetModuleState(), AfxGetAppModuleState());
}

TEST(WndMenu, PopupsSurviveTheirBuilderAndStatesChangeByCommandOrPosition) {
    CMenu menu;
    menu.CreatePopupMenu();
    {
        CMenu sub;
        sub.CreatePopupMenu();
        sub.AppendMenu(MF_STRING, 200, "inner");
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "sub");
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 100, "outer");
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    ASSERT_NE(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 200u);

    EXPECT_EQ(menu.EnableMenuItem(100, MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(menu.GetMenuState(100, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(menu.CheckMenuItem(200, MF_CHECKED), 0u); // found inside the popup
    EXPECT_TRUE(menu.GetSubMenu(0)->GetMenuState(0, MF_BYPOSITION) & MF_CHECKED);
    EXPECT_EQ(menu.EnableMenuItem(999, MF_GRAYED), static_cast<UINT>(-1));
    CString text;
    menu.GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_EQ(text, "outer");
}

TEST(WndMenu, TrackPopupMenuReturnsOrSendsTheHookedChoice) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 32851, "OK");
    AfxSetTrackPopupMenuHook([](CMenu& m, int, int) { return m.GetMenuItemID(0); });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 32851);
    AfxSetTrackPopupMenuHook([](CMenu&, int, int) { return 0u; });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0);
    AfxSetTrackPopupMenuHook(nullptr);
}

TEST(WndListCtrl, RowsAndDataLiveWithoutAWindow) {
    CListCtrl list;
    EXPECT_EQ(list.InsertColumn(0, "a"), 0);
    EXPECT_EQ(list.InsertItem(0, "(1)"), 0);
    EXPECT_EQ(list.InsertItem(5, "(2)"), 1); // past the end appends
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    EXPECT_TRUE(list.SetItemText(1, 4, "label"));
    EXPECT_FALSE(list.SetItemText(2, 0, "no row"));
    EXPECT_TRUE(list.SetItemData(1, 0x1234));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), "(2)");
    EXPECT_EQ(list.GetItemText(1, 4), "label");
    EXPECT_EQ(list.GetItemText(1, 3), "");
    EXPECT_EQ(list.GetItemData(1), 0x1234u);
    EXPECT_EQ(list.GetItemData(7), 0u);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(WndMessageBox, TheFrameworksBoxWarnsForOkAndAsksForYesNoUnlessGivenAnIcon) {
    UINT shown = 0;
    AfxSetMessageBoxHook([&](const CString&, const CString&, UINT type) {
        shown = type;
        return IDOK;
    });
    struct Case {
        UINT given;
        UINT shown;
    } cases[] = {
        {MB_OK, MB_OK | MB_ICONWARNING},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONWARNING},
        {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION},
        {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
        {MB_YESNO | MB_ICONERROR, MB_YESNO | MB_ICONERROR},
    };
    for (const Case& c : cases) {
        AfxMessageBox("text", c.given);
        EXPECT_EQ(shown, c.shown) << c.given;
    }
    AfxSetMessageBoxHook(nullptr);
}
