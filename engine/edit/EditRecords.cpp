#include "engine/edit/EditRecords.h"

#include "engine/store/RecordData.h"
#include "engine/store/RecordWalker.h"

namespace {

constexpr uint16_t Off(size_t offset) {
    return static_cast<uint16_t>(offset);
}

EditLayout Fixed(std::initializer_list<size_t> points) {
    EditLayout layout;
    for (size_t offset : points) {
        layout.points[layout.pointCount++] = Off(offset);
    }
    return layout;
}

EditLayout WithList(EditLayout layout) {
    layout.pointList = true;
    return layout;
}

EditLayout TextBearing(EditLayout layout, size_t font, size_t flip, size_t anchor) {
    layout.font = Off(font);
    layout.flip = Off(flip);
    layout.textAnchor = Off(anchor);
    return layout;
}

std::array<EditLayout, ElementKindCount> MakeLayouts() {
    std::array<EditLayout, ElementKindCount> layouts{};
    auto at = [&](uint32_t kind) -> EditLayout& { return layouts[kind - FirstElementKind]; };
    at(ElementLine) = Fixed({offsetof(LineRecord, from), offsetof(LineRecord, to)});
    at(ElementFreehand) = WithList({});
    at(ElementCircle) = Fixed({offsetof(CircleRecord, centre), offsetof(CircleRecord, rim)});
    const size_t three = offsetof(ThreePointRecord, points);
    at(ElementArc) = at(ElementEllipse) = at(ElementHalfEllipse) = Fixed({three, three + 8, three + 16});
    const size_t rect = offsetof(RectangleRecord, corners);
    at(ElementRectangle) = Fixed({rect, rect + 8, rect + 16, rect + 24});
    at(ElementRectangle).radii = true;
    const size_t bezier = offsetof(BezierRecord, points);
    at(ElementBezier) = Fixed({bezier, bezier + 8, bezier + 16, bezier + 24});
    at(ElementSpline) = WithList({});
    at(ElementText) = TextBearing(Fixed({offsetof(TextRecord, anchor)}), offsetof(TextRecord, font),
                                  offsetof(TextRecord, flip), offsetof(TextRecord, anchor));
    at(ElementFill) = WithList({});
    at(ElementAnnotation) = WithList(
        TextBearing(Fixed({offsetof(AnnotationRecord, labelAnchor)}), offsetof(AnnotationRecord, font),
                    offsetof(AnnotationRecord, flip), offsetof(AnnotationRecord, labelAnchor)));
    const size_t q = offsetof(DimensionRecord, points);
    at(ElementDimension) =
        TextBearing(Fixed({q, q + 8, q + 16, q + 24, q + 32, q + 40}), offsetof(DimensionRecord, font),
                    offsetof(DimensionRecord, flip), offsetof(DimensionRecord, labelAnchor));
    at(ElementDimension).labelPoint = Off(offsetof(DimensionRecord, labelAnchor));
    at(ElementPoint) = Fixed({offsetof(PointRecord, point)});
    at(ElementNumberedPoint) =
        TextBearing(Fixed({offsetof(NumberedPointRecord, point)}), offsetof(NumberedPointRecord, font),
                    offsetof(NumberedPointRecord, flip), offsetof(NumberedPointRecord, point));
    const size_t picture = offsetof(PictureRecord, corners);
    at(ElementPicture) = Fixed({picture, picture + 8, picture + 16, picture + 24});
    at(ElementRayFigure) = Fixed({offsetof(RayFigureRecord, centre), offsetof(RayFigureRecord, radius1),
                                  offsetof(RayFigureRecord, radius2)});
    const size_t part = offsetof(PartFigureRecord, corners);
    at(ElementPartFigure) = Fixed({part, part + 8, part + 16, part + 24});
    return layouts;
}

const std::array<EditLayout, ElementKindCount> kLayouts = MakeLayouts();
const EditLayout kNoLayout{};

} // namespace

const EditLayout& LayoutOfKind(uint32_t kind) {
    return IsElementKind(kind) ? kLayouts[kind - FirstElementKind] : kNoLayout;
}

RecordCopy::RecordCopy(const RecordWalker& walker)
    : kind_(walker.Kind()), layout_(&LayoutOfKind(walker.Kind())) {
    std::memcpy(bytes_, walker.Fixed(), walker.FixedSize());
}

void RecordCopy::NoteSlots(float slots[12], float extra[4], uint8_t* flip) const {
    for (uint8_t i = 0; i < layout_->pointCount; ++i) {
        const tagPOINTF p = Point(layout_->points[i]);
        slots[2 * i] = p.x;
        slots[2 * i + 1] = p.y;
    }
    if (layout_->font != 0) {
        extra[0] = static_cast<float>(Get<FontBlock>(layout_->font).angle);
        *flip = bytes_[layout_->flip];
    }
    if (layout_->labelPoint != 0) {
        const tagPOINTF p = Point(layout_->labelPoint);
        extra[1] = p.x;
        extra[2] = p.y;
    }
    if (layout_->radii) {
        const auto radii = Get<std::array<float, 4>>(offsetof(RectangleRecord, radii));
        for (int i = 0; i < 4; ++i) {
            extra[i] = radii[size_t(i)];
        }
    }
}

bool ReadPointList(CFile* store, const RecordWalker& walker, std::vector<tagPOINTF>* points) {
    // The walker has checked the count against the record's length, which lies within the stream.
    points->resize(walker.VariableCount());
    walker.SeekToVariableData();
    const UINT bytes = static_cast<UINT>(points->size() * sizeof(tagPOINTF));
    return bytes == 0 || store->Read(points->data(), bytes) == bytes;
}

void WritePointList(CFile* store, const RecordWalker& walker, const std::vector<tagPOINTF>& points) {
    walker.SeekToVariableData();
    if (!points.empty()) {
        store->Write(points.data(), static_cast<UINT>(points.size() * sizeof(tagPOINTF)));
    }
}

bool ReadVariableBytes(CFile* store, const RecordWalker& walker, std::vector<char>* bytes) {
    const std::vector<BYTE> read = ReadRecordBytes(walker, *store);
    bytes->assign(read.begin(), read.end());
    bytes->push_back('\0');
    return read.size() == walker.VariableLength();
}
