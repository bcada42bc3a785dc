#pragma once
// The drawing engine's public surface: its 43 exported functions, by their plain names. Including
// this header (with the engine folder and the repository root on the include path) is all a
// caller needs. Streams travel as CFile objects, the interaction record as ToolState; the engine
// keeps nothing between calls.

#include "PropertyItem.h"
#include "engine/interact/ToolState.h"
#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/CString.h"
#include "platform/base/Files.h"
#include "platform/base/Types.h"

class CDC;
class CMenu;
class CListCtrl;

#define DELVANE_API __attribute__((visibility("default")))

extern "C" {

// Document family.
DELVANE_API HINSTANCE zp7100();
DELVANE_API BYTE zp7101(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame, double* scaleX,
                        double* scaleY, RECT* margins);
DELVANE_API BYTE zp7102(CFile* store, UINT drawingBit, BYTE mode);
DELVANE_API BYTE zp7104(BYTE series, CFile* store, CListCtrl* list, int* count, ToolState* state);
DELVANE_API BYTE zp7106(CFile* store, BYTE series, BYTE mode);
DELVANE_API BYTE zp7108(CFile* store, CFile* saveBuffer);
DELVANE_API BYTE zp7109(CFile* source, CFile* target, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                        CDC* dc, RECT* page);
DELVANE_API BYTE zp7117(BYTE series, BYTE markLowest, int lowestNumber, CFile* store, CFile* journal,
                        CListCtrl* list, int* count, ToolState* state);
DELVANE_API BYTE zp7170(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame, RECT* margins,
                        BYTE which);
DELVANE_API BYTE zp7180(BYTE set, CFile* store, CFile* journal, ToolState* state);
DELVANE_API BYTE zp7183(BYTE set, CFile* store, CFile* journal, ToolState* state, FontBlock* font);
DELVANE_API BYTE zp7189(CFile* part, RECT* bounds);
DELVANE_API BYTE zp7190(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame, RECT* margins,
                        BYTE which);
// A stream whose records end other than at an EndRecord made whole: every whole record kept, the
// stream cut behind the last one and ended. 0 not a drawing stream, 1 whole already, 2 made whole;
// `keptElements` receives the number of kept elements (deleted records not counted). Nothing is
// written for 0 and 1.
DELVANE_API BYTE zp7195(CFile* store, UINT* keptElements);

// Commit, undo, conversion and start-up family.
DELVANE_API void zp7105(CFile* store, CFile* journal, double tenthsMmPerPixelY, CDC* dc, ToolState* state);
DELVANE_API BYTE zp7150(CFile* store, CFile* journal, UINT undoRecordType, int direction);
DELVANE_API void zp7151(CFile* store, ToolState* state);
DELVANE_API BYTE zp7312(CFile* file, CString title, double scale, BYTE isDrawing);
DELVANE_API BYTE Zp7313(CFile* file);
DELVANE_API void Zp7314();

// Drawing family.
DELVANE_API void zp7107(UINT selectedCountLow, UINT selectedCountHigh, CDC* dc, CFile* store, double zoom,
                        double tenthsMmPerPixelX, double tenthsMmPerPixelY, BYTE whitePage);
DELVANE_API void zp7129(CDC* dc, CFile* store, double zoom, double unused, double tenthsMmPerPixel,
                        UINT positionLow, UINT positionHigh);
DELVANE_API BYTE zp7191(CDC* dc, CFile* part, double tenthsMmPerPixelX, double tenthsMmPerPixelY, RECT* size);

// Interaction family. The five values after the cursor are the ViewMapping: originX, originY,
// zoom, tenthsMmPerPixelX, tenthsMmPerPixelY.
DELVANE_API void zp7110(UINT mouseFlags, float x, float y, float lastX, float lastY, int originX, int originY,
                        double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CFile* store,
                        CDC* dc, ToolState* state);
DELVANE_API BYTE zp7111(UINT mouseFlags, float x, float y, float* lastPoint, int originX, int originY,
                        double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CFile* store,
                        CFile* journal, CDC* dc, ToolState* state);
DELVANE_API BYTE zp7112(UINT mouseFlags, float lastX, float lastY, int originX, int originY, double zoom,
                        double tenthsMmPerPixelX, double tenthsMmPerPixelY, CFile* store, CFile* journal,
                        CDC* dc, ToolState* state);
DELVANE_API void zp7113();
DELVANE_API void zp7114();
DELVANE_API void zp7115();
DELVANE_API void zp7116();
DELVANE_API void zp7118(float lastX, float lastY, int originX, int originY, double zoom,
                        double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CFile* store,
                        ToolState* state);
DELVANE_API void zp7119(CFile* store);
DELVANE_API int zp7120(UINT mouseFlags, float x, float y, int originX, int originY, double zoom,
                       double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CMenu* menu, CFile* store,
                       CFile* clipboard, ToolState* state);
DELVANE_API BYTE zp7121(UINT command, float lastX, float lastY, int originX, int originY, double zoom,
                        double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CFile* store,
                        CFile* journal, ToolState* state);
DELVANE_API void zp7122(UINT down, UINT virtualKey, float* lastPoint, float x, float y, int originX,
                        int originY, double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc,
                        ToolState* state);
DELVANE_API void zp7123(UINT down, UINT virtualKey, CFile* store, float* lastPoint, float x, float y,
                        int originX, int originY, double zoom, double tenthsMmPerPixelX,
                        double tenthsMmPerPixelY, CDC* dc, ToolState* state);
DELVANE_API BYTE zp7124(BYTE attribute, CFile* store, CFile* journal, void* value);
DELVANE_API UINT zp7125(ToolState* state);
DELVANE_API BYTE zp7126(UINT command, CFile* store, CFile* clipboard, CFile* journal,
                        double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, ToolState* state);
DELVANE_API void zp7194(CFile* store, float factorX, float factorY, BYTE keepFontSize, BYTE selectedOnly);
DELVANE_API BYTE zp7211(CFile* store);

// Property family: the rows of the first selected element, and their read-back.
DELVANE_API BYTE zp7127(CFile* store, CString* caption, ULONGLONG* position,
                        PropertyItem rows[PropertyRowCapacity]);
DELVANE_API BYTE zp7128(CFile* store, UINT positionLow, UINT positionHigh, PropertyItem* rows);

} // extern "C"
