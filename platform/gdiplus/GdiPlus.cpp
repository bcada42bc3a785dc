// Images as GDI+ gives them: decoding from files and memory through QImageReader (with the inflated
// PNG chunks a hostile file could blow up left out), the encoder list and saving through
// QImageWriter (GIF through GifWriter), bitmaps and their graphics, and an image drawn onto three
// points. Relies on the GDI layer for the device contexts an image is drawn into.

#include "platform/gdiplus/GdiPlus.h"

#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/GifWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Loads, creates, saves and paints images through Qt. Each Image holds one of these records, with
// either pixels or a shared recording, and a status that starts as Ok and is replaced on failure.
// Files and memory pass through the PNG chunk filter into Decode; Save goes through Encode, which
// plays a recording into pixels first. The DrawImage calls reduce their arguments to three corners
// for DrawOnto, which builds one affine map and paints onto an image, a device context's surface
// or its painter. A failed load still gives an object, so callers must ask for its status.
struct GdiplusImageData {
    Gdiplus::Status status = Gdiplus::Ok;
    QImage image;
    std::shared_ptr<const Recording> picture; // recordings
    // In double: a recording of far-off figures has a box whose int width overflows.
    QRectF pictureBounds;
    HENHMETAFILE ownedMetaFile = nullptr;
};

