#include "engine/store/OldFormats.h"

#include "Delvane.h"

#include "engine/store/DimensionLines.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "platform/base/CString.h"
#include "platform/base/CodePage.h"
#include "platform/base/Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Part figures hold whole part files, which may hold part figures again; a file nested deeper than
// any drawing needs goes through as it is, like a damaged embedded part.
constexpr int kMaxPartNesting = 16;

constexpr uint32_t OldFixedSizes[ElementKindCount] = {
    sizeof(OldLine),      sizeof(OldPointList),  sizeof(OldCircle),        sizeof(OldArc),
    sizeof(OldEllipse),   sizeof(OldEllipse),    sizeof(OldRectangle),     sizeof(OldBezier),
    sizeof(OldPointList), sizeof(OldText),       sizeof(OldPointList),     sizeof(OldPointList),
    sizeof(OldDimension), sizeof(OldPoint),      sizeof(OldNumberedPoint), sizeof(OldPicture),
    sizeof(OldRayFigure), sizeof(OldPartFigure),
};

int32_t TenthsOfDegree(int32_t degrees) {
    const int64_t tenths = int64_t(degrees) * 10;
    return static_cast<int32_t>(std::clamp<int64_t>(tenths, INT32_MIN, INT32_MAX));
}

template <size_t N> void CopyField(char (&field)[N], const char* text, size_t length) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(length, N - 1));
}
template <size_t N, size_t M> void CopyField(char (&field)[N], const char (&from)[M]) {
    CopyField(field, from, strnlen(from, M));
}

FontBlock DefaultFont() {
    FontBlock font{};
    const CString face = GbkFromUtf8("宋体");
    CopyField(font.face, face.GetString(), static_cast<size_t>(face.GetLength()));
    font.size = 120;
    return font;
}

template <class Old> FontBlock OldFontBlock(const Old& old) {
    FontBlock font = DefaultFont();
    font.size = OldFontSizeToTenths(old.fontSize);
    font.colour = old.colour;
    font.angle = TenthsOfDegree(old.angle);
    font.bold = old.bold;
    font.italic = old.italic;
    font.underline = old.underline;
    return font;
}

class OldestConversion {
public:
    OldestConversion(CFile& in, const CString& title, double scale, bool drawing, int depth,
                     const OldDrawingHead& old)
        : in_(in), title_(title), scale_(scale), drawing_(drawing), depth_(depth),
          bit_(drawing ? 1u : 0xFFFFFFFFu) {
        if (drawing_) {
            head_ = NewDrawingSetBlock(old.paper, old.orientation, 0, old.scaleX, old.scaleY,
                                       RECT{191, 254, 191, 254});
            CopyField(head_.title, title.GetString(), static_cast<size_t>(title.GetLength()));
            head_.magic = old.magic;
            out_.Write(&head_, sizeof(head_));
        } else {
            const PartHeader part{old.magic, StoreFormat, old.left, old.top, old.right, old.bottom};
            out_.Write(&part, sizeof(part));
        }
    }

    // False when the input is damaged.
    bool Run() {
        for (;;) {
            uint32_t kind = 0;
            if (in_.Read(&kind, sizeof(kind)) < sizeof(kind)) {
                // An input that stops between records still becomes a whole stream.
                WriteEndRecord(out_);
                break;
            }
            if (kind == ElementEnd) {
                WriteEndRecord(out_);
                break;
            }
            const uint32_t size = OldFixedRecordSize(kind);
            if (size == 0) {
                return false;
            }
            in_.Seek(-LONGLONG(sizeof(kind)), CFile::current);
            BYTE body[sizeof(OldPicture)]{};
            if (in_.Read(body, size) < size || !Convert(kind, body)) {
                return false;
            }
        }
        if (drawing_) {
            out_.SeekToBegin();
            out_.Write(&head_, sizeof(head_));
        }
        return true;
    }

    CMemFile& Image() { return out_; }

private:
    template <class Old> static Old As(const BYTE* body) {
        Old old;
        std::memcpy(&old, body, sizeof(old));
        return old;
    }

