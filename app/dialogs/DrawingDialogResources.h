#pragma once
// The templates and icons of the attached-drawing, series, series number editor, new-document,
// page-setup and element property dialogs, registered with the module whose resource handle is
// current.

void RegisterDrawingDialogResources();
