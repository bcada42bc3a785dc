#pragma once
// The framework's object root, run-time classes and command routing by id. Message maps route
// commands (WM_COMMAND) and their idle-time updates only; window messages (paint, mouse, keys,
// size) reach a window through CWnd's virtual handlers instead.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <type_traits>

using DWORD_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

class CObject;
class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // Null for classes declared without DECLARE_DYNCREATE.
    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const;
    static const CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(className) (&className::class##className)

#define DECLARE_DYNAMIC(className)                                                                           \
public:                                                                                                      \
    static const CRuntimeClass class##className;                                                             \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(className)                                                                         \
    DECLARE_DYNAMIC(className)                                                                               \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(className, baseClassName)                                                          \
    const CRuntimeClass className::class##className = {#className, nullptr, RUNTIME_CLASS(baseClassName)};   \
    const CRuntimeClass* className::GetRuntimeClass() const {                                                \
        return RUNTIME_CLASS(className);                                                                     \
    }

#define IMPLEMENT_DYNCREATE(className, baseClassName)                                                        \
    CObject* className::CreateObject() {                                                                     \
        return new className;                                                                                \
    }                                                                                                        \
    const CRuntimeClass className::class##className = {#className, className::CreateObject,                  \
                                                       RUNTIME_CLASS(baseClassName)};                        \
    const CRuntimeClass* className::GetRuntimeClass() const {                                                \
        return RUNTIME_CLASS(className);                                                                     \
    }

// Notification codes passed to OnCmdMsg.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr UINT WM_COMMAND = 0x0111;

// Passed as pExtra with CN_COMMAND to ask whether a handler exists without running it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// Control notifications (WM_NOTIFY) route like commands: OnCmdMsg gets MAKELONG(code, WM_NOTIFY)
// as its code and an AFX_NOTIFY as pExtra, so a bar's control reaches the active view.
constexpr UINT WM_NOTIFY_MESSAGE = 0x004E;
struct NMHDR;
struct AFX_NOTIFY {
    LRESULT* pResult = nullptr;
    NMHDR* pNMHDR = nullptr;
};
constexpr int NotifyCmdCode(int code) {
    return static_cast<int>((static_cast<uint32_t>(WM_NOTIFY_MESSAGE) << 16) |
                            (static_cast<uint32_t>(code) & 0xFFFFu));
}

// One message-map entry. The handler is reached through a thunk generated per member function, so
// no member-function pointer is ever cast to another type.
using AFX_PMSG_THUNK = BOOL (*)(CCmdTarget* target, UINT id, int code, void* extra);
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    int nCode;
    UINT nID;
    UINT nLastID;
    AFX_PMSG_THUNK pfn;
};
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace afx_detail {
template <class M> struct MemberClass;
template <class C, class R, class... A> struct MemberClass<R (C::*)(A...)> { using type = C; };

// Calls a handler of one of the signatures the maps accept: void(), BOOL() for ON_COMMAND_EX-like
// handlers, void(UINT) for ranges, void(CCmdUI*) for updates, void(UINT, CCmdUI*) never.
template <auto F> BOOL Invoke(CCmdTarget* target, UINT id, int, void* extra) {
    using Fn = decltype(F);
    using C = typename MemberClass<Fn>::type;
    C* self = static_cast<C*>(target);
    if constexpr (std::is_invocable_v<Fn, C*, NMHDR*, LRESULT*>) {
        auto* notify = static_cast<AFX_NOTIFY*>(extra);
        (self->*F)(notify ? notify->pNMHDR : nullptr, notify ? notify->pResult : nullptr);
        return TRUE;
    } else if constexpr (std::is_invocable_v<Fn, C*, CCmdUI*>) {
        (self->*F)(static_cast<CCmdUI*>(extra));
        return TRUE;
    } else if constexpr (std::is_invocable_v<Fn, C*, UINT>) {
        if constexpr (std::is_void_v<std::invoke_result_t<Fn, C*, UINT>>) {
            (self->*F)(id);
            return TRUE;
        } else {
            return (self->*F)(id);
        }
    } else {
        (self->*F)();
        return TRUE;
    }
}
} // namespace afx_detail

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                                      \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                        \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    { 0, 0, 0, 0, nullptr }                                                                                  \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries};                               \
    return &map;                                                                                             \
    }

#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), &afx_detail::Invoke<memberFxn>},
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), &afx_detail::Invoke<memberFxn>},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast),                               \
     &afx_detail::Invoke<memberFxn>},
// Handlers take (NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                                       \
    {WM_NOTIFY_MESSAGE, NotifyCmdCode(static_cast<int>(code)), static_cast<UINT>(id), static_cast<UINT>(id), \
     &afx_detail::Invoke<memberFxn>},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id),                         \
     &afx_detail::Invoke<memberFxn>},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast),                     \
     &afx_detail::Invoke<memberFxn>},

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs (or, with an AFX_CMDHANDLERINFO in pHandlerInfo, only looks for) the handler of nID in
    // this object's message map chain. Derived classes route further (view -> document, frame ->
    // view, ...), each answering TRUE when some target handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const CRuntimeClass classCCmdTarget;
    const CRuntimeClass* GetRuntimeClass() const override;
};

// The idle-time update of one command's user interface: a menu item, a tool-bar button or a
// status pane. Handlers call Enable/SetCheck/SetText; DoUpdate disables the item when no target
// handles the command at all, as the framework does.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCTSTR text);
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// The framework's standard command ids.
enum : UINT {
    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_CLOSE = 0xE102,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_SAVE_AS = 0xE104,
    ID_FILE_PAGE_SETUP = 0xE105,
    ID_FILE_PRINT_SETUP = 0xE106,
    ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_DIRECT = 0xE108,
    ID_FILE_PRINT_PREVIEW = 0xE109,
    ID_FILE_MRU_FILE1 = 0xE110,
    ID_FILE_MRU_FILE16 = 0xE11F,
    ID_EDIT_UNDO = 0xE12B,
    ID_EDIT_REDO = 0xE12C,
    ID_WINDOW_CASCADE = 0xE132,
    ID_WINDOW_TILE_HORZ = 0xE133,
    ID_APP_ABOUT = 0xE140,
    ID_APP_EXIT = 0xE141,
    ID_NEXT_PANE = 0xE150,
    ID_PREV_PANE = 0xE151,
    ID_SEPARATOR = 0,
    ID_INDICATOR_CAPS = 0xE701,
    ID_INDICATOR_NUM = 0xE702,
    ID_INDICATOR_SCRL = 0xE703,
    AFX_IDW_TOOLBAR = 0xE800,
    AFX_IDW_STATUS_BAR = 0xE801,
    AFX_IDW_PANE_FIRST = 0xE900,
    AFX_IDS_APP_TITLE = 0xE000,
    AFX_IDS_IDLEMESSAGE = 0xE001,
};

// Message-box types and answers.
enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