    // Writes the fixed part of a new record and copies `variable` bytes of the input after it.
    template <class Body> bool Write(uint32_t kind, Body& body, uint64_t variable) {
        const uint64_t length = sizeof(Body) + variable;
        if (length > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
        body.start.header = {kind, bit_, StateNormal, {}, static_cast<uint32_t>(length)};
        out_.Write(&body, sizeof(body));
        return CopyFileBytes(in_, out_, variable) == variable;
    }

    bool Convert(uint32_t kind, const BYTE* bytes) {
        switch (kind) {
        case ElementLine: {
            const auto old = As<OldLine>(bytes);
            LineRecord r{};
            r.pen = old.pen;
            r.from = old.from;
            r.to = old.to;
            return Write(kind, r, 0);
        }
        case ElementFreehand:
        case ElementSpline:
        case ElementFill: {
            const auto old = As<OldPointList>(bytes);
            if (kind == ElementFill) {
                FillRecord r{};
                r.fill = {old.pen.lineStyle, old.pen.colour};
                r.pointCount = old.pointCount;
                return Write(kind, r, uint64_t(old.pointCount) * sizeof(tagPOINTF));
            }
            PointListRecord r{};
            r.pen = old.pen;
            r.pointCount = old.pointCount;
            return Write(kind, r, uint64_t(old.pointCount) * sizeof(tagPOINTF));
        }
        case ElementCircle: {
            const auto old = As<OldCircle>(bytes);
            CircleRecord r{};
            r.pen = old.pen;
            r.fill = old.fill;
            r.centre = old.centre;
            r.rim = old.rim;
            return Write(kind, r, 0);
        }
        case ElementArc: {
            const auto old = As<OldArc>(bytes);
            ThreePointRecord r{};
            r.pen = old.pen;
            std::copy(std::begin(old.points), std::end(old.points), r.points);
            return Write(kind, r, 0);
        }
        case ElementEllipse:
        case ElementHalfEllipse: {
            const auto old = As<OldEllipse>(bytes);
            ThreePointRecord r{};
            r.pen = old.pen;
            r.fill = old.fill;
            std::copy(std::begin(old.points), std::end(old.points), r.points);
            return Write(kind, r, 0);
        }
        case ElementRectangle: {
            const auto old = As<OldRectangle>(bytes);
            RectangleRecord r{};
            r.pen = old.pen;
            r.fill = old.fill;
            std::copy(std::begin(old.corners), std::end(old.corners), r.corners);
            return Write(kind, r, 0);
        }
        case ElementBezier: {
            const auto old = As<OldBezier>(bytes);
            BezierRecord r{};
            r.pen = old.pen;
            std::copy(std::begin(old.points), std::end(old.points), r.points);
            return Write(kind, r, 0);
        }
        case ElementText: {
            const auto old = As<OldText>(bytes);
            TextRecord r{};
            r.font = OldFontBlock(old);
            r.anchor = old.anchor;
            r.textLength = old.textLength;
            return Write(kind, r, old.textLength);
        }
        case ElementAnnotation:
            return ConvertAnnotation(As<OldPointList>(bytes));
        case ElementDimension:
            return ConvertDimension(As<OldDimension>(bytes));
        case ElementPoint: {
            const auto old = As<OldPoint>(bytes);
            PointRecord r{};
            r.pen = old.pen;
            r.point = old.point;
            return Write(kind, r, 0);
        }
        case ElementNumberedPoint:
            return ConvertNumberedPoint(As<OldNumberedPoint>(bytes));
        case ElementPicture: {
            const auto old = As<OldPicture>(bytes);
            PictureRecord r{};
            r.imageLength = old.imageLength;
            r.pen = old.pen;
            std::copy(std::begin(old.corners), std::end(old.corners), r.corners);
            return Write(kind, r, old.imageLength);
        }
        case ElementRayFigure: {
            const auto old = As<OldRayFigure>(bytes);
            RayFigureRecord r{};
            r.pen = old.pen;
            r.subtype = old.subtype;
            r.rayCount = old.rayCount;
            r.centre = old.centre;
            r.radius1 = old.radius1;
            r.radius2 = old.radius2;
            return Write(kind, r, 0);
        }
        case ElementPartFigure:
            return ConvertPartFigure(As<OldPartFigure>(bytes));
        default:
            return false;
        }
    }

    SeriesRecord* DrawingSeries(uint8_t index) {
        return drawing_ && index < MaxSeries ? &head_.series[index] : nullptr;
    }

    bool ConvertAnnotation(const OldPointList& old) {
        AnnotationRecord r{};
        r.pen = old.pen;
        r.font = DefaultFont();
        r.pointCount = old.pointCount;
        if (drawing_) {
            const uint8_t index = head_.drawings[0].annotationSeriesIndex;
            r.seriesIndex = index;
            if (SeriesRecord* series = DrawingSeries(index)) {
                CopyField(r.label, series->labelTemplate);
                r.systemNumber = series->nextSystemNumber++;
                r.displayNumber = series->nextDisplayNumber++;
                r.decimals = series->decimals;
            }
        } else {
            r.displayNumber = running_++;
        }
        // The label sits above the leader's last point; a leader without points keeps it above the
        // origin.
        r.labelAnchor = {0.0f, -18.0f};
        const ULONGLONG start = out_.GetPosition();
        if (!Write(ElementAnnotation, r, uint64_t(old.pointCount) * sizeof(tagPOINTF))) {
            return false;
        }
        if (old.pointCount > 0) {
            const ULONGLONG end = out_.GetPosition();
            tagPOINTF last{};
            out_.Seek(LONGLONG(end) - LONGLONG(sizeof(last)), CFile::begin);
            out_.Read(&last, sizeof(last));
            const tagPOINTF anchor{last.x, last.y - 18.0f};
            out_.Seek(LONGLONG(start + offsetof(AnnotationRecord, labelAnchor)), CFile::begin);
            out_.Write(&anchor, sizeof(anchor));
            out_.Seek(LONGLONG(end), CFile::begin);
        }
        return true;
    }

    bool ConvertDimension(const OldDimension& old) {
        // The overshoot of the extension lines is sized by the scale; without one there is no
        // dimension line to build.
        if (!std::isfinite(scale_) || scale_ <= 0) {
            return false;
        }
        tagPOINTF p[7]{old.points[0], old.points[1], old.points[2]};
        int32_t angle = 0;
        ComputeDimensionLines(p, &angle, old.mode, scale_);
        DimensionRecord r{};
        r.pen = old.pen;
        r.font = DefaultFont();
        r.font.angle = angle;
        const tagPOINTF order[6] = {p[0], p[3], p[1], p[4], p[5], p[6]};
        std::copy(std::begin(order), std::end(order), r.points);
        r.labelAnchor = p[2];
        return Write(ElementDimension, r, 0);
    }

    bool ConvertNumberedPoint(const OldNumberedPoint& old) {
        NumberedPointRecord r{};
        r.pen = old.pen;
        r.font = OldFontBlock(old);
        r.point = old.point;
        r.displayNumber = old.displayNumber;
        if (drawing_) {
            const uint8_t index = head_.drawings[0].pointSeriesIndex;
            r.seriesIndex = index;
            if (SeriesRecord* series = DrawingSeries(index)) {
                CopyField(r.label, series->labelTemplate);
                r.systemNumber = series->nextSystemNumber++;
                ++series->nextDisplayNumber;
                r.decimals = series->decimals;
            }
        } else {
            r.label[0] = '$';
        }
        return Write(ElementNumberedPoint, r, 0);
    }

    bool ConvertPartFigure(const OldPartFigure& old) {
        if (old.partLength == 0) {
            return true; // an empty part shows nothing and is dropped
        }
        CMemFile part(1024);
        if (CopyFileBytes(in_, part, old.partLength) < old.partLength) {
            return false;
        }
        part.SeekToBegin();
        if (ConvertOldestFormat(&part, title_, scale_, 0, depth_ + 1) != 1) {
            return true; // not a part of this format: nothing is written for it
        }
        const ULONGLONG length = part.GetLength();
        if (length > std::numeric_limits<uint32_t>::max() - sizeof(PartFigureRecord)) {
            return false;
        }
        PartFigureRecord r{};
        r.pen = old.style;
        std::copy(std::begin(old.corners), std::end(old.corners), r.corners);
        r.partLength = static_cast<uint32_t>(length);
        r.start.header = {
            ElementPartFigure, bit_, StateNormal, {}, static_cast<uint32_t>(sizeof(r) + length)};
        out_.Write(&r, sizeof(r));
        part.SeekToBegin();
        CopyWholeFile(part, out_);
        return true;
    }

    CFile& in_;
    const CString& title_;
    double scale_;
    bool drawing_;
    int depth_;
    uint32_t bit_;
    uint32_t running_ = 1;
    DrawingSetBlock head_{};
    CMemFile out_{1024};
};

// Replaces the file's content by the image, from its start.
void ReplaceContent(CFile& file, CMemFile& image) {
    file.SetLength(0);
    file.SeekToBegin();
    image.SeekToBegin();
    CopyWholeFile(image, file);
}

} // namespace

