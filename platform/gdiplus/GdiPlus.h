#pragma once
// The image side of GDI+ as the program uses it: bitmaps decoded from files or memory, recordings
// wrapped as images, drawing an image onto three points (an affine map) of a device context or
// into another bitmap, and the list of encoders with saving to a file or to memory.

#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <memory>

using WCHAR = wchar_t;

struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};
using CLSID = GUID;
inline bool operator==(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, 8) == 0;
}

class CDC;
struct GdiplusImageData;

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6
};

enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

// Pictures whose declared size exceeds these are refused before any pixel is decoded.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImageBytes = 256LL * 1024 * 1024;

struct Point {
    INT X = 0;
    INT Y = 0;
};
struct PointF {
    REAL X = 0;
    REAL Y = 0;
};
struct Rect {
    INT X = 0;
    INT Y = 0;
    INT Width = 0;
    INT Height = 0;
};

struct EncoderParameters;

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName = nullptr;
    const WCHAR* DllName = nullptr;
    const WCHAR* FormatDescription = nullptr;
    const WCHAR* FilenameExtension = nullptr; // e.g. L"*.BMP;*.DIB;*.RLE"
    const WCHAR* MimeType = nullptr;          // e.g. L"image/jpeg"
    DWORD Flags = 0;
    DWORD Version = 1;
    DWORD SigCount = 0;
    DWORD SigSize = 0;
    const BYTE* SigPattern = nullptr;
    const BYTE* SigMask = nullptr;
};

// Number of encoders the installed image plugins can write, and the bytes their list takes.
Status GetImageEncodersSize(UINT* count, UINT* size);
Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
Status GetImageDecodersSize(UINT* count, UINT* size);
Status GetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders);

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
};
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);

    Status GetLastStatus() const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const;

    Status Save(const WCHAR* fileName, const CLSID* encoder, const EncoderParameters* parameters = nullptr);
    // Encodes into bytes (the stand-in for saving into a memory stream); bytes is replaced.
    Status Save(CString* bytes, const CLSID* encoder, const EncoderParameters* parameters = nullptr);

    GdiplusImageData* Data() const { return data_.get(); }

protected:
    Image();
    std::unique_ptr<GdiplusImageData> data_;
};

class Bitmap : public Image {
public:
    explicit Bitmap(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    // Decodes encoded bytes held in memory (any format the installed image plugins read).
    Bitmap(const void* bytes, size_t size);
    explicit Bitmap(const CString& bytes);
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    ~Bitmap() override;

    static Bitmap* FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromMemory(const void* bytes, size_t size);
    // A copy of a GDI bitmap's pixels.
    static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette);

    // 0xAARRGGBB.
    Status GetPixel(INT x, INT y, ARGB* color) const;
    Status SetPixel(INT x, INT y, ARGB color);
};

// A recording (the enhanced-metafile stand-in) as an image.
class Metafile : public Image {
public:
    Metafile(HENHMETAFILE metaFile, BOOL deleteEmf);
    ~Metafile() override;
};

class Graphics {
public:
    // Draws on a device context; coordinates are the DC's logical ones in pixels.
    explicit Graphics(HDC dc);
    // Draws into a bitmap.
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC dc);
    static Graphics* FromImage(Image* image);

    Status GetLastStatus() const { return status_; }
    Status SetPageUnit(Unit unit);
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const { return interpolation_; }

    // points: upper-left, upper-right and lower-left corners of the destination parallelogram.
    Status DrawImage(Image* image, const Point* points, INT count);
    Status DrawImage(Image* image, const PointF* points, INT count);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, INT x, INT y);

    // The box of an image's own pixels (`source`, its bounds) outside which nothing it holds can
    // reach what this graphics' target shows when it is drawn onto the three points, with a margin
    // for the pixels' rounding. False when no such bound is known (a printer, a recording kept
    // whole, a placement that does not map back).
    bool ReachOfSource(const RECT& source, const PointF* points, RECT* reach) const;
    // Whether DrawImage draws anything onto these three points: one beyond the coordinates the
    // drawing keeps exact, or not a number, is refused with ValueOverflow.
    static bool Places(const PointF* points);

private:
    Status DrawOnto(Image* image, const double (&corners)[6]);
    HDC dc_ = nullptr;
    Image* target_ = nullptr;
    Status status_ = Ok;
    InterpolationMode interpolation_ = InterpolationModeDefault;
};

} // namespace Gdiplus
