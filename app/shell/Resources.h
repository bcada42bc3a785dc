#pragma once
// The program's resource ids and the registration of its menus, accelerators, strings, tool bars
// and dialogs with the framework.

#include "platform/base/Types.h"

enum : UINT {
    IDR_MAINFRAME = 128,
    IDR_ZPDTYPE = 129,
    IDR_TOOLS = 135,
    IDR_ATTRIBUTES = 137,
    IDR_EDIT = 201,
    IDD_ABOUTBOX = 100,
    IDC_HYPERLINK = 1361,
    IDC_PROGRAM_ICON = 1362,
    IDC_DRAWING_TABS = 1100,
    IDC_PAGE_TABS = 1101,

    ID_TOOL_FIRST = 32811,
    ID_TOOL_LAST = 32828,
    ID_EDIT_CUT_ELEMENTS = 32856,
    ID_EDIT_COPY_ELEMENTS = 32857,
    ID_EDIT_PASTE_ELEMENTS = 32858,
    ID_EDIT_DELETE_ELEMENTS = 32859,
    ID_EDIT_SELECT_ALL = 32854,
    ID_EDIT_CLEAR_SELECTION = 32855,
    ID_SET_SCALE = 32799,
    ID_PAGE_SETUP = 33201,
    ID_HELP_CONTENTS = 33203,
    ID_UPDATE_SITE = 33206,
    ID_ATTACHED_DRAWINGS = 33217,
    ID_SERIES = 33220,
    ID_ELEMENT_PROPERTIES = 32882,
    ID_SELECT_KIND_FIRST = 33121,
    ID_CLEAR_KIND_FIRST = 33151,

    ID_INDICATOR_GRID = 33010,
    ID_INDICATOR_SNAP = 33011,
    ID_INDICATOR_ZOOM = 33012,
    ID_INDICATOR_X = 33013,
    ID_INDICATOR_Y = 33014,
    ID_INDICATOR_BOARD = 33016,
    ID_INDICATOR_ENLARGE = 33017,
    ID_INDICATOR_SHRINK = 33018,
    ID_INDICATOR_SPACER = 33021,

    ID_COMMIT_OK = 32851,
    ID_COMMIT_CANCEL = 32852,
};

// The configured web address of the product (About box link, update site).
inline constexpr const char* ProductWebAddress = "https://www.tamsvel.example/velmora";

// Registers every resource with the module whose resource handle is current.
void RegisterVelmoraResources();
