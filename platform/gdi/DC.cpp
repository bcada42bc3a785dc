// The device context's own part: attaching it to a target, its life, the objects selected into
// it, its state (colours, modes, the world transform and the mapping, saved states), clipping,
// the device caps, and the free functions (LineDDA, GetDIBits). Relies on DCInternal.h for the
// device mapping, pens and brushes it shares with DCLines, DCShapes, DCBlits and DCText.

#include "platform/gdi/DC.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DCInternal.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/TextCache.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {
void KeepRecent(DCData& d, std::shared_ptr<GdiObjectData> previous) {
    if (!previous || previous->stock) {
        return;
    }
    d.recent.push_back(std::move(previous));
    if (d.recent.size() > 16) {
        d.recent.pop_front();
    }
}

template <typename T> T* SelectInto(DCData& d, std::shared_ptr<GdiObjectData>& slot, T* object) {
    if (object == nullptr || object->m_hObject == nullptr) {
        return nullptr;
    }
    auto next = GdiObjectData::Share(object->m_hObject);
    if (!next) {
        return nullptr;
    }
    auto previous = std::move(slot);
    slot = std::move(next);
    T* result = previous ? static_cast<T*>(CGdiObject::FromHandle(previous.get())) : nullptr;
    KeepRecent(d, std::move(previous));
    return result;
}
} // namespace

// ---- access for the rest of the platform

void GdiAccess::AttachImage(CDC& dc, QImage* image) {
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Image;
    d->image = image;
}

BOOL GdiAccess::AttachPrinter(CDC& dc, QPrinter* printer) {
    if (printer == nullptr) {
        return FALSE;
    }
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Printer;
    d->printer = printer;
    d->painter = std::make_unique<QPainter>();
    if (!d->painter->begin(printer)) {
        dc.DeleteDC();
        return FALSE;
    }
    dc.m_bPrinting = TRUE;
    return TRUE;
}

void GdiAccess::AttachPrinterCaps(CDC& dc, QPrinter* printer) {
    DCData* d = dc.CreateOwnData();
    d->target = DCData::Target::Printer;
    d->printer = printer;
    dc.m_bPrinting = TRUE;
}

DCData* GdiAccess::Data(const CDC& dc) {
    return dc.m_hDC;
}
QPainter* GdiAccess::Painter(const CDC& dc) {
    if (dc.m_hDC == nullptr) {
        return nullptr;
    }
    dc.m_hDC->lineStateCurrent = false; // the caller may change any of its state
    return dc.m_hDC->painter.get();
}
QTransform GdiAccess::DeviceTransform(const CDC& dc) {
    return dc.m_hDC != nullptr ? DeviceTransformOf(*dc.m_hDC) : QTransform();
}

// ---- CDC lifetime

CDC::CDC() = default;

CDC::~CDC() {
    DeleteDC();
}

DCData* CDC::CreateOwnData() {
    DeleteDC();
    EnsureGuiApplication();
    own_ = new DCData;
    own_->owner = this;
    own_->state.pen = StockObject(BLACK_PEN);
    own_->state.brush = StockObject(WHITE_BRUSH);
    own_->state.font = StockObject(SYSTEM_FONT);
    m_hDC = own_;
    m_hAttribDC = own_;
    return own_;
}

CDC* CDC::FromHandle(HDC handle) {
    return handle != nullptr ? handle->owner : nullptr;
}

BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) {
    DCData* d = CreateOwnData();
    d->target = DCData::Target::Image;
    d->memory = true;
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    d->defaultBitmap = GdiObjectData::Share(initial.m_hObject);
    d->bitmap = d->defaultBitmap;
    d->image = &d->bitmap->image;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (own_ == nullptr) {
        return FALSE;
    }
    if (own_->painter && own_->painter->isActive()) {
        own_->painter->end();
    }
    delete own_;
    own_ = nullptr;
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    m_bPrinting = FALSE;
    return TRUE;
}

