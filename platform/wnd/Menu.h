#pragma once
// Menus, and the menu, accelerator and string resources written as C++ tables.
//
// A menu handle names shared menu data: a popup appended to another menu is held by both, so
// destroying either CMenu never leaves the other with a dangling submenu. Item texts are code
// page 936 bytes, as the program's CStrings are.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <cstddef>
#include <functional>

class CWnd;
struct MenuData;
using HMENU = MenuData*;

enum : UINT {
    MF_STRING = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_BYCOMMAND = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_END = 0x0080, // closes a popup in a menu table
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
};

enum : UINT {
    TPM_LEFTALIGN = 0x0000,
    TPM_LEFTBUTTON = 0x0000,
    TPM_RIGHTBUTTON = 0x0002,
    TPM_CENTERALIGN = 0x0004,
    TPM_RIGHTALIGN = 0x0008,
    TPM_NONOTIFY = 0x0080,
    TPM_RETURNCMD = 0x0100,
};

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL LoadMenu(UINT resourceId);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The lasting wrapper of a handle, owned by the menu data (as the framework's handle map).
    static CMenu* FromHandle(HMENU menu);

    // With MF_POPUP, idOrPopup is the submenu's handle (UINT_PTR of an HMENU).
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    // Both return the previous state (MF_GRAYED/MF_CHECKED bits), or (UINT)-1 without such item.
    UINT EnableMenuItem(UINT idOrPosition, UINT flags);
    UINT CheckMenuItem(UINT idOrPosition, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags) const;
    int GetMenuItemCount() const;
    // (UINT)-1 for a popup or a missing position; 0 for a separator.
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT idOrPosition, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // Shows the menu at screen point (x, y). With TPM_RETURNCMD the chosen id is returned (0 for
    // none); otherwise the choice is sent to owner as WM_COMMAND and the result is non-zero when
    // an item was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

    HMENU m_hMenu = nullptr;

private:
    bool owned_ = true;
};

// Answers TrackPopupMenu instead of showing the menu: gets the menu and returns the chosen id
// (0 for none). An empty function restores the real menu.
using TrackPopupMenuHook = std::function<UINT(CMenu& menu, int x, int y)>;
void AfxSetTrackPopupMenuHook(TrackPopupMenuHook hook);

// One line of a menu table: MF_POPUP opens a submenu that runs to the matching MF_END line;
// texts are UTF-8 (the sources' encoding) and become code page 936 when loaded.
struct MENUTEMPLATEITEM {
    UINT flags;
    UINT id;
    const char* text;
};

// One accelerator: fVirt holds FVIRTKEY with FSHIFT/FCONTROL/FALT; key a virtual-key code.
enum : BYTE { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct STRINGRESOURCE {
    UINT id;
    const char* text; // UTF-8
};

// Resources of a module, found through the current module state's resource handle.
void AfxRegisterMenuResource(HINSTANCE module, UINT id, const MENUTEMPLATEITEM* items, size_t count);
void AfxRegisterAcceleratorResource(HINSTANCE module, UINT id, const ACCEL* items, size_t count);
void AfxRegisterStringResources(HINSTANCE module, const STRINGRESOURCE* items, size_t count);
BOOL AfxLoadString(UINT id, CString& text);
// The accelerator table `id` of the current resource module; null when none is registered.
const ACCEL* AfxFindAccelerators(UINT id, size_t* count);
