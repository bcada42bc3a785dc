/*
 * Gives device-context code the Windows GDI numbers and structures, as compile-time constants and
 * plain data with no behaviour of its own. Some constants are simple choices, some are bit fields
 * packed into one integer, and the raster operations carry truth tables that ApplyRop2 and
 * ApplyRop3 evaluate directly, so renumbering one changes the pixels drawn. Structures start from
 * default values, while BITMAPINFO and RGNDATA end in one-element arrays that stand for a variable
 * tail, whose room the allocating code must add.
 */
#pragma once
// Constants, structures and handle types of the device-context layer, with the names and values the
// program was written against. Layouts that reach files or streams carry static_asserts.

#include "platform/base/Types.h"

#include <cstddef>

#ifndef CALLBACK
#define CALLBACK
#endif

using FLOAT = float;
using CHAR = char;
using INT_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using LPINT = int*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;
using LPSIZE = SIZE*;

// Handles are opaque pointers to the layer's own state; they are never dereferenced outside it.
struct GdiObjectData;
// The object handles are aliases of one pointer type, so the compiler accepts a pen where a brush
// is expected; a DC or metafile handle has a type of its own and is told apart.
struct DCData;
struct EnhMetaFileData;
using HGDIOBJ = GdiObjectData*;
using HPEN = GdiObjectData*;
using HBRUSH = GdiObjectData*;
using HFONT = GdiObjectData*;
using HBITMAP = GdiObjectData*;
using HRGN = GdiObjectData*;
using HDC = DCData*;
using HENHMETAFILE = EnhMetaFileData*;

// A COLORREF keeps its colour in the low 24 bits, so a value with all 32 bits set cannot be
// mistaken for a colour.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Pen styles, end caps and joins.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
// A pen style packs four fields, each read through its own mask. For example, 0x00012201 splits
// into dash (1), flat cap (0x200), miter join (0x2000) and geometric (0x10000).
constexpr int PS_STYLE_MASK = 0x0000000F;
// Zero is a real choice here, as it is for round joins, solid and cosmetic pens: testing it with a
// bitwise AND never succeeds, so mask the field and compare.
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;
constexpr int PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
// Shares its value with BS_NULL, so one switch cannot have a case for each.
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
// HatchInk inks pixels where x & 7 equals y & 7, which runs down to the right: (9, 1) is ink, as 9
// & 7 is 1.
constexpr int HS_FDIAGONAL = 2;
// The mirror image, with ink where x & 7 equals 7 - (y & 7), as at (6, 1).
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// The numbering skips 9 here and 15 further down, so a table or loop over stock indexes has to
// allow for holes.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Binary raster operations (SetROP2).
constexpr int R2_BLACK = 1;
// A mode's value minus one is a four-bit truth table indexed by pen * 2 + destination. Here 2 - 1
// = 1 sets just bit 0, so a result bit is 1 where pen and destination are both 0.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
// 13 - 1 = 12 sets bits 2 and 3, the two where the pen is 1, so the destination drops out.
// ApplyRop2 falls back to this mode for codes outside 1 to 16, and SpanPainter tests for it to
// write whole pixels directly.
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations (BitBlt, StretchBlt, PatBlt).
constexpr DWORD SRCCOPY = 0x00CC0020;
// ApplyRop3 reads bits 16 to 23 as a truth table indexed by pattern * 4 + source * 2 +
// destination, and ignores the low word. 0xEE clears bits 0 and 4 alone, where source and
// destination are both 0, which makes this source OR destination.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
// 0xFB clears bit 2 alone (pattern 0, source 1, destination 0), so this is pattern OR NOT source
// OR destination, and it needs a source as well as a pattern.
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
// 0x55 sets the even indexes, where the destination is 0, so neither pattern nor source affects
// the result.
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

constexpr int TRANSPARENT = 1;
// Under this mode BrushSource makes the gaps of a hatch take the background colour; otherwise
// Source::At returns no colour there and the pixel stays as it was.
constexpr int OPAQUE = 2;

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

constexpr int MM_TEXT = 1;