namespace Gdiplus {

namespace {

// The largest side of a recording written out as pixels; a recording of far-off figures is larger
// than any picture and is refused instead of allocated.
constexpr double kMaxEncodedSide = 32767;

// One row of the codec table. qtFormat is the name under which Qt lists and writes the format, so
// it must match Qt's spelling exactly; clsid is what Save receives to choose the encoder.
struct Codec {
    const char* qtFormat;
    GUID clsid;
    GUID formatId;
    const WCHAR* name;
    const WCHAR* description;
    const WCHAR* extensions;
    const WCHAR* mime;
};

// In the order GDI+ lists its built-in codecs. The identifiers are our own; callers find codecs
// by MIME type or extension.
const Codec kCodecs[] = {
    {"bmp",
     {0x766C6D01, 0x6F72, 0x6100, {0x63, 0x6F, 0x64, 0x65, 0x63, 0x00, 0x00, 0x01}},
     {0x766C6D11, 0x6F72, 0x6101, {0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x00, 0x01}},
     L"Built-in BMP Codec",
     L"BMP",
     L"*.BMP;*.DIB;*.RLE",
     L"image/bmp"},
    {"jpeg",
     {0x766C6D02, 0x6F72, 0x6100, {0x63, 0x6F, 0x64, 0x65, 0x63, 0x00, 0x00, 0x02}},
     {0x766C6D12, 0x6F72, 0x6101, {0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x00, 0x02}},
     L"Built-in JPEG Codec",
     L"JPEG",
     L"*.JPG;*.JPEG;*.JPE;*.JFIF",
     L"image/jpeg"},
    {"gif",
     {0x766C6D03, 0x6F72, 0x6100, {0x63, 0x6F, 0x64, 0x65, 0x63, 0x00, 0x00, 0x03}},
     {0x766C6D13, 0x6F72, 0x6101, {0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x00, 0x03}},
     L"Built-in GIF Codec",
     L"GIF",
     L"*.GIF",
     L"image/gif"},
    {"tiff",
     {0x766C6D04, 0x6F72, 0x6100, {0x63, 0x6F, 0x64, 0x65, 0x63, 0x00, 0x00, 0x04}},
     {0x766C6D14, 0x6F72, 0x6101, {0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x00, 0x04}},
     L"Built-in TIFF Codec",
     L"TIFF",
     L"*.TIF;*.TIFF",
     L"image/tiff"},
    {"png",
     {0x766C6D05, 0x6F72, 0x6100, {0x63, 0x6F, 0x64, 0x65, 0x63, 0x00, 0x00, 0x05}},
     {0x766C6D15, 0x6F72, 0x6101, {0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x00, 0x05}},
     L"Built-in PNG Codec",
     L"PNG",
     L"*.PNG",
     L"image/png"},
};

// Filters the table by what the installed Qt can read or write, keeping the table's order. The
// pointers lead into the static table and stay valid. If Qt had no TIFF writer, the encoder list
// would be bmp, jpeg, gif, png.
std::vector<const Codec*> AvailableCodecs(bool writers) {
    const QList<QByteArray> formats =
        writers ? QImageWriter::supportedImageFormats() : QImageReader::supportedImageFormats();
    std::vector<const Codec*> out;
    for (const Codec& codec : kCodecs) {
        // GIF is written by our own writer; Qt only reads it.
        const bool ownWriter = writers && std::strcmp(codec.qtFormat, "gif") == 0;
        if (ownWriter || formats.contains(QByteArray(codec.qtFormat))) {
            out.push_back(&codec);
        }
    }
    return out;
}

// First half of a two-call protocol: the caller allocates by these numbers and passes the same
// ones to FillCodecs. The size covers just the structures, because their strings stay in the
// static table.
Status CodecList(bool writers, UINT* count, UINT* size) {
    if (count == nullptr || size == nullptr) {
        return InvalidParameter;
    }
    EnsureGuiApplication();
    const auto codecs = AvailableCodecs(writers);
    *count = static_cast<UINT>(codecs.size());
    *size = static_cast<UINT>(codecs.size() * sizeof(ImageCodecInfo));
    return Ok;
}

// Second half of the protocol. The list is built afresh, so count must equal its length exactly,
// while size may be larger than needed. On a mismatch nothing is written to out.
Status FillCodecs(bool writers, UINT count, UINT size, ImageCodecInfo* out) {
    if (out == nullptr) {
        return InvalidParameter;
    }
    EnsureGuiApplication();
    const auto codecs = AvailableCodecs(writers);
    if (count != codecs.size() || size < codecs.size() * sizeof(ImageCodecInfo)) {
        return InsufficientBuffer;
    }
    for (size_t i = 0; i < codecs.size(); ++i) {
        ImageCodecInfo info;
        info.Clsid = codecs[i]->clsid;
        info.FormatID = codecs[i]->formatId;
        info.CodecName = codecs[i]->name;
        info.FormatDescription = codecs[i]->description;
        info.FilenameExtension = codecs[i]->extensions;
        info.MimeType = codecs[i]->mime;
        info.Flags = writers ? 0x2 : 0x1; // ImageCodecFlagsEncoder / Decoder
        out[i] = info;
    }
    return Ok;
}

// Searches the encoders that can be used here, not the whole table, so the clsid of a format Qt
// cannot write gives null just as an unknown one does. Encode turns that null into
// InvalidParameter.
const Codec* EncoderOf(const CLSID* clsid) {
    if (clsid == nullptr) {
        return nullptr;
    }
    for (const Codec* codec : AvailableCodecs(true)) {
        if (codec->clsid == *clsid) {
            return codec;
        }
    }
    return nullptr;
}

// A null name becomes an empty path, which DecodeFile and Save both turn down, so neither needs a
// null check of its own.
QString PathOf(const WCHAR* fileName) {
    return fileName != nullptr ? QString::fromWCharArray(fileName) : QString();
}

// Decodes with the declared size checked first: a broken or oversized picture is a status,
// never a crash or a huge allocation.
void Decode(GdiplusImageData& data, QIODevice* device) {
    EnsureGuiApplication();
    QImageReader reader(device);
    // Pixels are kept in their stored order; an orientation noted in the file's metadata is not
    // applied.
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    // size() comes from the header, before any pixel is decoded, and is invalid when the format
    // does not declare one; such pictures go on to the checks below. Four bytes a pixel are
    // counted, and the widening to 64 bits comes before the multiplication so that the product
    // cannot overflow an int.
    if (declared.isValid() && (declared.width() > kMaxImageSide || declared.height() > kMaxImageSide ||
                               int64_t(declared.width()) * declared.height() * 4 > kMaxImageBytes)) {
        data.status = ValueOverflow;
        return;
    }
    // The limit is in megabytes and applies to the whole process, not to this reader alone. It
    // covers pictures whose header gave no size.
    QImageReader::setAllocationLimit(int(kMaxImageBytes / (1024 * 1024)));
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        data.status = reader.error() == QImageReader::FileNotFoundError ? FileNotFound : InvalidParameter;
        return;
    }
    // Repeated on the decoded picture, because the check above is skipped when no size was
    // declared.
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
        data.status = ValueOverflow;
        return;
    }
    // Palette, grey and deep-colour pictures all end up in one of two 32-bit formats. SetPixel
    // counts on this: it writes a whole premultiplied colour, not a palette index.
    data.image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                               : QImage::Format_RGB32);
    data.status = Ok;
}

