// CMenu over shared menu data, popup tracking with its test hook, and the menu, accelerator and
// string resources registered as C++ tables. Relies on QMenu for what is shown.
#include "platform/wnd/Menu.h"

#include "platform/base/CodePage.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/Wnd.h"

#include <QCursor>
#include <QMenu>

#include <map>
#include <vector>

struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    CString text;
    HMENU popup = nullptr;
};

// Shared menu data: held by its CMenu (when owning) and by every menu it is a popup of.
struct MenuData {
    int refs = 1;
    std::vector<MenuItem> items;
    std::unique_ptr<CMenu> wrapper;
};

namespace {
void AddRef(HMENU m) {
    if (m) {
        ++m->refs;
    }
}

void Release(HMENU m) {
    if (m && --m->refs == 0) {
        for (auto& item : m->items) {
            Release(item.popup);
        }
        delete m;
    }
}

TrackPopupMenuHook& PopupHook() {
    static TrackPopupMenuHook hook;
    return hook;
}

// Finds an item by command (searching popups too) or by position.
MenuItem* FindItem(HMENU menu, UINT idOrPosition, UINT flags) {
    if (!menu) {
        return nullptr;
    }
    if (flags & MF_BYPOSITION) {
        return idOrPosition < menu->items.size() ? &menu->items[idOrPosition] : nullptr;
    }
    for (auto& item : menu->items) {
        if (item.popup) {
            if (MenuItem* found = FindItem(item.popup, idOrPosition, flags)) {
                return found;
            }
        } else if (!(item.flags & MF_SEPARATOR) && item.id == idOrPosition) {
            return &item;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    MenuItem item;
    item.flags = flags & ~(MF_BYPOSITION | MF_END);
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
        AddRef(item.popup);
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(idOrPopup);
    }
    if (text && !(flags & MF_SEPARATOR)) {
        item.text = text;
    }
    return item;
}

struct Resources {
    std::map<std::pair<HINSTANCE, UINT>, std::vector<MENUTEMPLATEITEM>> menus;
    std::map<std::pair<HINSTANCE, UINT>, std::vector<ACCEL>> accelerators;
    std::map<std::pair<HINSTANCE, UINT>, CString> strings;
};

Resources& TheResources() {
    static Resources resources;
    return resources;
}

// Builds the items of one popup level from the table, returning the index after its MF_END.
size_t FillFromTable(CMenu& menu, const std::vector<MENUTEMPLATEITEM>& table, size_t i) {
    while (i < table.size()) {
        const MENUTEMPLATEITEM& line = table[i++];
        if (line.flags & MF_END) {
            return i;
        }
        CString text = GbkFromUtf8(line.text ? line.text : "");
        if (line.flags & MF_POPUP) {
            CMenu sub;
            sub.CreatePopupMenu();
            i = FillFromTable(sub, table, i);
            menu.AppendMenu(line.flags, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), text);
        } else {
            menu.AppendMenu(line.flags, line.id, text);
        }
    }
    return i;
}
} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu() {
    if (owned_) {
        DestroyMenu();
    }
}

BOOL CMenu::CreateMenu() {
    DestroyMenu();
    m_hMenu = new MenuData;
    owned_ = true;
    return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
    return CreateMenu();
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) {
        return FALSE;
    }
    if (owned_) {
        Release(m_hMenu);
    }
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT resourceId) {
    auto& menus = TheResources().menus;
    auto it = menus.find({AfxGetResourceHandle(), resourceId});
    if (it == menus.end()) {
        return FALSE;
    }
    CreateMenu();
    FillFromTable(*this, it->second, 0);
    return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
    DestroyMenu();
    m_hMenu = menu;
    owned_ = true;
    return menu != nullptr;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) {
        return nullptr;
    }
    if (!menu->wrapper) {
        menu->wrapper = std::make_unique<CMenu>();
        menu->wrapper->m_hMenu = menu;
        menu->wrapper->owned_ = false;
    }
    return menu->wrapper.get();
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    if (!m_hMenu) {
        return FALSE;
    }
    m_hMenu->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    if (!m_hMenu) {
        return FALSE;
    }
    auto& items = m_hMenu->items;
    size_t at = items.size();
    if (flags & MF_BYPOSITION) {
        at = std::min<size_t>(position, items.size());
    } else {
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i].popup && items[i].id == position) {
                at = i;
                break;
            }
        }
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCTSTR text) {
    MenuItem* item = FindItem(m_hMenu, position, flags);
    if (!item) {
        return FALSE;
    }
    MenuItem replacement = MakeItem(flags, idOrPopup, text);
    Release(item->popup);
    *item = replacement;
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    if (!m_hMenu) {
        return FALSE;
    }
    auto& items = m_hMenu->items;
    for (size_t i = 0; i < items.size(); ++i) {
        bool match = (flags & MF_BYPOSITION) ? i == position : (!items[i].popup && items[i].id == position);
        if (match) {
            Release(items[i].popup);
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return RemoveMenu(position, flags);
}

UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags) {
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item) {
        return static_cast<UINT>(-1);
    }
    UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags) {
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item) {
        return static_cast<UINT>(-1);
    }
    UINT previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const {
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    if (!item) {
        return static_cast<UINT>(-1);
    }
    if (item->popup) {
        return (static_cast<UINT>(item->popup->items.size()) << 8) | (item->flags & 0xFF);
    }
    return item->flags;
}

