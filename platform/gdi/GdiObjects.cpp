// The drawing objects behind the handles: stock objects and DeleteObject, CGdiObject, pens,
// brushes, fonts (a LOGFONT made a QFont, the Windows faces given installed CJK families) and
// bitmaps, and the Qt application and screen resolution the drawing layer needs. Relies on
// GdiInternal.h for the data behind the handles; regions are in GdiRegions.cpp.
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Raster.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>

// Any existing application object counts, even a QCoreApplication without a GUI; in that case
// nothing is created and the environment is left alone.
void EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // With no display named, Qt would fail to load a desktop platform plugin and end the process,
    // so the plugin that needs no display is chosen. A platform the user has set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so these
    // must be static and not locals.
    static int argc = 1;
    static char name[] = "velmora";
    static char* argv[] = {name, nullptr};
    // A widgets application, so that windows made later in the same process still work.
    static QApplication* application = CreateQtApplication(argc, argv);
    (void)application;
}

// The order matters: save the two categories and LC_ALL, switch them, build the application and
// have the system locale read, then put the environment back, and only after that set the C
// library's locale again. The caller gets a plain pointer; nothing here deletes the application.
QApplication* CreateQtApplication(int& argc, char** argv) {
    static constexpr const char* chineseCategories[] = {"LC_TIME", "LC_MESSAGES"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : chineseCategories) {
        const char* value = std::getenv(name);
        // An unset variable is kept as nullopt and not as an empty string, so that the restoring
        // loop can unset it again.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        setenv(name, "zh_CN.UTF-8", 1);
    }
    // LC_ALL would win over both categories.
    const char* all = std::getenv("LC_ALL");
    const std::optional<std::string> savedAll = all ? std::optional<std::string>(all) : std::nullopt;
    unsetenv("LC_ALL");
    auto* application = new QApplication(argc, argv);
    (void)QLocale::system(); // read now, while the environment says Chinese
    // The saved values sit in the same order as the category names, so one index serves both.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) {
            setenv(chineseCategories[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(chineseCategories[i]);
        }
    }
    if (savedAll) {
        setenv("LC_ALL", savedAll->c_str(), 1);
    }
    // Building the application made the C library take its locale from the altered environment.
    // This reads it again from the restored one, so it has to come after the last setenv.
    setlocale(LC_ALL, "");
    return application;
}

int ScreenPixelsPerInch() {
    EnsureGuiApplication();
    // The offscreen platform has no real display behind it, so a fixed value keeps sizes the same
    // wherever tests and tools run.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return 96;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? TruncateToInt(screen->logicalDotsPerInchX() + 0.5) : 96;
}

// The temporary wrapper goes with the data, so a pointer that FromHandle made for an unowned
// handle is valid only as long as the data is.
GdiObjectData::~GdiObjectData() = default;

// Turns a raw handle back into a shared owner through the weak pointer stored in the data itself.
// The handle must therefore still point at live data; null gives null.
std::shared_ptr<GdiObjectData> GdiObjectData::Share(HGDIOBJ handle) {
    return handle != nullptr ? handle->self.lock() : nullptr;
}

// Sets the link that Share depends on: data made in another way would have an empty self, and
// Share would return null for it. The link is weak, since a strong one would keep the data alive
// forever.
std::shared_ptr<GdiObjectData> MakeGdiObject(GdiObjectData::Kind kind) {
    auto data = std::make_shared<GdiObjectData>(kind);
    data->self = data;
    return data;
}