// A PNG's compressed text and colour-profile chunks are left out before decoding, and so is anything
// from a chunk that claims more bytes than the file holds: the decoder allocates what a chunk
// claims and inflates those chunks whole, so a picture of a few hundred bytes could ask for
// gigabytes, and none of them changes a pixel. Other files are handed on as they are.
QByteArray WithoutInflatedPngChunks(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature)) {
        return bytes;
    }
    QByteArray kept = signature;
    qsizetype at = signature.size();
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so it takes 12
    // bytes besides its data. A tail shorter than that cannot be a chunk and is dropped.
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        // The length is big-endian. It is held in 64 bits so that the largest value the four bytes
        // can give stays positive in the comparison below.
        const uint64_t length =
            (uint64_t(p[0]) << 24) | (uint64_t(p[1]) << 16) | (uint64_t(p[2]) << 8) | p[3];
        // The loop condition keeps the right side from going below zero. In a file of 100 bytes
        // with a chunk at 33, 100 - 33 - 12 leaves 55 bytes for data: a length of 55 passes and 56
        // ends the picture here.
        if (length > uint64_t(bytes.size() - at - 12)) {
            // A chunk longer than the file: the decoder would allocate what it claims. What came
            // before it is the picture, closed as a PNG is closed.
            static const QByteArray end("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
            kept.append(end);
            break;
        }
        const QByteArray type = bytes.mid(at + 4, 4);
        // The cast cannot lose anything, as the length has just been found to fit in the file. The
        // step is at least 12, so the loop always moves on.
        const qsizetype whole = qsizetype(length) + 12;
        // The other chunks are copied whole with their checksums, which therefore still match. The
        // colour profile goes too, so the decoder sees the picture without it.
        if (type != "zTXt" && type != "iTXt" && type != "iCCP") {
            kept.append(bytes.constData() + at, whole);
        }
        at += whole;
    }
    return kept;
}

// Sizes beyond a signed 32-bit count are refused before anything is read.
void DecodeBytes(GdiplusImageData& data, const void* bytes, size_t size) {
    if (bytes == nullptr || size == 0 || size > size_t(INT32_MAX)) {
        data.status = InvalidParameter;
        return;
    }
    // fromRawData wraps the caller's bytes without copying them, and input that is not a PNG comes
    // back as that same wrapper. This holds because the array and the buffer both end with this
    // function, while the caller's memory is still there.
    QByteArray array =
        WithoutInflatedPngChunks(QByteArray::fromRawData(static_cast<const char*>(bytes), qsizetype(size)));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    Decode(data, &buffer);
}

// Reads the whole file into memory, since the chunk filter works on complete bytes. Any failure to
// open, whatever its cause, is reported as FileNotFound.
void DecodeFile(GdiplusImageData& data, const WCHAR* fileName) {
    const QString path = PathOf(fileName);
    if (path.isEmpty()) {
        data.status = InvalidParameter;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        data.status = FileNotFound;
        return;
    }
    // The size is checked before readAll, which would otherwise allocate as much as the file
    // holds.
    if (file.size() > kMaxImageBytes) {
        data.status = ValueOverflow;
        return;
    }
    QByteArray array = WithoutInflatedPngChunks(file.readAll());
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    Decode(data, &buffer);
}

