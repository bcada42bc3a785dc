#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps and regions. A C++ object owns its handle and
// deletes it with DeleteObject or its destructor. A device context keeps its own reference to what
// is selected into it, so deleting an object that is still selected cannot leave the DC dangling.

#include "platform/base/Geometry.h"
#include "platform/gdi/GdiTypes.h"

#include <memory>

class CDC;

class CGdiObject {
public:
    CGdiObject();
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    // Takes a share of an existing handle; Detach gives it up without deleting.
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    // Fills a LOGPEN, LOGBRUSH, LOGFONT or BITMAP depending on the object; returns bytes written.
    int GetObject(int count, LPVOID buffer) const;

    // The object that owns a handle, or a temporary stand-in that lives as long as the handle.
    static CGdiObject* FromHandle(HGDIOBJ handle);

protected:
    void Adopt(std::shared_ptr<GdiObjectData> data);
    std::shared_ptr<GdiObjectData> data_;
    bool temporary_ = false;
    friend struct GdiObjectData;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, COLORREF color);
    // Geometric pens (ExtCreatePen); custom style arrays are not supported and refused.
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0,
                   const DWORD* styles = nullptr);
    BOOL CreatePenIndirect(const LOGPEN* logPen);
    int GetLogPen(LOGPEN* logPen) const;
    operator HPEN() const { return m_hObject; }
    static CPen* FromHandle(HPEN handle);
};

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    CBrush(int hatchIndex, COLORREF color);
    explicit CBrush(CBitmap* bitmap);
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatchIndex, COLORREF color);
    // The bitmap is copied: the brush keeps working after the bitmap is deleted.
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    int GetLogBrush(LOGBRUSH* logBrush) const;
    operator HBRUSH() const { return m_hObject; }
    static CBrush* FromHandle(HBRUSH handle);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName);
    // pointSize in tenths of a point; the height follows the DC's pixels per inch (the screen's
    // when dc is null).
    BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* logFont) const;
    operator HFONT() const { return m_hObject; }
    static CFont* FromHandle(HFONT handle);
};

class CBitmap : public CGdiObject {
public:
    // bits: rows of width * bitsPerPixel bits, each row padded to 16 bits (as CreateBitmap takes
    // them); 1 bit per pixel gives a monochrome bitmap whose 0 bits are black. Null bits: zeroed.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) const;
    CSize GetBitmapDimension() const;
    operator HBITMAP() const { return m_hObject; }
    static CBitmap* FromHandle(HBITMAP handle);
};

class CRgn : public CGdiObject {
public:
    // Rectangles and polygons leave out their right and bottom edges, as on Windows.
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT rect);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode);
    // The same region, built only where it meets the limit rectangle (what a fill of one target can
    // show); contours reaching far beyond it cost only their part inside.
    BOOL CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygonCount, int fillMode,
                              LPCRECT limit);
    // The region of the DC's closed path (BeginPath ... EndPath); the path is used up.
    BOOL CreateFromPath(CDC* dc);
    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT rect);

    // Both sources must exist; this region must exist too (create it first, e.g. as an empty rect).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT offset);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT rect) const;
    int GetRgnBox(LPRECT rect) const;
    // Bytes needed when data is null or count too small; else the bytes written.
    int GetRegionData(LPRGNDATA data, int count) const;

    operator HRGN() const { return m_hObject; }
    static CRgn* FromHandle(HRGN handle);
};

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ handle);