namespace {

// Builds one stock object, or returns null for an index that stands for none. Stock pens keep the
// default width of 0.
std::shared_ptr<GdiObjectData> MakeStock(int index) {
    using Kind = GdiObjectData::Kind;
    std::shared_ptr<GdiObjectData> data;
    auto brush = [&](COLORREF color, UINT style) {
        data = MakeGdiObject(Kind::Brush);
        data->brushStyle = style;
        data->color = color;
    };
    auto pen = [&](COLORREF color, int style) {
        data = MakeGdiObject(Kind::Pen);
        data->penStyle = style;
        data->color = color;
    };
    switch (index) {
    case WHITE_BRUSH:
        brush(RGB(255, 255, 255), BS_SOLID);
        break;
    case LTGRAY_BRUSH:
        brush(RGB(192, 192, 192), BS_SOLID);
        break;
    case GRAY_BRUSH:
        brush(RGB(128, 128, 128), BS_SOLID);
        break;
    case DKGRAY_BRUSH:
        brush(RGB(64, 64, 64), BS_SOLID);
        break;
    case BLACK_BRUSH:
        brush(RGB(0, 0, 0), BS_SOLID);
        break;
    case NULL_BRUSH:
        brush(0, BS_NULL);
        break;
    case WHITE_PEN:
        pen(RGB(255, 255, 255), PS_SOLID);
        break;
    case BLACK_PEN:
        pen(RGB(0, 0, 0), PS_SOLID);
        break;
    case NULL_PEN:
        pen(0, PS_NULL);
        break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT: {
        data = MakeGdiObject(Kind::Font);
        const bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        // The sign chooses the meaning in QFontFromLogFont: -12 is an em height of 12 pixels,
        // while 16 is the height of the whole cell.
        data->logFont.lfHeight = index == DEFAULT_GUI_FONT ? -12 : 16;
        data->logFont.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        data->logFont.lfCharSet = GB2312_CHARSET;
        data->logFont.lfPitchAndFamily = fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
        // Face names in a LOGFONT are GBK bytes, which QFontFromLogFont converts back to UTF-8.
        // These two characters take 4 bytes in GBK.
        const CString face = GbkFromUtf8("宋体");
        std::memcpy(data->logFont.lfFaceName, face.GetString(), std::min(face.GetLength(), LF_FACESIZE - 1));
        break;
    }
    default:
        return nullptr;
    }
    // The mark makes ::DeleteObject leave the object alone, keeps Adopt from recording an owner
    // and keeps Detach from listing the handle.
    data->stock = true;
    return data;
}

// A monochrome 8x8 pattern: 0 bits are ink.
QImage MonoImage(int width, int height) {
    // Index 0 is black and 1 is white, so filling with 0 starts the image all black. CreateBitmap
    // relies on this when it is given no pixels.
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    return image;
}

} // namespace

// Builds all 18 slots on the first call, under call_once so that threads arriving together see
// them complete. An index inside the range that MakeStock does not know leaves a null slot, so it
// gives the same answer as one outside the range.
std::shared_ptr<GdiObjectData> StockObject(int index) {
    static std::array<std::shared_ptr<GdiObjectData>, 18> stock;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < static_cast<int>(stock.size()); ++i) {
            stock[i] = MakeStock(i);
        }
    });
    if (index < 0 || index >= static_cast<int>(stock.size())) {
        return nullptr;
    }
    return stock[index];
}

// The raw pointer stays valid after the local share is gone because the static table holds another
// one.
HGDIOBJ GetStockObject(int index) {
    const auto data = StockObject(index);
    return data.get();
}

// Each entry is a share that keeps a detached handle's data alive while no CGdiObject owns it.
std::vector<std::shared_ptr<GdiObjectData>>& DetachedHandles() {
    static std::vector<std::shared_ptr<GdiObjectData>> detached;
    return detached;
}

// Three cases: a stock object reports success and stays, an owned one is released through its
// owner, and one with no owner must be in the detached list. Null, or a handle with no owner that
// is not listed, gives FALSE.
BOOL DeleteObject(HGDIOBJ handle) {
    if (handle == nullptr || handle->stock) {
        return handle != nullptr;
    }
    // Going through the owner also clears that object's m_hObject, which would otherwise keep
    // pointing at released data.
    if (handle->owner != nullptr) {
        return handle->owner->DeleteObject();
    }
    auto& detached = DetachedHandles();
    const auto it =
        std::find_if(detached.begin(), detached.end(), [&](const auto& d) { return d.get() == handle; });
    if (it == detached.end()) {
        return FALSE;
    }
    // Drops only the list's share. A device context that still has the object selected holds its
    // own, so the data lives until that is released too.
    detached.erase(it);
    return TRUE;
}

// ---- CGdiObject

CGdiObject::CGdiObject() = default;

// A temporary wrapper belongs to the data it points at and holds no share of it, so it has nothing
// to release.
CGdiObject::~CGdiObject() {
    if (!temporary_) {
        DeleteObject();
    }
}

// The common last step of creating and attaching. The old object is released first; because the
// new data arrives by value, it survives even when it is the very data this object already held.
// Data that has an owner keeps it, and this object then merely shares it; stock data never gets
// one.
void CGdiObject::Adopt(std::shared_ptr<GdiObjectData> data) {
    DeleteObject();
    data_ = std::move(data);
    m_hObject = data_.get();
    if (data_ && data_->owner == nullptr && !data_->stock) {
        data_->owner = this;
    }
}