// Writes pixels as they are and turns a recording into pixels first. Both Save methods come
// through here, and they undo or withhold their output when the result is not Ok.
Status Encode(const GdiplusImageData& data, const CLSID* encoder, QIODevice* device) {
    if (data.status != Ok) {
        return WrongState;
    }
    const Codec* codec = EncoderOf(encoder);
    if (codec == nullptr) {
        return InvalidParameter;
    }
    QImage image = data.image;
    if (image.isNull() && data.picture) {
        const QRectF& bounds = data.pictureBounds;
        // Compared in double and before the conversion to an int rectangle, which far-off bounds
        // would overflow.
        if (bounds.width() > kMaxEncodedSide || bounds.height() > kMaxEncodedSide) {
            return ValueOverflow;
        }
        // Rounded outward to whole pixels, and at least 1 by 1, because an image without area
        // could not be painted on or written.
        image = QImage(bounds.toAlignedRect().size().expandedTo(QSize(1, 1)),
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The painter lives in this block alone, so it has finished with the image before the
        // conversion and writing below.
        QPainter painter(&image);
        // Moves the recording's corner to pixel (0, 0): with bounds starting at (30, 40), a figure
        // at (35, 40) lands at (5, 0).
        painter.translate(-bounds.topLeft());
        data.picture->Play(painter);
    }
    // These two are written without alpha, so the image is brought to an opaque format first.
    if (std::strcmp(codec->qtFormat, "jpeg") == 0 || std::strcmp(codec->qtFormat, "bmp") == 0) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    // This must come before QImageWriter: AvailableCodecs offers GIF for writing even when Qt has
    // no writer for it.
    if (std::strcmp(codec->qtFormat, "gif") == 0) {
        return WriteGif(image, *device) ? Ok : Win32Error;
    }
    QImageWriter writer(device, codec->qtFormat);
    return writer.write(image) ? Ok : Win32Error;
}

} // namespace

Status GetImageEncodersSize(UINT* count, UINT* size) {
    return CodecList(true, count, size);
}
Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
    return FillCodecs(true, count, size, encoders);
}
Status GetImageDecodersSize(UINT* count, UINT* size) {
    return CodecList(false, count, size);
}
Status GetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders) {
    return FillCodecs(false, count, size, decoders);
}

// Keeps no state of its own: the token is a fixed non-zero value, and GdiplusShutdown has nothing
// to release. Starting more than once is therefore harmless.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* /*input*/, void* /*output*/) {
    if (token == nullptr) {
        return InvalidParameter;
    }
    EnsureGuiApplication();
    *token = 1;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR /*token*/) {}

// ---- Image

Image::Image() : data_(std::make_unique<GdiplusImageData>()) {}
Image::~Image() = default;

// The result is never null on a failed load; the failure is in its status. The caller owns the
// object.
Image* Image::FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement) {
    return Bitmap::FromFile(fileName, useEmbeddedColorManagement);
}

Status Image::GetLastStatus() const {
    return data_->status;
}

// A failed image has width 0. A recording's width is held in double and capped at the largest UINT
// before the cast, since converting a larger double would be undefined. Fractions are cut off.
UINT Image::GetWidth() const {
    if (data_->status != Ok) {
        return 0;
    }
    return data_->picture ? UINT(std::min<double>(data_->pictureBounds.width(), UINT32_MAX))
                          : UINT(data_->image.width());
}

UINT Image::GetHeight() const {
    if (data_->status != Ok) {
        return 0;
    }
    return data_->picture ? UINT(std::min<double>(data_->pictureBounds.height(), UINT32_MAX))
                          : UINT(data_->image.height());
}

// A recording has no pixel image, and a null QImage has no alpha channel, so recordings report the
// format without alpha.
PixelFormat Image::GetPixelFormat() const {
    return data_->image.hasAlphaChannel() ? PixelFormat32bppARGB : PixelFormat32bppRGB;
}

