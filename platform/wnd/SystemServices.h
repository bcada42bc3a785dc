#pragma once
// System services of the dialogs: system colours, icon resources and their drawing, resources of
// a named type (the pictures recorded as "EMF"), recordings to and from bytes, font-family
// enumeration, the wait cursor, and the file operations of the part library.
//
// Linux differences: the system colours are the desktop palette's; font families are the
// installed ones in the font database's order; a file another program holds open cannot be told
// from a free one (no sharing modes).

#include "platform/gdi/DC.h"
#include "platform/wnd/Wnd.h"

#include <vector>

enum : int {
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DFACE = 15,
    COLOR_3DSHADOW = 16,
    COLOR_3DHILIGHT = 20,
};
COLORREF GetSysColor(int index);
// SM_CXVSCROLL and SM_CYHSCROLL: the thickness of the scroll bars that windows show; one value.
enum : int { SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CXHTHUMB = 10 };
int GetSystemMetrics(int index);

// Icons: a program registers the pixels of each icon resource (a 32-bit bitmap it drew);
// LoadImage and LoadIcon hand out a handle the caller destroys with DestroyIcon.
void AfxRegisterIconResource(HINSTANCE module, UINT id, CBitmap* pixels);
enum : UINT { IMAGE_ICON = 1, LR_DEFAULTCOLOR = 0 };
HICON LoadImage(HINSTANCE module, UINT id, UINT type, int cx, int cy, UINT flags);
HICON AfxLoadIcon(UINT id);
BOOL DestroyIcon(HICON icon);
BOOL GetIconSize(HICON icon, SIZE* size);
BOOL DrawIcon(CDC* dc, int x, int y, HICON icon);
enum : UINT { DST_ICON = 0x3, DSS_NORMAL = 0x0, DSS_DISABLED = 0x20 };
// Draws the icon at pt in the size given (0 x 0: its own size).
BOOL DrawState(CDC* dc, CPoint pt, CSize size, HICON icon, UINT flags, CBrush* brush = nullptr);

// Resources of a named type ("EMF" pictures): bytes registered by the program.
struct ResourceData;
using HRSRC = ResourceData*;
using HGLOBAL = const void*;
void AfxRegisterResource(HINSTANCE module, UINT id, const char* type, std::vector<BYTE> bytes);
HRSRC FindResource(HINSTANCE module, UINT id, const char* type);
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HINSTANCE module, HRSRC resource);
HINSTANCE AfxFindResourceHandle(UINT id, const char* type);

// A recording as bytes and back; null for bytes that are no recording.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bytes);
// The byte count; with a buffer, copies up to size bytes.
UINT GetEnhMetaFileBits(HENHMETAFILE metaFile, UINT size, BYTE* buffer);

// Font families: the callback gets each family once, as a LOGFONT with its face, and returns
// non-zero to go on. Only DEFAULT_CHARSET with an empty face (every family) is supported.
struct ENUMLOGFONTEX {
    LOGFONT elfLogFont;
    BYTE elfFullName[64] = {};
    BYTE elfStyle[32] = {};
    BYTE elfScript[32] = {};
};
struct NEWTEXTMETRICEX {
    TEXTMETRIC ntmTm;
};
using FONTENUMPROC = int (*)(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD type, LPARAM data);
int EnumFontFamiliesEx(HDC dc, LOGFONT* font, FONTENUMPROC proc, LPARAM data, DWORD flags);

// The wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Moves a file or folder; never replaces an existing target.
BOOL MoveFile(LPCTSTR from, LPCTSTR to);
// Removes an empty folder.
BOOL RemoveDirectory(LPCTSTR path);