// Gives up this object's share, not necessarily the data, which lasts while a device context or
// another holder has it. The owner link is cleared only when it points here, so a second holder
// cannot cut off the real owner. An empty or temporary object gives FALSE.
BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr || temporary_) {
        return FALSE;
    }
    if (data_ && data_->owner == this) {
        data_->owner = nullptr;
    }
    data_.reset();
    m_hObject = nullptr;
    return TRUE;
}

// The index is looked up before anything is released, so an unknown one leaves the present object
// in place.
BOOL CGdiObject::CreateStockObject(int index) {
    auto data = StockObject(index);
    if (!data) {
        return FALSE;
    }
    Adopt(std::move(data));
    return TRUE;
}

// Like CreateStockObject, leaves the present object untouched on failure. If the data has another
// owner, that one stays the owner and FromHandle goes on returning it.
BOOL CGdiObject::Attach(HGDIOBJ handle) {
    auto data = GdiObjectData::Share(handle);
    if (!data) {
        return FALSE;
    }
    Adopt(std::move(data));
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    // Stock data needs no entry in the list, as the stock table keeps it alive. For other data the
    // owner link must be cleared here, or ::DeleteObject would go to this emptied object instead
    // of to the list.
    if (data_ && !data_->stock) {
        if (data_->owner == this) {
            data_->owner = nullptr;
        }
        // A detached handle stays valid until ::DeleteObject, as on Windows.
        DetachedHandles().push_back(data_);
    }
    // Comes after the list has taken its share; before that, this could be the last one and the
    // returned handle would dangle.
    data_.reset();
    m_hObject = nullptr;
    return handle;
}

// A null buffer asks for the size needed, and a buffer that is too small gets nothing and gives 0;
// there are no partial copies. Regions have no structure to report and also give 0.
int CGdiObject::GetObject(int count, LPVOID buffer) const {
    if (m_hObject == nullptr) {
        return 0;
    }
    auto copy = [&](const auto& value) {
        const int size = static_cast<int>(sizeof(value));
        if (buffer == nullptr) {
            return size;
        }
        if (count < size) {
            return 0;
        }
        std::memcpy(buffer, &value, size);
        return size;
    };
    switch (m_hObject->kind) {
    case GdiObjectData::Kind::Pen: {
        LOGPEN pen;
        static_cast<const CPen*>(this)->GetLogPen(&pen);
        return copy(pen);
    }
    case GdiObjectData::Kind::Brush: {
        LOGBRUSH brush;
        static_cast<const CBrush*>(this)->GetLogBrush(&brush);
        return copy(brush);
    }
    case GdiObjectData::Kind::Font:
        return copy(m_hObject->logFont);
    case GdiObjectData::Kind::Bitmap: {
        BITMAP bitmap;
        static_cast<const CBitmap*>(this)->GetBitmap(&bitmap);
        return copy(bitmap);
    }
    case GdiObjectData::Kind::Region:
        return 0;
    }
    return 0;
}

// Prefers the owning object, so callers get back the very object they created. Otherwise one
// wrapper is made on first use and cached in the data, and later calls return the same pointer.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    if (handle->owner != nullptr) {
        return handle->owner;
    }
    if (!handle->temporary) {
        std::unique_ptr<CGdiObject> object;
        // The wrapper's class must match the kind, because the FromHandle of pens, brushes, fonts
        // and bitmaps casts the result down without checking.
        switch (handle->kind) {
        case GdiObjectData::Kind::Pen:
            object = std::make_unique<CPen>();
            break;
        case GdiObjectData::Kind::Brush:
            object = std::make_unique<CBrush>();
            break;
        case GdiObjectData::Kind::Font:
            object = std::make_unique<CFont>();
            break;
        case GdiObjectData::Kind::Bitmap:
            object = std::make_unique<CBitmap>();
            break;
        case GdiObjectData::Kind::Region:
            object = std::make_unique<CRgn>();
            break;
        }
        // Only the raw handle is set, not data_: a wrapper with a share of the data that owns it
        // would be a cycle, and neither would ever be freed.
        object->temporary_ = true;
        object->m_hObject = handle;
        handle->temporary = std::move(object);
    }
    return handle->temporary.get();
}