uint32_t OldFixedRecordSize(uint32_t kind) {
    return IsElementKind(kind) ? OldFixedSizes[kind - FirstElementKind] : 0;
}

uint32_t OldFontSizeToTenths(uint32_t points) {
    if (points <= 6) {
        return 50;
    }
    if (points == 7) {
        return 75;
    }
    return points * 10;
}

uint8_t ConvertOldestFormat(CFile* file, const CString& title, double scale, uint8_t isDrawing, int depth) {
    OldDrawingHead old{};
    file->SeekToBegin();
    if (file->Read(&old, sizeof(old)) < sizeof(old) || old.magic != StoreMagic ||
        old.version != OldestFormatVersion) {
        return 0;
    }
    if (depth > kMaxPartNesting) {
        return 1;
    }
    OldestConversion conversion(*file, title, scale, isDrawing == 1, depth, old);
    if (conversion.Run()) {
        ReplaceContent(*file, conversion.Image());
    }
    return 1;
}

uint8_t ConvertIntermediateFormat(CFile* file) {
    IntermediateSetBlock old;
    file->SeekToBegin();
    if (file->Read(&old, sizeof(old)) < sizeof(old)) {
        return 1;
    }
    DrawingSetBlock head{};
    std::memcpy(&head, old.head, sizeof(old.head));
    if (head.magic != StoreMagic) {
        return 1;
    }
    const size_t titleLength = strnlen(head.title, sizeof(head.title) - 1);
    std::memset(head.title + titleLength, 0, sizeof(head.title) - titleLength);
    for (int i = 0; i < MaxSeries; ++i) {
        const IntermediateSeriesRecord& from = old.series[i];
        SeriesRecord& to = head.series[i];
        CopyField(to.name, from.name);
        to.ownerBit = from.ownerBit;
        to.seriesKind = from.seriesKind;
        to.nextSystemNumber = from.nextSystemNumber;
        to.nextDisplayNumber = from.nextDisplayNumber;
        to.decimals = 0;
        CopyField(to.labelTemplate, from.labelTemplate);
    }
    std::memcpy(head.reserved, old.reserved, sizeof(head.reserved));
    std::memcpy(head.drawings, old.drawings, sizeof(head.drawings));

    CMemFile image(1024);
    image.Write(&head, sizeof(head));
    if (CopyFileBytes(*file, image, head.trailingLength) < head.trailingLength) {
        return 1;
    }
    RecordWalker walker(*file, sizeof(IntermediateSetBlock) + ULONGLONG(head.trailingLength));
    for (;;) {
        const WalkStep step = walker.Next();
        if (step == WalkStep::Damaged) {
            return 1;
        }
        if (step != WalkStep::Record) {
            if (step == WalkStep::End) {
                image.Write(&walker.Header(), sizeof(ElementHeader));
            } else {
                WriteEndRecord(image);
            }
            break;
        }
        const uint32_t kind = walker.Kind();
        if (kind != ElementNumberedPoint && kind != ElementAnnotation) {
            if (!CopyWalkedRecord(walker, *file, image, walker.Header())) {
                return 1;
            }
            continue;
        }
        // The decimals byte came in where the mirror state was: it and what follows move one up.
        BYTE fixed[LargestFixedRecordSize]{};
        std::memcpy(fixed, walker.Fixed(), walker.FixedSize());
        const size_t decimals = kind == ElementNumberedPoint ? offsetof(NumberedPointRecord, decimals)
                                                             : offsetof(AnnotationRecord, decimals);
        const size_t moved = kind == ElementNumberedPoint ? 1 + sizeof(NumberedPointRecord::label) : 1;
        std::memmove(fixed + decimals + 1, walker.Fixed() + decimals, moved);
        fixed[decimals] = 0;
        if (kind == ElementNumberedPoint) {
            std::memset(fixed + offsetof(NumberedPointRecord, unused2), 0,
                        sizeof(NumberedPointRecord::unused2));
        } else {
            std::memset(fixed + offsetof(AnnotationRecord, unused2), 0, sizeof(AnnotationRecord::unused2));
        }
        if (!CopyWalkedRecordWithFixed(walker, *file, image, fixed)) {
            return 1;
        }
    }
    ReplaceContent(*file, image);
    return 0;
}

extern "C" DELVANE_API BYTE zp7312(CFile* file, CString title, double scale, BYTE isDrawing) {
    EngineModuleScope scope;
    return file ? ConvertOldestFormat(file, title, scale, isDrawing, 0) : 0;
}

extern "C" DELVANE_API BYTE Zp7313(CFile* file) {
    return file ? ConvertIntermediateFormat(file) : 1;
}