Status Image::Save(const WCHAR* fileName, const CLSID* encoder, const EncoderParameters* /*parameters*/) {
    const QString path = PathOf(fileName);
    if (path.isEmpty()) {
        return InvalidParameter;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return AccessDenied;
    }
    const Status status = Encode(*data_, encoder, &file);
    file.close();
    // Opening has already created or emptied the file, so after a failed encoding it is removed
    // rather than left empty or half written.
    if (status != Ok) {
        file.remove();
    }
    return status;
}

// Encodes into a separate array, so the caller's string stays as it was unless the whole encoding
// succeeds. The length is passed along because image data contains zero bytes.
Status Image::Save(CString* bytes, const CLSID* encoder, const EncoderParameters* /*parameters*/) {
    if (bytes == nullptr) {
        return InvalidParameter;
    }
    QByteArray array;
    QBuffer buffer(&array);
    buffer.open(QIODevice::WriteOnly);
    const Status status = Encode(*data_, encoder, &buffer);
    if (status == Ok) {
        *bytes = CString(array.constData(), int(array.size()));
    }
    return status;
}

// ---- Bitmap

Bitmap::Bitmap(const WCHAR* fileName, BOOL) {
    DecodeFile(*data_, fileName);
}
Bitmap::Bitmap(const void* bytes, size_t size) {
    DecodeBytes(*data_, bytes, size);
}
// The length comes from the string object, not from a terminator, so zero bytes inside the image
// data do not cut it short.
Bitmap::Bitmap(const CString& bytes) {
    DecodeBytes(*data_, bytes.GetString(), size_t(bytes.GetLength()));
}

// Any format other than PixelFormat32bppARGB gives an opaque bitmap. A size outside the limits
// leaves no pixels and a failed status.
Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        data_->status = InvalidParameter;
        return;
    }
    data_->image =
        QImage(width, height,
               format == PixelFormat32bppARGB ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (data_->image.isNull()) {
        data_->status = OutOfMemory;
        return;
    }
    // QImage leaves new pixels uninitialised, so they are set here: fully transparent with alpha,
    // black without.
    data_->image.fill(format == PixelFormat32bppARGB ? Qt::transparent : Qt::black);
}

Bitmap::~Bitmap() = default;