BOOL CDC::Attach(HDC handle) {
    if (handle == nullptr || m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = handle;
    m_hAttribDC = handle;
    m_bPrinting = handle->target == DCData::Target::Printer;
    return TRUE;
}

HDC CDC::Detach() {
    HDC handle = m_hDC;
    if (handle == own_) {
        return nullptr; // a DC this object made is deleted, not detached
    }
    m_hDC = own_;
    m_hAttribDC = own_;
    m_bPrinting = FALSE;
    return handle;
}

void CDC::SetAttribDC(HDC attribDC) {
    m_hAttribDC = attribDC;
}
void CDC::SetOutputDC(HDC outputDC) {
    m_hDC = outputDC;
}
void CDC::ReleaseAttribDC() {
    m_hAttribDC = m_hDC;
}
void CDC::ReleaseOutputDC() {
    m_hDC = own_;
}

// ---- objects

CPen* CDC::SelectObject(CPen* pen) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.pen, pen) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.brush, brush) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return m_hDC != nullptr ? SelectInto(Data(this), Data(this).state.font, font) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (m_hDC == nullptr || !Data(this).memory || bitmap == nullptr || bitmap->m_hObject == nullptr) {
        return nullptr;
    }
    DCData& d = Data(this);
    CBitmap* previous = SelectInto(d, d.bitmap, bitmap);
    d.image = &d.bitmap->image;
    return previous;
}

int CDC::SelectObject(CRgn* region) {
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (object == nullptr || object->m_hObject == nullptr) {
        return nullptr;
    }
    switch (object->m_hObject->kind) {
    case GdiObjectData::Kind::Pen:
        return SelectObject(static_cast<CPen*>(object));
    case GdiObjectData::Kind::Brush:
        return SelectObject(static_cast<CBrush*>(object));
    case GdiObjectData::Kind::Font:
        return SelectObject(static_cast<CFont*>(object));
    case GdiObjectData::Kind::Bitmap:
        return SelectObject(static_cast<CBitmap*>(object));
    case GdiObjectData::Kind::Region:
        SelectClipRgn(static_cast<CRgn*>(object));
        return nullptr;
    }
    return nullptr;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ handle) {
    CGdiObject* previous = SelectObject(CGdiObject::FromHandle(handle));
    return previous != nullptr ? previous->m_hObject : nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ stock = GetStockObject(index);
    return stock != nullptr ? SelectObject(CGdiObject::FromHandle(stock)) : nullptr;
}