// ---- CPen

CPen::CPen(int style, int width, COLORREF color) {
    // A refused style leaves the pen without a handle, since a constructor cannot report the
    // failure.
    CreatePen(style, width, color);
}

// Only the line-style bits are checked; the whole style value is stored with its other bits. A
// negative width becomes 0, and a refused style leaves the present pen as it was.
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    const int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) {
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Pen);
    data->penStyle = style;
    data->penWidth = std::max(width, 0);
    // Keeps the three colour bytes and drops the flag byte above them: 0x02123456 is stored as
    // 0x00123456.
    data->color = color & 0xFFFFFF;
    Adopt(std::move(data));
    return TRUE;
}

// Takes only the colour from the brush, so a hatched brush gives a solid-coloured pen. Custom dash
// lists are refused.
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
    if (brush == nullptr || styleCount != 0 || styles != nullptr) {
        return FALSE;
    }
    if (brush->lbStyle == BS_NULL) {
        // The typed zero selects the colour overload; a bare 0 could also be read as a null brush
        // pointer.
        return CreatePen(PS_NULL, 0, COLORREF(0));
    }
    return CreatePen(style, width, brush->lbColor);
}

// Just the x part of the width counts; GetLogPen accordingly reports y as 0.
BOOL CPen::CreatePenIndirect(const LOGPEN* logPen) {
    return logPen != nullptr && CreatePen(logPen->lopnStyle, logPen->lopnWidth.x, logPen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* logPen) const {
    if (m_hObject == nullptr || logPen == nullptr) {
        return 0;
    }
    logPen->lopnStyle = m_hObject->penStyle;
    logPen->lopnWidth = POINT{m_hObject->penWidth, 0};
    logPen->lopnColor = m_hObject->color;
    return sizeof(LOGPEN);
}

// The cast does not look at the kind, so the handle must be a pen's. The same holds for the
// matching functions of brushes, fonts and bitmaps.
CPen* CPen::FromHandle(HPEN handle) {
    return static_cast<CPen*>(CGdiObject::FromHandle(handle));
}

// ---- CBrush

CBrush::CBrush(COLORREF color) {
    CreateSolidBrush(color);
}
CBrush::CBrush(int hatchIndex, COLORREF color) {
    CreateHatchBrush(hatchIndex, color);
}
CBrush::CBrush(CBitmap* bitmap) {
    CreatePatternBrush(bitmap);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    auto data = MakeGdiObject(GdiObjectData::Kind::Brush);
    data->brushStyle = BS_SOLID;
    data->color = color & 0xFFFFFF;
    Adopt(std::move(data));
    return TRUE;
}

// An index outside the hatch range is refused before the present brush is released.
BOOL CBrush::CreateHatchBrush(int hatchIndex, COLORREF color) {
    if (hatchIndex < HS_HORIZONTAL || hatchIndex > HS_DIAGCROSS) {
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Brush);
    data->brushStyle = BS_HATCHED;
    data->hatch = hatchIndex;
    data->color = color & 0xFFFFFF;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->m_hObject == nullptr || bitmap->m_hObject->image.isNull()) {
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Brush);
    data->brushStyle = BS_PATTERN;
    // Shared, not copied: a drawing makes a brush of the same few bitmaps for every filled shape, and
    // a later change of the bitmap's pixels detaches its image from the brush's.
    data->pattern = bitmap->m_hObject->image;
    Adopt(std::move(data));
    return TRUE;
}

// Pattern styles are refused here; such a brush has to come from CreatePatternBrush.
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush) {
    if (logBrush == nullptr) {
        return FALSE;
    }
    switch (logBrush->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(logBrush->lbColor);
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(logBrush->lbHatch), logBrush->lbColor);
    case BS_NULL:
        // The brush then shares the stock object, so deleting it later just lets go of that share.
        return CreateStockObject(NULL_BRUSH);
    default:
        return FALSE;
    }
}

// A pattern brush reports its style with hatch 0; its image is not passed on.
int CBrush::GetLogBrush(LOGBRUSH* logBrush) const {
    if (m_hObject == nullptr || logBrush == nullptr) {
        return 0;
    }
    logBrush->lbStyle = m_hObject->brushStyle;
    logBrush->lbColor = m_hObject->color;
    logBrush->lbHatch = static_cast<ULONG_PTR>(m_hObject->hatch);
    return sizeof(LOGBRUSH);
}