Bitmap* Bitmap::FromFile(const WCHAR* fileName, BOOL useEmbeddedColorManagement) {
    return new Bitmap(fileName, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromMemory(const void* bytes, size_t size) {
    return new Bitmap(bytes, size);
}

// Starts from a 1 by 1 placeholder because each constructor needs some content. A null handle,
// another kind of object or an empty bitmap marks it as failed; otherwise its image is replaced by
// an opaque conversion of the handle's.
Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, void* /*palette*/) {
    auto* result = new Bitmap(1, 1, PixelFormat32bppRGB);
    if (bitmap == nullptr || bitmap->kind != GdiObjectData::Kind::Bitmap || bitmap->image.isNull()) {
        result->data_->status = InvalidParameter;
        return result;
    }
    result->data_->image = bitmap->image.convertToFormat(QImage::Format_RGB32);
    return result;
}

Status Bitmap::GetPixel(INT x, INT y, ARGB* color) const {
    if (color == nullptr || data_->status != Ok || !data_->image.rect().contains(x, y)) {
        return InvalidParameter;
    }
    *color = data_->image.pixel(x, y);
    return Ok;
}

// A recording has an empty image rectangle, so every position on it is refused, as is one outside
// a bitmap.
Status Bitmap::SetPixel(INT x, INT y, ARGB color) {
    if (data_->status != Ok || !data_->image.rect().contains(x, y)) {
        return InvalidParameter;
    }
    // QImage stores the value unchanged in its premultiplied format, so the colour is scaled by
    // its alpha first: 0x80FF0000 is stored as 0x80800000. Opaque colours pass unchanged.
    data_->image.setPixel(x, y, qPremultiply(color));
    return Ok;
}

// ---- Metafile

Metafile::Metafile(HENHMETAFILE metaFile, BOOL deleteEmf) {
    if (metaFile == nullptr) {
        data_->status = InvalidParameter;
        return;
    }
    // The recording is shared, not copied, so it stays alive for this object even if the caller
    // deletes the handle.
    data_->picture = metaFile->picture;
    // QRect's right and bottom name the last pixel inside, so one is added to get the outer edge:
    // a frame from 0 to 99 is 100 wide. The addition is done in double because it could overflow
    // an int at the far end.
    const QRect box = metaFile->Frame();
    data_->pictureBounds =
        QRectF(QPointF(box.left(), box.top()), QPointF(double(box.right()) + 1, double(box.bottom()) + 1));
    // With deleteEmf set the handle belongs to this object and the destructor deletes it, so the
    // caller must not. Without it the caller keeps that duty.
    if (deleteEmf) {
        data_->ownedMetaFile = metaFile;
    }
}

Metafile::~Metafile() {
    if (data_->ownedMetaFile != nullptr) {
        DeleteEnhMetaFile(data_->ownedMetaFile);
    }
}

// ---- Graphics

Graphics::Graphics(HDC dc) : dc_(dc) {
    if (dc == nullptr || dc->owner == nullptr) {
        status_ = InvalidParameter;
    }
}

// The target needs pixels to paint on, so a Metafile is refused even when its own status is Ok.
// Drawing changes the image in place.
Graphics::Graphics(Image* image) : target_(image) {
    if (image == nullptr || image->GetLastStatus() != Ok || image->Data()->image.isNull()) {
        status_ = InvalidParameter;
    }
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC dc) {
    return new Graphics(dc);
}
Graphics* Graphics::FromImage(Image* image) {
    return new Graphics(image);
}

Status Graphics::SetPageUnit(Unit unit) {
    // Only pixels are used; the other units would need the device's physical size.
    return unit == UnitPixel ? Ok : NotImplemented;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
    if (mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic) {
        return InvalidParameter;
    }
    interpolation_ = mode;
    return Ok;
}

// The three points are where the source's upper-left, upper-right and lower-left corners go; the
// fourth follows from them. Other counts are not supported.
Status Graphics::DrawImage(Image* image, const Point* points, INT count) {
    if (points == nullptr || count != 3) {
        return InvalidParameter;
    }
    const double corners[6] = {double(points[0].X), double(points[0].Y), double(points[1].X),
                               double(points[1].Y), double(points[2].X), double(points[2].Y)};
    return DrawOnto(image, corners);
}

Status Graphics::DrawImage(Image* image, const PointF* points, INT count) {
    if (points == nullptr || count != 3) {
        return InvalidParameter;
    }
    const double corners[6] = {points[0].X, points[0].Y, points[1].X, points[1].Y, points[2].X, points[2].Y};
    return DrawOnto(image, corners);
}

// Adds in double, so x + width cannot overflow an int. A negative width or height puts the second
// or third corner on the other side of the first and mirrors the image.
Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
    const double corners[6] = {double(x), double(y), double(x) + width,
                               double(y), double(x), double(y) + height};
    return DrawOnto(image, corners);
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
    if (image == nullptr) {
        return InvalidParameter;
    }
    return DrawImage(image, x, y, INT(image->GetWidth()), INT(image->GetHeight()));
}

namespace {
// True when all six coordinates are finite and at most ten million from zero. NaN fails the first
// test.
bool CornersPlaceable(const double (&c)[6]) {
    return std::all_of(std::begin(c), std::end(c), [](double v) { return std::isfinite(v) && std::abs(v) <= 1e7; });
}
} // namespace

// Lets a caller ask beforehand whether DrawOnto would take these corners; both use the same test.
// Exactly three points are read.
bool Graphics::Places(const PointF* points) {
    if (points == nullptr) {
        return false;
    }
    const double c[6] = {points[0].X, points[0].Y, points[1].X, points[1].Y, points[2].X, points[2].Y};
    return CornersPlaceable(c);
}

