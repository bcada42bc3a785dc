#pragma once
// The device context over one of three targets: a raster image (memory DCs with their bitmaps, and
// the retained surface of every window), a printer, or a recording that stands in for an enhanced
// metafile. Coordinates are whole device pixels; on raster targets GDI's raster rules hold where the
// program relies on them (end pixel of LineTo left out, ROP2 on pixel values, rectangle edges by
// graphics mode). Window DCs (client and paint DCs) are derived by the window part of the platform.

#include "platform/base/CString.h"
#include "platform/base/Geometry.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The output DC and the DC that answers questions (metrics, device caps); usually the same.
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC handle);

    // A memory DC whose device is the screen; it holds a 1x1 monochrome bitmap until a bitmap is
    // selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // Wraps a DC made elsewhere (an owner-draw item's DC) without owning it.
    BOOL Attach(HDC handle);
    HDC Detach();
    void SetAttribDC(HDC attribDC);
    void SetOutputDC(HDC outputDC);
    void ReleaseAttribDC();
    void ReleaseOutputDC();
    BOOL IsPrinting() const { return m_bPrinting; }

    // Objects.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Makes a copy of the region the clip region; returns the region type.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ handle);
    CGdiObject* SelectStockObject(int index);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // State.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetMapMode(int mode); // only MM_TEXT is supported
    int GetMapMode() const;

    int SetGraphicsMode(int mode);
    int GetGraphicsMode() const;
    // World transforms need the advanced graphics mode; they fail in the compatible mode.
    BOOL SetWorldTransform(const XFORM* xform);
    BOOL GetWorldTransform(XFORM* xform) const;
    BOOL ModifyWorldTransform(const XFORM* xform, DWORD mode);

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point);
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;

    int SaveDC();
    // A negative index counts back from the last save (-1: the last one).
    BOOL RestoreDC(int savedDC);

    // Clipping. Regions are in device coordinates, rectangles in logical ones.
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int x1, int y1, int x2, int y2);
    int ExcludeClipRect(LPCRECT rect);
    int GetClipBox(LPRECT rect) const;

    int GetDeviceCaps(int index) const;

    // Lines and curves.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point);
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point);
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    // From the current position through every point: the same pixels as LineTo to each in turn.
    BOOL PolylineTo(const POINT* points, int count);
    // True for a recording that keeps only the bounds of what is drawn, with no clip and a mapping
    // that keeps the axes: there the bounds of lines are the box of their ends, so a chain of them
    // grows the bounds as one line does.
    bool KeepsOnlyBounds() const;
    // On such a DC, the `lines` lines (from the current position, through MoveTo and LineTo) whose
    // every point lies in the box of `from` and `to`, both the end of a line of some length, drawn as
    // the one line from `from` to `to`; the position is left at `to`. FALSE, drawing nothing, when
    // the DC is not such a DC or some of those lines could be left out: then they are drawn one by one.
    BOOL BoundChain(POINT from, POINT to, size_t lines);
    // For a recording that keeps its lines up to a count (CMetaFileDC::KeepBoundsOnlyBeyond), how many
    // more it keeps: 0 once it keeps only bounds, SIZE_MAX for any other DC.
    size_t LinesLeftToKeep() const;
    // Such a recording, about to be given `lines` more lines each sure to be counted, lets go now of
    // the lines it kept where they are more than it has left to keep, as the line past its count
    // would have it. Whether the DC keeps only bounds (KeepsOnlyBounds) afterwards.
    bool KeepOnlyBoundsBefore(size_t lines);
    // On such a DC, whether the bounds so far already hold whatever a line in the current pen within
    // `box` (logical, inclusive) would grow them by; FALSE on any other DC.
    BOOL BoundsHold(const RECT& box) const;
    BOOL PolyBezier(const POINT* points, int count);
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT rect, POINT start, POINT end);

    // Filled shapes: interior in the brush, outline in the pen.
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const INT* counts, int polygonCount);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT rect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT rect);
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL RoundRect(LPCRECT rect, POINT corner);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT rect, POINT start, POINT end);

    // Brush fills without the pen; they leave out the right and bottom edges.
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // A dotted frame drawn by inverting every other pixel; drawing it again removes it.
    void DrawFocusRect(LPCRECT rect);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    // Fills what FillRgn would of the region CRgn::CreatePolyPolygonRgn makes of one polygon (with the
    // limit, in logical units), without making it where the pixels can go straight to the target: a
    // drawing fills thousands of small outlines a paint.
    BOOL FillPolygonRgn(const POINT* points, int count, int fillMode, LPCRECT limit, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* region);
    BOOL InvertRgn(CRgn* region);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT point, COLORREF color);
    BOOL SetPixelV(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                    int sourceWidth, int sourceHeight, DWORD rop);

    // Text: GBK bytes; a negative count means up to the first zero byte.
    BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
    int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
    // With DT_MODIFYSTRING the string becomes what was drawn (cut, with its end ellipsis).
    int DrawText(CString& text, LPRECT rect, UINT format);
    // Width of the text and height of the font's cell.
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(LPCTSTR text, int count) const;
    CSize GetOutputTextExtent(const CString& text) const;
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    int GetTextFace(int count, LPTSTR faceName) const;

    // Paths: lines, curves, shapes and text drawn between BeginPath and EndPath go into the path.
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL FillPath();
    BOOL StrokePath();
    BOOL StrokeAndFillPath();

    // Plays a recording into a rectangle (logical coordinates).
    BOOL PlayMetaFile(HENHMETAFILE metaFile, LPCRECT bounds);