CBrush* CBrush::FromHandle(HBRUSH handle) {
    return static_cast<CBrush*>(CGdiObject::FromHandle(handle));
}

// ---- CFont

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont) {
    if (logFont == nullptr) {
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Font);
    data->logFont = *logFont;
    // A caller may have filled the whole name array, so the last byte is forced to end the string.
    // CreateFont and CreatePointFont rely on this too, as strncpy writes no terminator when the
    // name fills its limit.
    data->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    logFont.lfItalic = italic;
    logFont.lfUnderline = underline;
    logFont.lfStrikeOut = strikeOut;
    logFont.lfCharSet = charSet;
    logFont.lfOutPrecision = outPrecision;
    logFont.lfClipPrecision = clipPrecision;
    logFont.lfQuality = quality;
    logFont.lfPitchAndFamily = pitchAndFamily;
    if (faceName != nullptr) {
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&logFont);
}

// The height field carries tenths of a point at this stage; CreatePointFontIndirect turns it into
// pixels.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* dc) {
    LOGFONT logFont;
    logFont.lfHeight = pointSize;
    logFont.lfCharSet = DEFAULT_CHARSET;
    if (faceName != nullptr) {
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    }
    return CreatePointFontIndirect(&logFont, dc);
}

// An inch has 72 points, hence 720 tenths: a size of 105 (10.5 points) at 96 pixels per inch gives
// 105 * 96 / 720 = 14. The caller's LOGFONT is not changed.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* logFont, CDC* dc) {
    if (logFont == nullptr) {
        return FALSE;
    }
    LOGFONT scaled = *logFont;
    // Without a device context the screen's resolution is used. A font meant for a printer needs
    // the printer's DC here, or it comes out at screen size.
    const int ppi = dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : ScreenPixelsPerInch();
    // Tenths of a point to a (positive, cell) height, as the framework computes it.
    scaled.lfHeight = MulDiv(logFont->lfHeight, ppi, 720);
    return CreateFontIndirect(&scaled);
}

int CFont::GetLogFont(LOGFONT* logFont) const {
    if (m_hObject == nullptr || logFont == nullptr) {
        return 0;
    }
    *logFont = m_hObject->logFont;
    return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT handle) {
    return static_cast<CFont*>(CGdiObject::FromHandle(handle));
}

namespace {

// The installed faces that stand in for the Windows faces, best first; the Song face stands in
// when none of a list is installed.
const char* const kSongFamily = "AR PL UMing CN";
const char* const SongFamilies[] = {kSongFamily, "Noto Serif CJK SC", "Source Han Serif SC"};
const char* const KaiFamilies[] = {"AR PL UKai CN"};
const char* const HeiFamilies[] = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Zen Hei",
                                   "WenQuanYi Micro Hei", "Droid Sans Fallback"};

// The font substitution table: a Windows face, the families shown for it, and whether a user
// chooses it by that name (the face lists offer the names a Chinese system shows).
struct FaceSubstitute {
    const char* face;
    std::span<const char* const> families;
    bool choosable;
};
// The row order matters twice: ChoosableWindowsFaces lists faces in it, and InstalledFamilies
// keeps its results under the same row numbers.
const FaceSubstitute FaceSubstitutes[] = {
    {"宋体", SongFamilies, true},
    {"新宋体", SongFamilies, true},
    {"黑体", HeiFamilies, true},
    {"楷体", KaiFamilies, true},
    {"仿宋", SongFamilies, true},
    {"SimSun", SongFamilies, false},
    {"NSimSun", SongFamilies, false},
    {"MS Song", SongFamilies, false},
    {"SimHei", HeiFamilies, false},
    {"楷体_GB2312", KaiFamilies, false},
    {"KaiTi", KaiFamilies, false},
    {"仿宋_GB2312", SongFamilies, false},
    {"FangSong", SongFamilies, false},
    {"System", SongFamilies, false},
    {"Fixedsys", SongFamilies, false},
    {"MS Sans Serif", SongFamilies, false},
    {"MS Shell Dlg", SongFamilies, false},
    {"MS Shell Dlg 2", SongFamilies, false},
    {"", SongFamilies, false},
};

