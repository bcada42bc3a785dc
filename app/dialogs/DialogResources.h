#pragma once
// The dialogs' resources: their templates, the figure pictures (recordings of type "EMF") and the
// toggle icons, registered with the module whose resource handle is current.

#include "platform/base/Types.h"

enum : UINT {
    IDD_FIGURE = 139,
    IDD_PARTS = 148,
    IDD_SCALE = 149,
    IDD_TEXT_EDIT = 157,
    IDD_PART_NAME = 164,
    IDD_MOVE_FILE = 176,
    IDD_TEXT_EDIT_DIMENSION = 195,
    IDD_TEXT_EDIT_LABEL = 196,
    IDP_POLYGON = 142,
    IDP_STAR_POLYGON = 143,
    IDP_SAW_TEETH = 144,
    IDP_RAY = 145,
    IDP_RAYS_BETWEEN_CIRCLES = 146,
    IDP_RAY_CIRCLE = 147,
    IDI_BOLD = 134,
    IDI_BOLD_PRESSED = 158,
    IDI_ITALIC = 159,
    IDI_ITALIC_PRESSED = 160,
    IDI_UNDERLINE = 161,
    IDI_UNDERLINE_PRESSED = 162,
};

void RegisterDialogResources();
// Each dialog file registers its own templates.
void RegisterFigureDialogTemplates();
void RegisterTextDialogTemplates();
void RegisterPartDialogTemplates();