protected:
    // Makes a fresh DC state this object owns (and deletes with DeleteDC).
    DCData* CreateOwnData();
    DCData* own_ = nullptr;
    friend struct GdiAccess;
};

// A recording DC standing in for an enhanced-metafile DC.
class CMetaFileDC : public CDC {
public:
    CMetaFileDC();
    ~CMetaFileDC() override;
    // Only in-memory recordings are made: a file name is refused. The reference DC answers device
    // caps and text metrics.
    BOOL CreateEnhanced(CDC* referenceDC, LPCTSTR fileName, LPCRECT bounds, LPCTSTR description);
    HENHMETAFILE CloseEnhanced();
    // Lines that cannot reach `reach` (device pixels of the recording) are left out and the clip box
    // is no larger than the reach. The recording keeps `frame` whatever is left out, as a figure
    // whose frame a first recording gave; without one its frame is what it holds.
    void KeepOnlyReaching(const RECT& reach, const RECT* frame);
    // Once more than `lines` lines were asked for, the recording keeps only its bounds: a first
    // recording made for its frame alone holds no more than it would be played with.
    void KeepBoundsOnlyBeyond(size_t lines);
};

// The lines a recording was asked to draw, kept or not.
size_t EnhMetaFileLineCount(HENHMETAFILE metaFile);

BOOL DeleteEnhMetaFile(HENHMETAFILE metaFile);
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metaFile, const RECT* bounds);
// Bounds of what a recording drew, in its own device pixels.
BOOL GetEnhMetaFileBounds(HENHMETAFILE metaFile, RECT* bounds);

// Calls proc for every point of the line from (x1, y1) up to but not including (x2, y2).
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
// The points of index first up to but not including last of that same walk (index 0 is (x1, y1));
// indexes outside the walk are left out. Lets a caller visit only the stretch of a long line it needs.
BOOL LineDDARange(int x1, int y1, int x2, int y2, int64_t first, int64_t last, LINEDDAPROC proc, LPARAM data);

// Copies rows of a bitmap as a DIB in the format of the info header (24 or 32 bits per pixel, rows
// padded to 4 bytes, bottom-up for a positive height). With bits null only the header is filled in.
// Returns the number of rows copied, 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size);