// Case is ignored, so "SIMSUN" finds the SimSun row. The result points into the table itself,
// which InstalledFamilies needs; a face without a row gives null.
const FaceSubstitute* SubstituteOf(const std::string& face) {
    for (const FaceSubstitute& s : FaceSubstitutes) {
        if (QString::fromUtf8(s.face).compare(QString::fromStdString(face), Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

// Asked once: the installed fonts do not change while the program runs, and every font made
// goes through here.
const QStringList& InstalledFamilies(const FaceSubstitute& s) {
    // One list for each table row, filled in the row's own order so that the best family stays
    // first. The font database needs a GUI application, so callers run EnsureGuiApplication before
    // this.
    static std::array<QStringList, std::size(FaceSubstitutes)> installed;
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < std::size(FaceSubstitutes); ++i) {
            for (const char* family : FaceSubstitutes[i].families) {
                if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
                    installed[i] << QString::fromLatin1(family);
                }
            }
        }
    });
    // The row number comes from the address, so the argument must be an element of the table and
    // never a copy: the third row gives 2.
    return installed[static_cast<size_t>(&s - FaceSubstitutes)];
}

} // namespace

// A face is offered only if at least one of its own families is installed; falling back to the
// Song face does not count.
std::vector<std::string> ChoosableWindowsFaces() {
    EnsureGuiApplication();
    std::vector<std::string> faces;
    for (const FaceSubstitute& s : FaceSubstitutes) {
        if (s.choosable && !InstalledFamilies(s).isEmpty()) {
            faces.emplace_back(s.face);
        }
    }
    return faces;
}

// Resolves the family first, then the style, then the height, and last the width, because each
// measurement depends on what was set before it. The escapement is not carried over, as a QFont
// has no rotation.
QFont QFontFromLogFont(const LOGFONT& logFont) {
    EnsureGuiApplication();
    // The extra zero byte ends the name even when it fills the whole array.
    char faceBytes[LF_FACESIZE + 1] = {};
    std::memcpy(faceBytes, logFont.lfFaceName, LF_FACESIZE);
    const std::string face = Utf8FromGbk(std::string_view(faceBytes, std::strlen(faceBytes)));
    QFont font;
    QStringList families;
    if (const FaceSubstitute* substitute = SubstituteOf(face)) {
        families = InstalledFamilies(*substitute);
    } else {
        // A face without a substitute goes to Qt under its own name, so any installed font can be
        // used.
        families << QString::fromStdString(face);
    }
    // Comes last as the fallback, and only if it is not in the list yet. A substitute with nothing
    // installed is left with this family alone.
    if (!families.contains(QString::fromLatin1(kSongFamily))) {
        families << QString::fromLatin1(kSongFamily);
    }
    font.setFamilies(families);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferDefault | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    // GDI's plain text output applies no pair kerning, so leaving it on would change text widths.
    font.setKerning(false);
    // A weight of 0 means "don't care" in a LOGFONT. The rest of the scale matches Qt's, where 400
    // is normal and 700 bold, and the clamp keeps it in the range QFont accepts.
    const LONG weight = logFont.lfWeight == 0 ? FW_NORMAL : std::clamp<LONG>(logFont.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);

    // A negative height asks for the em height; a positive one for the cell (ascent + descent).
    int height = logFont.lfHeight;
    if (height == 0) {
        height = -16;
    }
    // The smallest int has no positive counterpart, so negating it would overflow; it is replaced
    // before the clamp.
    int pixelSize = height < 0 ? (height == INT32_MIN ? INT32_MAX : -height) : height;
    pixelSize = std::clamp(pixelSize, 1, 16384);
    font.setPixelSize(pixelSize);
    // The size set so far treats the height as the em, so the cell comes out too tall or too
    // short; scaling by wanted over measured corrects it. For a height of 16 with a measured cell
    // of 18.4, 16 * 16 / 18.4 + 0.5 is 14.4, giving 14 pixels. The clamp to 16384 also keeps the
    // product within an int.
    if (height > 0) {
        const QFontMetricsF metrics(font);
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0) {
            font.setPixelSize(std::clamp(TruncateToInt(pixelSize * pixelSize / cell + 0.5), 1, 16384));
        }
    }
    // Measured at the final pixel size, so it must follow the height step. A wanted width of 6
    // against an average of 8 gives a stretch of 75 percent; a width of 0 or less keeps the
    // natural shape.
    if (logFont.lfWidth > 0) {
        const QFontMetricsF metrics(font);
        const double average = metrics.averageCharWidth();
        if (average > 0) {
            font.setStretch(std::clamp(TruncateToInt(100.0 * logFont.lfWidth / average + 0.5), 1, 4000));
        }
    }
    return font;
}