int CMenu::GetMenuItemCount() const {
    return m_hMenu ? static_cast<int>(m_hMenu->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (!m_hMenu || position < 0 || position >= GetMenuItemCount()) {
        return static_cast<UINT>(-1);
    }
    const MenuItem& item = m_hMenu->items[static_cast<size_t>(position)];
    return item.popup ? static_cast<UINT>(-1) : item.id;
}

int CMenu::GetMenuString(UINT idOrPosition, CString& text, UINT flags) const {
    MenuItem* item = FindItem(m_hMenu, idOrPosition, flags);
    text = item ? item->text : CString();
    return text.GetLength();
}

CMenu* CMenu::GetSubMenu(int position) const {
    if (!m_hMenu || position < 0 || position >= GetMenuItemCount()) {
        return nullptr;
    }
    return FromHandle(m_hMenu->items[static_cast<size_t>(position)].popup);
}

void AfxSetTrackPopupMenuHook(TrackPopupMenuHook hook) {
    PopupHook() = std::move(hook);
}

namespace {
void FillQMenu(QMenu& target, HMENU menu, UINT& chosen) {
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            target.addSeparator();
            continue;
        }
        QString text = MenuTextToQt(item.text);
        if (item.popup) {
            QMenu* sub = target.addMenu(text);
            sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
            FillQMenu(*sub, item.popup, chosen);
            continue;
        }
        QAction* action = target.addAction(text);
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        action->setCheckable(item.flags & MF_CHECKED);
        action->setChecked(item.flags & MF_CHECKED);
        UINT id = item.id;
        QObject::connect(action, &QAction::triggered, [&chosen, id] { chosen = id; });
    }
}
} // namespace

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
    if (!m_hMenu) {
        return FALSE;
    }
    UINT chosen = 0;
    if (PopupHook()) {
        chosen = PopupHook()(*this, x, y);
    } else {
        AfxWinInit();
        QMenu menu;
        FillQMenu(menu, m_hMenu, chosen);
        menu.exec(QPoint(x, y));
    }
    if (flags & TPM_RETURNCMD) {
        RefreshCursor();
        return static_cast<BOOL>(chosen);
    }
    if (chosen && owner) {
        owner->SendMessage(WM_COMMAND, chosen, 0);
    }
    // The window under the pointer hears of it again once the menu is gone, as when it came back.
    RefreshCursor();
    return chosen != 0;
}

void AfxRegisterMenuResource(HINSTANCE module, UINT id, const MENUTEMPLATEITEM* items, size_t count) {
    TheResources().menus[{module, id}] = std::vector<MENUTEMPLATEITEM>(items, items + count);
}

void AfxRegisterAcceleratorResource(HINSTANCE module, UINT id, const ACCEL* items, size_t count) {
    TheResources().accelerators[{module, id}] = std::vector<ACCEL>(items, items + count);
}

void AfxRegisterStringResources(HINSTANCE module, const STRINGRESOURCE* items, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        TheResources().strings[{module, items[i].id}] = GbkFromUtf8(items[i].text ? items[i].text : "");
    }
}

BOOL AfxLoadString(UINT id, CString& text) {
    auto& strings = TheResources().strings;
    auto it = strings.find({AfxGetResourceHandle(), id});
    if (it == strings.end()) {
        return FALSE;
    }
    text = it->second;
    return TRUE;
}

const ACCEL* AfxFindAccelerators(UINT id, size_t* count) {
    auto& accelerators = TheResources().accelerators;
    auto it = accelerators.find({AfxGetResourceHandle(), id});
    if (it == accelerators.end()) {
        if (count) {
            *count = 0;
        }
        return nullptr;
    }
    if (count) {
        *count = it->second.size();
    }
    return it->second.data();
}

// For the frames: the items of a menu, walked to build the menu bar.
void ForEachMenuItem(HMENU menu, const std::function<void(const MenuItemView&)>& visit) {
    if (!menu) {
        return;
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        visit(MenuItemView{item.flags, item.id, &item.text, item.popup, static_cast<UINT>(i)});
    }
}