constexpr DWORD MWT_IDENTITY = 1;
// With points as row vectors, as in XFORM, a matrix multiplied on the left acts on a point before
// the current transform; one on the right acts after it.
constexpr DWORD MWT_LEFTMULTIPLY = 2;
constexpr DWORD MWT_RIGHTMULTIPLY = 3;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit (6 = 4 + 2), so the horizontal field must be masked with 6 and
// compared. TA_BASELINE likewise contains TA_BOTTOM (24 = 16 + 8).
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_MODIFYSTRING = 0x10000;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Region results, combination modes and polygon fill modes.
constexpr int ERROR = 0;
// An empty region is a valid result distinct from ERROR, so a nonzero test tells success but not
// whether anything is in the region.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
// Values reported for TECHNOLOGY, not text flags despite the prefix: this one equals DT_CENTER.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// Font fields.
constexpr int LF_FACESIZE = 32;
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_CHARACTER_PRECIS = 2;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
// The family sits in the high four bits and the pitch in the low two, so both share
// lfPitchAndFamily: FF_MODERN | FIXED_PITCH is 0x31.
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// Bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    // Pointer-wide because its meaning follows lbStyle: an HS_ index for a hatched brush, a bitmap
    // handle for a pattern brush.
    ULONG_PTR lbHatch = 0;
};

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;  // tenths of a degree, anticlockwise
    LONG lfOrientation = 0; // tenths of a degree
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // The terminator takes one of the 32 bytes, which leaves 31, or 15 two-byte GBK characters.
    CHAR lfFaceName[LF_FACESIZE] = {}; // GBK bytes, zero-terminated
};
// Five LONGs (20), eight BYTEs (8) and the face name (32) leave no padding, so the bytes can be
// stored as they stand.
static_assert(sizeof(LOGFONT) == 60);
static_assert(offsetof(LOGFONT, lfItalic) == 20);
static_assert(offsetof(LOGFONT, lfFaceName) == 28);
using LOGFONTA = LOGFONT;
using LPLOGFONT = LOGFONT*;

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using LPTEXTMETRIC = TEXTMETRIC*;

// The world transform: (x, y) maps to (x*eM11 + y*eM21 + eDx, x*eM12 + y*eM22 + eDy).
struct XFORM {
    FLOAT eM11 = 1.0f;
    FLOAT eM12 = 0.0f;
    FLOAT eM21 = 0.0f;
    FLOAT eM22 = 1.0f;
    FLOAT eDx = 0.0f;
    FLOAT eDy = 0.0f;
};
static_assert(sizeof(XFORM) == 24);
using LPXFORM = XFORM*;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    // Not the row size of a DIB, whose rows are multiples of 4: three 24-bit pixels are 9 bytes,
    // padded to 10 here but to 12 there.
    LONG bmWidthBytes = 0; // bytes per row, a multiple of 2 as on Windows
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    LPVOID bmBits = nullptr;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0; // positive: rows bottom-up
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);

struct RGBQUAD {
    // Blue comes first, so a little-endian 32-bit read gives 0x00RRGGBB, while a COLORREF has red
    // in its lowest byte; copying one into the other swaps red and blue.
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for the whole colour table. A 256-colour header needs 40 + 256 * 4 = 1064 bytes, and
    // sizeof(BITMAPINFO) already counts one entry.
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);
using LPBITMAPINFO = BITMAPINFO*;

// The 14-byte head of a .bmp file.
struct __attribute__((packed)) BITMAPFILEHEADER {
    WORD bfType = 0x4D42; // "BM"
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
// Without the packed attribute bfSize would move to offset 4 and the structure would grow to 16
// bytes, which no longer matches the file.
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(offsetof(BITMAPFILEHEADER, bfSize) == 2);
static_assert(offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

// Region data: a header followed by nCount RECTs in Buffer.
constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
    DWORD dwSize = 32;
    DWORD iType = RDH_RECTANGLES;
    DWORD nCount = 0;
    // The size of the rectangles in bytes, without the header: three RECTs of 16 bytes give 48,
    // for 80 bytes in all.
    DWORD nRgnSize = 0;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
struct RGNDATA {
    RGNDATAHEADER rdh;
    // The rectangles start here at offset 32. Size a block as the header plus nRgnSize, not from
    // sizeof(RGNDATA), which counts this one byte and the padding after it.
    char Buffer[1];
};
using LPRGNDATA = RGNDATA*;

using LINEDDAPROC = void(CALLBACK*)(int x, int y, LPARAM data);