// Works out which part of the source can show on the target by mapping the target's visible
// rectangle back through the drawing transform. False means no such bound can be given, not that
// nothing shows. Drawing onto an image is not covered, just device contexts with a surface or a
// recording whose reach is limited.
bool Graphics::ReachOfSource(const RECT& source, const PointF* points, RECT* reach) const {
    if (status_ != Ok || points == nullptr || reach == nullptr || target_ != nullptr) {
        return false;
    }
    if (!Places(points)) {
        return false;
    }
    const double c[6] = {points[0].X, points[0].Y, points[1].X, points[1].Y, points[2].X, points[2].Y};
    QRect shown;
    if (dc_->target == DCData::Target::Image && dc_->image != nullptr) {
        shown = dc_->image->rect();
        if (dc_->state.hasClip) {
            shown &= dc_->state.clip.boundingRect();
        }
    } else if (dc_->target == DCData::Target::Picture && dc_->recording && dc_->recording->reachLimited) {
        shown = dc_->recording->reach;
    } else {
        return false;
    }
    const QRectF sourceRect(QPointF(source.left, source.top), QPointF(source.right, source.bottom));
    if (sourceRect.width() <= 0 || sourceRect.height() <= 0) {
        return false;
    }
    // As DrawOnto places the source.
    const QTransform place((c[2] - c[0]) / sourceRect.width(), (c[3] - c[1]) / sourceRect.width(),
                           (c[4] - c[0]) / sourceRect.height(), (c[5] - c[1]) / sourceRect.height(), c[0],
                           c[1]);
    // Transforms apply from left to right: the source corner moves to the origin, the corners
    // place it, then the device transform takes it to target pixels. It must stay in step with
    // DrawOnto, or the reach would be that of another drawing.
    const QTransform toTarget = QTransform::fromTranslate(-sourceRect.left(), -sourceRect.top()) * place *
                                GdiAccess::DeviceTransform(*dc_->owner);
    bool invertible = false;
    const QTransform back = toTarget.inverted(&invertible);
    // Corners on one line flatten the source to no area, and such a map has no way back.
    if (!invertible) {
        return false;
    }
    // The two extra pixels leave room for smoothing at the edges. With a 100 by 100 source drawn
    // at twice its size from (0, 0) onto a 50 by 40 surface and no device transform, -2 to 52 maps
    // back to -1 to 26 across and -2 to 42 to -1 to 21 down.
    const QRectF box = back.mapRect(QRectF(shown).adjusted(-2, -2, 2, 2));
    if (!std::isfinite(box.left()) || !std::isfinite(box.top()) || !std::isfinite(box.right()) ||
        !std::isfinite(box.bottom())) {
        return false;
    }
    // A nearly flat map can send the box far beyond int. Each edge is rounded outward, then held
    // within 2 to the power 30 either way, so that the conversion stays in range.
    constexpr double kFar = 1 << 30;
    *reach = RECT{TruncateToInt(std::clamp(std::floor(box.left()), -kFar, kFar)),
                  TruncateToInt(std::clamp(std::floor(box.top()), -kFar, kFar)),
                  TruncateToInt(std::clamp(std::ceil(box.right()), -kFar, kFar)),
                  TruncateToInt(std::clamp(std::ceil(box.bottom()), -kFar, kFar))};
    return true;
}