// ---- CBitmap

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Refuse absurd sizes before allocating anything.
    if (width <= 0 || height <= 0 || planes != 1 || width > 32768 || height > 32768 ||
        static_cast<int64_t>(width) * height > 256LL * 1024 * 1024 / 4) {
        // The cap is 67108864 pixels, 256 MB at four bytes each: 32768 x 2048 just passes and
        // 32768 x 2049 does not. The product is taken in 64 bits.
        return FALSE;
    }
    auto data = MakeGdiObject(GdiObjectData::Kind::Bitmap);
    const auto* source = static_cast<const uint8_t*>(bits);
    if (bitsPerPixel == 1) {
        data->image = MonoImage(width, height);
        // Source rows are padded to 16 bits, while QImage pads its own to 32, so rows are copied
        // one at a time. A width of 17 has 4 bytes per source row, of which 3 hold pixels.
        const int rowBytes = (width + 15) / 16 * 2;
        if (source != nullptr) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(data->image.scanLine(y), source + static_cast<size_t>(y) * rowBytes,
                            (width + 7) / 8);
            }
        }
    } else if (bitsPerPixel == 24 || bitsPerPixel == 32) {
        data->image = QImage(width, height, QImage::Format_RGB32);
        // Opaque black: Format_RGB32 expects the top byte to be 0xFF, and the loop below sets it
        // for each pixel as well.
        data->image.fill(0xFF000000);
        const int bytesPerPixel = static_cast<int>(bitsPerPixel / 8);
        // Rounds up to an even number of bytes: 3 pixels of 24 bits take 9 bytes, so the next row
        // starts at 10. Rows of 32 bits are even already.
        const int rowBytes = (width * bytesPerPixel + 1) / 2 * 2;
        if (source != nullptr) {
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(data->image.scanLine(y));
                const uint8_t* in = source + static_cast<size_t>(y) * rowBytes;
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = in + x * bytesPerPixel;
                    // The source holds blue, green, red, and the fourth byte of a 32-bit pixel is
                    // ignored. Bytes 0x10, 0x20, 0x30 become 0xFF302010.
                    row[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                }
            }
        }
    } else {
        // Other depths are refused. Adopt runs last, so the present bitmap survives this.
        return FALSE;
    }
    if (data->image.isNull()) {
        return FALSE;
    }
    Adopt(std::move(data));
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // A zero size gives the 1x1 monochrome bitmap, as on Windows.
    if (width == 0 || height == 0) {
        return CreateBitmap(1, 1, 1, 1, nullptr);
    }
    const DCData* data = dc != nullptr ? dc->m_hDC : nullptr;
    // Monochrome only when a memory DC has a monochrome bitmap of the caller's selected. Its
    // default bitmap is not taken as a model, so a fresh memory DC, like a null one, leads to 32
    // bits.
    const bool mono = data != nullptr && data->memory && data->bitmap &&
                      data->bitmap != data->defaultBitmap &&
                      data->bitmap->image.format() == QImage::Format_Mono;
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
    if (m_hObject == nullptr || bitmap == nullptr) {
        return 0;
    }
    const QImage& image = m_hObject->image;
    const int bpp = image.format() == QImage::Format_Mono ? 1 : 32;
    bitmap->bmType = 0;
    bitmap->bmWidth = image.width();
    bitmap->bmHeight = image.height();
    // The row size in the 16-bit padded layout that CreateBitmap reads, not QImage's own stride: 9
    // monochrome pixels give 2 bytes.
    bitmap->bmWidthBytes = (image.width() * bpp + 15) / 16 * 2;
    bitmap->bmPlanes = 1;
    bitmap->bmBitsPixel = static_cast<WORD>(bpp);
    // The pixels are not exposed through this structure. A bitmap created from 24-bit data reports
    // 32 bits, as that is how it is stored.
    bitmap->bmBits = nullptr;
    return sizeof(BITMAP);
}

CSize CBitmap::GetBitmapDimension() const {
    return m_hObject != nullptr ? CSize(m_hObject->image.width(), m_hObject->image.height()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    return static_cast<CBitmap*>(CGdiObject::FromHandle(handle));
}