CPen* CDC::GetCurrentPen() const {
    return m_hDC != nullptr ? CPen::FromHandle(Data(this).state.pen.get()) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const {
    return m_hDC != nullptr ? CBrush::FromHandle(Data(this).state.brush.get()) : nullptr;
}
CFont* CDC::GetCurrentFont() const {
    return m_hDC != nullptr ? CFont::FromHandle(Data(this).state.font.get()) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const {
    return m_hDC != nullptr ? CBitmap::FromHandle(Data(this).bitmap.get()) : nullptr;
}

// ---- state

#define DC_STATE_SETTER(Setter, Getter, Type, field)                                                         \
    Type CDC::Setter(Type value) {                                                                           \
        if (m_hDC == nullptr) {                                                                              \
            return Type{};                                                                                   \
        }                                                                                                    \
        const Type previous = Data(this).state.field;                                                        \
        Data(this).state.field = value;                                                                      \
        return previous;                                                                                     \
    }                                                                                                        \
    Type CDC::Getter() const {                                                                               \
        return m_hDC != nullptr ? Data(this).state.field : Type{};                                           \
    }

DC_STATE_SETTER(SetTextColor, GetTextColor, COLORREF, textColor)
DC_STATE_SETTER(SetBkColor, GetBkColor, COLORREF, bkColor)
DC_STATE_SETTER(SetStretchBltMode, GetStretchBltMode, int, stretchMode)
DC_STATE_SETTER(SetTextAlign, GetTextAlign, UINT, textAlign)
#undef DC_STATE_SETTER

int CDC::SetBkMode(int mode) {
    if (m_hDC == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) {
        return 0;
    }
    return std::exchange(Data(this).state.bkMode, mode);
}
int CDC::GetBkMode() const {
    return m_hDC != nullptr ? Data(this).state.bkMode : 0;
}

int CDC::SetROP2(int mode) {
    if (m_hDC == nullptr || mode < R2_BLACK || mode > R2_WHITE) {
        return 0;
    }
    return std::exchange(Data(this).state.rop2, mode);
}
int CDC::GetROP2() const {
    return m_hDC != nullptr ? Data(this).state.rop2 : 0;
}

int CDC::SetPolyFillMode(int mode) {
    if (m_hDC == nullptr || (mode != ALTERNATE && mode != WINDING)) {
        return 0;
    }
    return std::exchange(Data(this).state.polyFillMode, mode);
}
int CDC::GetPolyFillMode() const {
    return m_hDC != nullptr ? Data(this).state.polyFillMode : 0;
}

int CDC::SetMapMode(int mode) {
    return m_hDC != nullptr && mode == MM_TEXT ? MM_TEXT : 0;
}
int CDC::GetMapMode() const {
    return MM_TEXT;
}

int CDC::SetGraphicsMode(int mode) {
    if (m_hDC == nullptr || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) {
        return 0;
    }
    return std::exchange(Data(this).state.graphicsMode, mode);
}
int CDC::GetGraphicsMode() const {
    return m_hDC != nullptr ? Data(this).state.graphicsMode : 0;
}

static QTransform FromXform(const XFORM& x) {
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

// Singular or non-finite matrices are refused, as GDI refuses them.
static bool UsableTransform(const QTransform& t) {
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), t.determinant()};
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return t.determinant() != 0.0;
}

BOOL CDC::SetWorldTransform(const XFORM* xform) {
    if (m_hDC == nullptr || xform == nullptr || Data(this).state.graphicsMode != GM_ADVANCED) {
        return FALSE;
    }
    const QTransform t = FromXform(*xform);
    if (!UsableTransform(t)) {
        return FALSE;
    }
    Data(this).state.world = t;
    return TRUE;
}

BOOL CDC::GetWorldTransform(XFORM* xform) const {
    if (m_hDC == nullptr || xform == nullptr) {
        return FALSE;
    }
    const QTransform& t = Data(this).state.world;
    *xform =
        XFORM{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
    return TRUE;
}

BOOL CDC::ModifyWorldTransform(const XFORM* xform, DWORD mode) {
    if (m_hDC == nullptr || Data(this).state.graphicsMode != GM_ADVANCED) {
        return FALSE;
    }
    QTransform& world = Data(this).state.world;
    if (mode == MWT_IDENTITY) {
        world = QTransform();
        return TRUE;
    }
    if (xform == nullptr) {
        return FALSE;
    }
    const QTransform t = FromXform(*xform);
    QTransform result;
    if (mode == MWT_LEFTMULTIPLY) {
        result = t * world; // the new matrix acts first on drawn points
    } else if (mode == MWT_RIGHTMULTIPLY) {
        result = world * t;
    } else {
        return FALSE;
    }
    if (!UsableTransform(result)) {
        return FALSE;
    }
    world = result;
    return TRUE;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    if (m_hDC == nullptr) {
        return {};
    }
    const QPoint previous = std::exchange(Data(this).state.viewportOrg, QPoint(x, y));
    return {previous.x(), previous.y()};
}
CPoint CDC::SetViewportOrg(POINT point) {
    return SetViewportOrg(point.x, point.y);
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    const CPoint previous = GetViewportOrg();
    SetViewportOrg(previous.x + dx, previous.y + dy);
    return previous;
}
CPoint CDC::GetViewportOrg() const {
    return m_hDC != nullptr ? CPoint(Data(this).state.viewportOrg.x(), Data(this).state.viewportOrg.y())
                            : CPoint();
}

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (m_hDC == nullptr || points == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const QPoint p = ToDevice(Data(this), points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
}
void CDC::LPtoDP(LPRECT rect) const {
    LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
}

void CDC::DPtoLP(LPPOINT points, int count) const {
    if (m_hDC == nullptr || points == nullptr) {
        return;
    }
    const QTransform inverse = DeviceTransformOf(Data(this)).inverted();
    for (int i = 0; i < count; ++i) {
        const QPointF p = inverse.map(QPointF(points[i].x, points[i].y));
        points[i] = POINT{RoundToInt(p.x()), RoundToInt(p.y())};
    }
}
void CDC::DPtoLP(LPRECT rect) const {
    DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
}

int CDC::SaveDC() {
    if (m_hDC == nullptr) {
        return 0;
    }
    Data(this).saved.push_back(Data(this).state);
    return static_cast<int>(Data(this).saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    auto& saved = Data(this).saved;
    const int count = static_cast<int>(saved.size());
    const int index = savedDC < 0 ? count + savedDC + 1 : savedDC;
    if (index < 1 || index > count) {
        return FALSE;
    }
    Data(this).state = saved[index - 1];
    saved.resize(index - 1);
    return TRUE;
}

// ---- clipping

static int RegionKind(const QRegion& region) {
    return region.isEmpty() ? NULLREGION : region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRegion DeviceRegionOfRect(const DCData& d, int x1, int y1, int x2, int y2) {
    const QRectF box(QPointF(std::min(x1, x2), std::min(y1, y2)),
                     QPointF(std::max(x1, x2), std::max(y1, y2)));
    const QPolygonF mapped = DeviceTransformOf(d).map(QPolygonF(box));
    return raster::PolygonRegion(mapped, Qt::OddEvenFill);
}

int CDC::SelectClipRgn(CRgn* region) {
    return SelectClipRgn(region, RGN_COPY);
}

int CDC::SelectClipRgn(CRgn* region, int mode) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCState& s = Data(this).state;
    if (region == nullptr || region->m_hObject == nullptr) {
        if (mode != RGN_COPY) {
            return ERROR;
        }
        s.hasClip = false;
        s.clip = QRegion();
        return SIMPLEREGION;
    }
    const QRegion& r = region->m_hObject->region;
    if (mode == RGN_COPY || !s.hasClip) {
        if (mode == RGN_DIFF && !s.hasClip) {
            return ERROR;
        }
        s.clip = mode == RGN_AND || mode == RGN_OR || mode == RGN_XOR || mode == RGN_COPY ? r : QRegion();
    } else {
        switch (mode) {
        case RGN_AND:
            s.clip = s.clip.intersected(r);
            break;
        case RGN_OR:
            s.clip = s.clip.united(r);
            break;
        case RGN_XOR:
            s.clip = s.clip.xored(r);
            break;
        case RGN_DIFF:
            s.clip = s.clip.subtracted(r);
            break;
        default:
            return ERROR;
        }
    }
    s.hasClip = true;
    return RegionKind(s.clip);
}

static QRegion CurrentClipOrDevice(const DCData& d) {
    if (d.state.hasClip) {
        return d.state.clip;
    }
    if (d.image != nullptr) {
        return QRegion(d.image->rect());
    }
    // A printer's device is its printable area, with the origin at its top left corner.
    if (d.target == DCData::Target::Printer && d.printer != nullptr) {
        const QRect paint = d.printer->pageLayout().paintRectPixels(d.printer->resolution());
        return QRegion(0, 0, paint.width(), paint.height());
    }
    return QRegion(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCData& d = Data(this);
    d.state.clip = CurrentClipOrDevice(d).intersected(DeviceRegionOfRect(d, x1, y1, x2, y2));
    d.state.hasClip = true;
    return RegionKind(d.state.clip);
}
int CDC::IntersectClipRect(LPCRECT rect) {
    return rect != nullptr ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    if (m_hDC == nullptr) {
        return ERROR;
    }
    DCData& d = Data(this);
    d.state.clip = CurrentClipOrDevice(d).subtracted(DeviceRegionOfRect(d, x1, y1, x2, y2));
    d.state.hasClip = true;
    return RegionKind(d.state.clip);
}
int CDC::ExcludeClipRect(LPCRECT rect) {
    return rect != nullptr ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::GetClipBox(LPRECT rect) const {
    if (m_hDC == nullptr || rect == nullptr) {
        return ERROR;
    }
    const DCData& d = Data(this);
    QRegion region = CurrentClipOrDevice(d);
    if (d.image != nullptr) {
        region &= d.image->rect();
    }
    if (d.recording && d.recording->reachLimited) {
        region &= d.recording->reach; // what lies beyond cannot reach the recording's replay
    }
    const QTransform back = DeviceTransformOf(d).inverted();
    const QRect device = region.boundingRect();
    const QRectF exact = back.mapRect(QRectF(device));
    constexpr double kIntegral = 1 << 30;
    if (std::abs(exact.left()) < kIntegral && std::abs(exact.top()) < kIntegral &&
        std::abs(exact.right()) < kIntegral && std::abs(exact.bottom()) < kIntegral) {
        *rect = raster::RectOfPixels(back.mapRect(device));
    } else {
        // Beyond what an int's rounding keeps, each side saturates on its own: a box far off on one
        // side stays far off there, where Qt's integer mapping wraps it round to cover everything.
        *rect = RECT{TruncateToInt(std::floor(exact.left())), TruncateToInt(std::floor(exact.top())),
                     TruncateToInt(std::ceil(exact.right())), TruncateToInt(std::ceil(exact.bottom()))};
    }
    return RegionKind(region);
}

// ---- device caps

int CDC::GetDeviceCaps(int index) const {
    const DCData* d = m_hAttribDC != nullptr ? m_hAttribDC : m_hDC;
    if (d == nullptr) {
        return 0;
    }
    if (d->target == DCData::Target::Picture && d->reference != nullptr && d->reference != d) {
        return CDC::FromHandle(d->reference) != nullptr ? CDC::FromHandle(d->reference)->GetDeviceCaps(index)
                                                        : 0;
    }
    if (d->target == DCData::Target::Printer && d->printer != nullptr) {
        const int dpi = d->printer->resolution();
        const QRect paint = d->printer->pageLayout().paintRectPixels(dpi);
        const QRect full = d->printer->pageLayout().fullRectPixels(dpi);
        switch (index) {
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        case HORZRES:
            return paint.width();
        case VERTRES:
            return paint.height();
        case HORZSIZE:
            return MulDiv(paint.width(), 254, dpi * 10);
        case VERTSIZE:
            return MulDiv(paint.height(), 254, dpi * 10);
        case PHYSICALWIDTH:
            return full.width();
        case PHYSICALHEIGHT:
            return full.height();
        case PHYSICALOFFSETX:
            return paint.left() - full.left();
        case PHYSICALOFFSETY:
            return paint.top() - full.top();
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return 0x7E99;
        default:
            return 0;
        }
    }
    const int ppi = ScreenPixelsPerInch();
    QSize screen(1024, 768);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        screen = s->size();
    }
    switch (index) {
    case TECHNOLOGY:
        return d->target == DCData::Target::Picture ? DT_METAFILE : DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return ppi;
    case HORZRES:
        return screen.width();
    case VERTRES:
        return screen.height();
    case HORZSIZE:
        return MulDiv(screen.width(), 254, ppi * 10);
    case VERTSIZE:
        return MulDiv(screen.height(), 254, ppi * 10);
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0x7E99;
    default:
        return 0;
    }
}

// ---- free functions

BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data) {
    if (proc == nullptr) {
        return FALSE;
    }
    raster::WalkLine(x1, y1, x2, y2, 0, INT64_MAX, [&](int x, int y, int64_t) { proc(x, y, data); });
    return TRUE;
}

BOOL LineDDARange(int x1, int y1, int x2, int y2, int64_t first, int64_t last, LINEDDAPROC proc,
                  LPARAM data) {
    if (proc == nullptr) {
        return FALSE;
    }
    raster::WalkLine(x1, y1, x2, y2, first, last, [&](int x, int y, int64_t) { proc(x, y, data); });
    return TRUE;
}

int GetDIBits(HDC /*dc*/, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits, LPBITMAPINFO info,
              UINT usage) {
    if (bitmap == nullptr || bitmap->kind != GdiObjectData::Kind::Bitmap || info == nullptr ||
        usage != DIB_RGB_COLORS) {
        return 0;
    }
    const QImage& image = bitmap->image;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        h.biBitCount = 32;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32) {
        return 0;
    }
    if (h.biWidth < 0 || h.biWidth > (1 << 20) || h.biHeight < -(1 << 20) || h.biHeight > (1 << 20)) {
        return 0;
    }
    if (h.biWidth == 0 && h.biHeight == 0) {
        h.biWidth = image.width();
        h.biHeight = image.height();
    }
    const int width = std::min<int>(h.biWidth, image.width());
    const int rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const int bytesPerPixel = h.biBitCount / 8;
    const int stride = (h.biWidth * bytesPerPixel + 3) / 4 * 4;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(stride) * rows;
    if (bits == nullptr) {
        return rows;
    }
    if (h.biWidth <= 0 || rows == 0 || startScan >= UINT(rows)) {
        return 0;
    }
    const UINT lines = std::min<UINT>(scanLines, UINT(rows) - startScan);
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT k = 0; k < lines; ++k) {
        const int dibRow = int(startScan + k);
        const int imageRow = h.biHeight > 0 ? rows - 1 - dibRow : dibRow;
        uint8_t* dst = out + size_t(k) * stride;
        if (imageRow < 0 || imageRow >= image.height()) {
            continue;
        }
        if (bytesPerPixel == 4 && (image.format() == QImage::Format_RGB32 ||
                                   image.format() == QImage::Format_ARGB32 ||
                                   image.format() == QImage::Format_ARGB32_Premultiplied)) {
            // A 32-bit surface is read a row at a time: its words are the DIB's, less the alpha byte.
            // Eight pixels a turn, through words that need no alignment: the checks of feedback
            // drawing read whole surfaces many times, and an instrumented build pays for each turn.
            const uchar* from = image.constScanLine(imageRow);
            constexpr uint64_t kNoAlpha = 0x00FFFFFF00FFFFFFull;
            int x = 0;
            for (; x + 8 <= width; x += 8) {
                uint64_t words[4];
                std::memcpy(words, from + size_t(x) * 4, sizeof(words));
                words[0] &= kNoAlpha;
                words[1] &= kNoAlpha;
                words[2] &= kNoAlpha;
                words[3] &= kNoAlpha;
                std::memcpy(dst + size_t(x) * 4, words, sizeof(words));
            }
            for (; x < width; ++x) {
                uint32_t word = 0;
                std::memcpy(&word, from + size_t(x) * 4, 4);
                word &= 0x00FFFFFFu;
                std::memcpy(dst + size_t(x) * 4, &word, 4);
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = raster::ReadPixel(image, x, imageRow);
            dst[x * bytesPerPixel + 0] = rgb & 0xFF;
            dst[x * bytesPerPixel + 1] = (rgb >> 8) & 0xFF;
            dst[x * bytesPerPixel + 2] = (rgb >> 16) & 0xFF;
            if (bytesPerPixel == 4) {
                dst[x * 4 + 3] = 0;
            }
        }
    }
    return static_cast<int>(lines);
}