Status Graphics::DrawOnto(Image* image, const double (&c)[6]) {
    if (status_ != Ok) {
        return status_;
    }
    if (image == nullptr || image->GetLastStatus() != Ok) {
        return InvalidParameter;
    }
    if (!CornersPlaceable(c)) {
        return ValueOverflow;
    }
    const GdiplusImageData& source = *image->Data();
    const QRectF sourceRect = source.picture ? source.pictureBounds : QRectF(source.image.rect());
    // Nothing to draw counts as success, and leaving here keeps the divisions below from dividing
    // by zero.
    if (sourceRect.isEmpty()) {
        return Ok;
    }
    // The affine map that takes the source's corners to upper-left, upper-right, lower-left.
    const QTransform place((c[2] - c[0]) / sourceRect.width(), (c[3] - c[1]) / sourceRect.width(),
                           (c[4] - c[0]) / sourceRect.height(), (c[5] - c[1]) / sourceRect.height(), c[0],
                           c[1]);
    // The shift comes first because a recording's box need not start at zero. A 100 by 50 source
    // with corners (10, 20), (210, 20), (10, 120) gets scale 200 / 100 = 2 across and 100 / 50 = 2
    // down, so its point (100, 0) lands on (210, 20).
    const QTransform fromSource = QTransform::fromTranslate(-sourceRect.left(), -sourceRect.top()) * place;

    // Shared by the three targets below. It replaces the painter's transform but leaves the clip
    // alone, so the clip must be set before it is called.
    auto paint = [&](QPainter& painter, const QTransform& deviceTransform) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              interpolation_ != InterpolationModeNearestNeighbor &&
                                  interpolation_ != InterpolationModeLowQuality);
        painter.setTransform(fromSource * deviceTransform);
        if (source.picture) {
            source.picture->Play(painter);
        } else {
            // The determinant is the change in area, so 4 times wider and 0.2 times as high still
            // counts as smaller. Rotated or sheared placements are left to the painter, because
            // scaled() makes upright images. The device transform is not counted.
            const bool downscale = std::abs(place.determinant()) < 1.0 && place.type() <= QTransform::TxScale;
            if (downscale && interpolation_ >= InterpolationModeHighQuality &&
                interpolation_ != InterpolationModeNearestNeighbor) {
                // Large reductions look better pre-scaled with a filter than sampled.
                const QSize size(
                    std::max(1, TruncateToInt(std::abs(place.m11()) * sourceRect.width() + 0.5)),
                    std::max(1, TruncateToInt(std::abs(place.m22()) * sourceRect.height() + 0.5)));
                // The size is rounded and at least 1 each way, which also keeps the divisions
                // below from dividing by zero. It uses absolute scales; mirroring is left to the
                // transform.
                const QImage scaled =
                    source.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Stretches the smaller copy back over the source's extent so that fromSource
                // still fits. A source 1000 wide shown at 100 gives a copy 100 wide, enlarged 10
                // times here and reduced to a tenth by fromSource, so its pixels land one to one
                // before the device transform.
                painter.setTransform(QTransform::fromScale(sourceRect.width() / size.width(),
                                                           sourceRect.height() / size.height()) *
                                     fromSource * deviceTransform);
                painter.drawImage(0, 0, scaled);
            } else {
                painter.drawImage(0, 0, source.image);
            }
        }
    };

    if (target_ != nullptr) {
        // An image has no device context, so there is no clip and the corners are already its
        // pixel coordinates.
        QPainter painter(&target_->Data()->image);
        paint(painter, QTransform());
        return Ok;
    }
    DCData* d = dc_;
    CDC* owner = dc_->owner;
    const QTransform deviceTransform = GdiAccess::DeviceTransform(*owner);
    if (d->target == DCData::Target::Image && d->image != nullptr) {
        QImage& surface = *d->image;
        if (surface.format() == QImage::Format_Mono) {
            return NotImplemented;
        }
        QPainter painter(&surface);
        // Set while the new painter still has no transform, because QPainter maps a clip region
        // through the transform in force and this one is used as device pixels.
        if (d->state.hasClip) {
            painter.setClipRegion(d->state.clip);
        }
        paint(painter, deviceTransform);
        return Ok;
    }
    // Other targets are drawn with the painter the device context already has, so its state is
    // saved here and restored after painting.
    QPainter* painter = GdiAccess::Painter(*owner);
    if (painter == nullptr || !painter->isActive()) {
        return WrongState;
    }
    painter->save();
    // The reset has to come before the clip, so that the region is taken as it stands and not
    // moved by a transform left on the painter.
    painter->resetTransform();
    if (d->state.hasClip) {
        painter->setClipRegion(d->state.clip);
    } else {
        // Without a clip in the context's state, one left on the shared painter must not cut the
        // image.
        painter->setClipping(false);
    }
    paint(*painter, deviceTransform);
    painter->restore();
    return Ok;
}

} // namespace Gdiplus
