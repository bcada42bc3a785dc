// Pictures and part figures: the two kinds that carry embedded data. Both are placed by four corners
// (C0 the origin, C3 along the width edge, C1 along the height edge), so they stretch, turn and
// mirror like a rectangle.

#include "engine/render/ElementRenderer.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/GeometryKernel.h"
#include "engine/render/StyledPrimitives.h"
#include "engine/render/TextDrawing.h"
#include "engine/store/PartFiles.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"

#include <algorithm>
#include <vector>

namespace {

// Pictures and embedded drawings of this size or less in either direction are not decoded.
constexpr int kSmallestDrawnSide = 3;

// A recorded part figure of up to this many lines is replayed whole: cutting it would cost more than
// its replay. A first recording of more keeps only its frame (its lines then cost a bound each, not
// a store), and is made again: whole when all of it can show, else cut to what can.
constexpr size_t kLinesReplayedWhole = 4096;
bool partFiguresRecordedWhole = false;

struct Placement {
    tagPOINTF corners[4];
    int width = 0;
    int height = 0;

    bool LargeEnough() const { return width > kSmallestDrawnSide && height > kSmallestDrawnSide; }
    // Upper-left, upper-right and lower-left of the destination parallelogram.
    void ImagePoints(Gdiplus::PointF (&points)[3]) const {
        points[0] = {corners[0].x, corners[0].y};
        points[1] = {corners[3].x, corners[3].y};
        points[2] = {corners[1].x, corners[1].y};
    }
};

Placement PlaceOnDevice(const ElementPass& pass, const tagPOINTF (&stored)[4]) {
    Placement placement;
    for (int i = 0; i < 4; ++i) {
        placement.corners[i] = pass.Device(stored[i]);
    }
    const tagPOINTF* c = placement.corners;
    placement.width = TruncateToInt(PointDistance(c[0].x, c[0].y, c[3].x, c[3].y));
    placement.height = TruncateToInt(PointDistance(c[0].x, c[0].y, c[1].x, c[1].y));
    return placement;
}

void DrawOutline(const Placement& placement, CDC* dc) {
    const tagPOINTF* c = placement.corners;
    for (int i = 0; i < 4; ++i) {
        const tagPOINTF& a = c[i];
        const tagPOINTF& b = c[(i + 1) % 4];
        DrawPlainSegment(a.x, a.y, b.x, b.y, dc);
    }
}

std::vector<BYTE> ReadEmbedded(const ElementPass& pass, const RecordWalker& walker, uint32_t count) {
    std::vector<BYTE> bytes(count);
    walker.SeekToVariableData();
    if (count > 0) {
        bytes.resize(pass.stream->Read(bytes.data(), count));
    }
    return bytes;
}

void DrawImageOnto(CDC* dc, Gdiplus::Image* image, const Placement& placement) {
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    if (graphics.GetLastStatus() != Gdiplus::Ok) {
        return;
    }
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    Gdiplus::PointF points[3];
    placement.ImagePoints(points);
    graphics.DrawImage(image, points, 3);
}

// The embedded drawing's x axis along C0 -> C3 and its y axis along C0 -> C1: a translation to C0,
// a mirror when the height edge lies anticlockwise of the width edge, and a turn. False when the DC
// refuses a step.
bool PlaceByTransform(const Placement& placement, CDC* dc) {
    const tagPOINTF* c = placement.corners;
    XFORM xform;
    MakeXform(XformTranslate, &xform, 0, c[0].x, c[0].y);
    if (!dc->ModifyWorldTransform(&xform, MWT_LEFTMULTIPLY)) {
        return false;
    }
    const float a1 = VectorAngle(c[0].x, c[0].y, c[3].x, c[3].y);
    const float a2 = VectorAngle(c[0].x, c[0].y, c[1].x, c[1].y);
    double d = double(a2) - a1;
    if (a1 > a2) {
        d += PI + PI;
    }
    float turn = a1;
    if (d > PI) {
        MakeXform(XformMirrorX, &xform, 0, 0, 0);
        if (!dc->ModifyWorldTransform(&xform, MWT_LEFTMULTIPLY)) {
            return false;
        }
        turn = static_cast<float>(a1 - PI);
        if (turn > 0.0f) {
            turn = -turn;
        } else if (turn < 0.0f) {
            turn = static_cast<float>(PI + PI - turn);
        }
    }
    MakeXform(XformRotate, &xform, turn, 0, 0);
    return dc->ModifyWorldTransform(&xform, MWT_LEFTMULTIPLY) != FALSE;
}

void DrawPartByTransform(const ElementPass& pass, CFile* part, const Placement& placement) {
    XFORM saved;
    if (!pass.dc->GetWorldTransform(&saved)) {
        return;
    }
    if (PlaceByTransform(placement, pass.dc)) {
        DrawElements(1, PartFiguresByTransform, 1, pass.dc, part, 1.0, pass.tenthsMmPerPixelX,
                     pass.tenthsMmPerPixelY, pass.whitePage, pass.selectedCount, pass.nestingDepth + 1);
    }
    pass.dc->SetWorldTransform(&saved);
}

// A part's records are fitted to its placement, and what a saved part draws lies within its box
// but for pens and text by a few pixels. What a damaged part draws farther off is left out of its
// recording: drawn whole, a circle a million pixels round would cost seconds to show as a dot.
RECT OwnReach(const Placement& placement) {
    const int margin = SaturateToInt32(int64_t{std::max(placement.width, placement.height)} + 64);
    return RECT{-margin, -margin, SaturateToInt32(int64_t{placement.width} + margin),
                SaturateToInt32(int64_t{placement.height} + margin)};
}

// With no reach the recording holds all the part draws (the reference for the tests); a frame given
// places a recording cut to what can reach the target as its first recording was placed.
HENHMETAFILE RecordPart(const ElementPass& pass, CFile* part, const RECT* reach, const RECT* frame,
                        size_t linesKept = SIZE_MAX) {
    CMetaFileDC recording;
    if (!recording.CreateEnhanced(pass.dc, nullptr, nullptr, nullptr)) {
        return nullptr;
    }
    if (reach != nullptr) {
        recording.KeepOnlyReaching(*reach, frame);
    }
    recording.KeepBoundsOnlyBeyond(linesKept);
    recording.SetAttribDC(pass.dc->GetSafeHdc());
    const int previousMode = recording.SetBkMode(TRANSPARENT);
    DrawElements(1, PartFiguresByMetafile, 1, &recording, part, 1.0, pass.tenthsMmPerPixelX,
                 pass.tenthsMmPerPixelY, pass.whitePage, pass.selectedCount, pass.nestingDepth + 1);
    recording.SetBkMode(previousMode);
    recording.ReleaseAttribDC();
    return recording.CloseEnhanced();
}

bool Holds(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The first recording gives the frame that places the picture. One of many lines keeps only that
// frame and is made again: without the lines that cannot reach the target through that placement,
// keeping the frame, so that the replay walks only what can show, or whole where all of it can.
void DrawPartByMetafile(const ElementPass& pass, CFile* part, const Placement& placement) {
    Gdiplus::PointF points[3];
    placement.ImagePoints(points);
    if (!Gdiplus::Graphics::Places(points)) {
        return; // the picture would be refused: recording it costs its whole walk for nothing
    }
    const RECT own = OwnReach(placement);
    HENHMETAFILE metaFile = partFiguresRecordedWhole ? RecordPart(pass, part, nullptr, nullptr)
                                                     : RecordPart(pass, part, &own, nullptr, kLinesReplayedWhole);
    if (metaFile != nullptr && !partFiguresRecordedWhole &&
        EnhMetaFileLineCount(metaFile) > kLinesReplayedWhole) {
        RECT frame{};
        GetEnhMetaFileBounds(metaFile, &frame);
        RECT reach{};
        if (frame.right > frame.left && frame.bottom > frame.top &&
            Gdiplus::Graphics(pass.dc->GetSafeHdc()).ReachOfSource(frame, points, &reach) &&
            !Holds(reach, frame)) {
            const RECT both{std::max(reach.left, own.left), std::max(reach.top, own.top),
                            std::min(reach.right, own.right), std::min(reach.bottom, own.bottom)};
            DeleteEnhMetaFile(metaFile);
            metaFile = RecordPart(pass, part, &both, &frame);
        } else {
            DeleteEnhMetaFile(metaFile);
            metaFile = frame.right > frame.left && frame.bottom > frame.top ? RecordPart(pass, part, &own, nullptr)
                                                                            : nullptr;
        }
    }
    if (metaFile == nullptr) {
        return;
    }
    {
        Gdiplus::Metafile image(metaFile, FALSE);
        if (image.GetLastStatus() == Gdiplus::Ok) {
            DrawImageOnto(pass.dc, &image, placement);
        }
    }
    DeleteEnhMetaFile(metaFile);
}

} // namespace

void RecordPartFiguresWhole(bool on) {
    partFiguresRecordedWhole = on;
}

void DrawPictureRecord(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<PictureRecord>();
    const Placement placement = PlaceOnDevice(pass, r.corners);
    if (placement.LargeEnough() && r.imageLength > 0) {
        const std::vector<BYTE> bytes = ReadEmbedded(pass, walker, r.imageLength);
        // A picture that cannot be decoded (or is beyond the decoder's size limit) keeps its frame.
        Gdiplus::Bitmap image(bytes.data(), bytes.size());
        if (image.GetLastStatus() == Gdiplus::Ok) {
            DrawImageOnto(pass.dc, &image, placement);
        }
    }

    const bool band = pass.InMultiSelection(r.start.header);
    CPen pen;
    if (CreateElementPen(&pen, band ? LineThickSolid : LineThinSolid, band ? HighlightColourCode : 15,
                         pass.tenthsMmPerPixelX, 0, pass.selectedCount, pass.whitePage)) {
        CPen* previous = pass.dc->SelectObject(&pen);
        DrawOutline(placement, pass.dc);
        pass.dc->SelectObject(previous);
    }
}

void DrawPartFigureRecord(const ElementPass& pass, const RecordWalker& walker) {
    const auto r = walker.FixedAs<PartFigureRecord>();
    const Placement placement = PlaceOnDevice(pass, r.corners);
    // Each level draws a copy smaller than the record that holds it, so honest nesting ends by
    // itself; the depth bound keeps a crafted file from taking the stack.
    if (r.partLength > 0 && placement.LargeEnough() && pass.nestingDepth < MaxPartFigureNesting) {
        // One copy per level, moved in pieces: a nested figure costs what its own payload holds.
        CMemFile part(1024);
        walker.SeekToVariableData();
        CopyFileBytes(*pass.stream, part, r.partLength);
        FitPartRecords(RECT{0, 0, placement.width, placement.height}, &part);
        if (pass.metafileMode == PartFiguresByMetafile) {
            DrawPartByMetafile(pass, &part, placement);
        } else {
            DrawPartByTransform(pass, &part, placement);
        }
    }
    if (pass.Emphasised(r.start.header)) {
        SelectPenIfMade(pass.dc, pass.FramePen(r.start.header));
        DrawOutline(placement, pass.dc);
    }
}
