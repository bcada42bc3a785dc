// The drawing exports: the current drawing of a store with the handles of its selection, a part file
// as a library thumbnail, and the highlighted number of one numbered point or annotation line.

#include "Delvane.h"
#include "engine/render/ElementRenderer.h"
#include "engine/render/ElementStyles.h"
#include "engine/render/SelectionHandles.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr COLORREF kHandleBlue = RGB(0, 0, 255);
constexpr int kHandlePenWidth = 3;
constexpr COLORREF kThumbnailBackground = RGB(222, 222, 222);
constexpr COLORREF kNumberBackground = RGB(255, 0, 255);

// Walks the store from its start and draws handles for each record that is both selected and
// visible in `mask`. One pen serves them all; if it cannot be created, the handles are drawn with
// whatever pen the caller left in `dc`.
void DrawHandlesOfSelection(CDC* dc, CFile* store, double zoom, uint32_t mask) {
    CPen handlePen;
    CPen* previous = nullptr;
    const bool made = handlePen.CreatePen(PS_SOLID, kHandlePenWidth, kHandleBlue) != FALSE;
    if (made) {
        previous = dc->SelectObject(&handlePen);
    }
    RecordWalker walker(*store);
    // Any step other than a record ends the loop, so handles already drawn stay and nothing is
    // reported.
    while (walker.Next() == WalkStep::Record) {
        const ElementHeader& header = walker.Header();
        if (header.state != StateSelected || !IsVisibleIn(header.drawingBit, mask)) {
            continue;
        }
        // A false answer gives up the whole walk, not just this element.
        if (!DrawSelectionHandles(dc, walker, store, zoom)) {
            break;
        }
    }
    // The old pen goes back before `handlePen` is destroyed, since GDI cannot delete a pen still
    // selected into a DC.
    if (made) {
        dc->SelectObject(previous);
    }
}

} // namespace

extern "C" DELVANE_API void zp7107(UINT selectedCountLow, UINT selectedCountHigh, CDC* dc, CFile* store,
                                   double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                                   BYTE whitePage) {
    EngineModuleScope scope;
    if (dc == nullptr || store == nullptr) {
        return;
    }
    try {
        if (store->GetLength() == 0) {
            return;
        }
        DrawingSetBlock head{};
        // A head that is cut short or names no drawing shows nothing.
        if (!ReadDrawingSetBlock(*store, &head) || head.currentDrawing >= MaxDrawings) {
            return;
        }
        // Elements and handles share this one mask, so a selected element in a hidden drawing gets
        // no handles.
        const uint32_t mask = CurrentVisibilityMask(head);
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and low 2 give 4294967298.
        const uint64_t selectedCount = (uint64_t(selectedCountHigh) << 32) | selectedCountLow;
        DrawElements(0, PartFiguresByTransform, mask, dc, store, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY,
                     whitePage, selectedCount);
        // The handles lie on top of every element, in stream order.
        if (selectedCount != 0) {
            DrawHandlesOfSelection(dc, store, zoom, mask);
        }
    } catch (const CFileException&) {
    }
}

// Answers 1 once the part is drawn, and 0 for a null argument, an empty or unrecognised part or a
// file exception. `size` may be null; it is filled before drawing starts and left alone when the
// header is refused.
extern "C" DELVANE_API BYTE zp7191(CDC* dc, CFile* part, double tenthsMmPerPixelX, double tenthsMmPerPixelY,
                                   RECT* size) {
    EngineModuleScope scope;
    if (dc == nullptr || part == nullptr) {
        return 0;
    }
    try {
        if (part->GetLength() == 0) {
            return 0;
        }
        // The caller may have left the file position anywhere, and the header is read from the
        // start.
        part->SeekToBegin();
        PartHeader header{};
        if (part->Read(&header, sizeof(header)) != sizeof(header) || header.magic != StoreMagic ||
            !HasStoreFormat(header.formatWord)) {
            return 0;
        }
        // The box is moved to the origin: left 100 and right 300 give a width of 200. Subtracting
        // in 64 bits keeps edges far apart from overflowing before the result is narrowed.
        if (size != nullptr) {
            *size = RECT{0, 0, SaturateToInt32(int64_t(header.right) - header.left),
                         SaturateToInt32(int64_t(header.bottom) - header.top)};
        }
        const COLORREF previousColour = dc->SetBkColor(kThumbnailBackground);
        const int previousMode = dc->SetBkMode(TRANSPARENT);
        DrawElements(1, PartFiguresByMetafile, 1, dc, part, 1.0, tenthsMmPerPixelX, tenthsMmPerPixelY, 0, 0);
        // Removes the clip region altogether; one the caller had selected does not come back.
        dc->SelectClipRgn(nullptr);
        dc->SetBkColor(previousColour);
        dc->SetBkMode(previousMode);
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}

// `position` is the byte offset of one record's header. Only that record is looked at, and a kind
// other than the two handled below draws nothing.
extern "C" DELVANE_API void zp7129(CDC* dc, CFile* store, double zoom, double /*unused*/,
                                   double tenthsMmPerPixel, UINT positionLow, UINT positionHigh) {
    EngineModuleScope scope;
    if (dc == nullptr || store == nullptr) {
        return;
    }
    try {
        const uint64_t position = (uint64_t(positionHigh) << 32) | positionLow;
        const ULONGLONG length = store->GetLength();
        // Testing the length first keeps the unsigned subtraction from wrapping, and subtracting
        // avoids the overflow that adding to a huge `position` could cause. A store 10 bytes
        // longer than a header accepts positions 0 to 10.
        if (length < sizeof(ElementHeader) || length - sizeof(ElementHeader) < position) {
            return;
        }
        FontBlock block{};
        const CString face = GbkFromUtf8("宋体");
        // At most one byte less than the field is copied, so the zeroed block keeps a terminator.
        std::memcpy(block.face, face.GetString(), std::min<size_t>(face.GetLength(), sizeof(block.face) - 1));
        block.size = 120;
        // The number keeps its size whatever the zoom.
        CFont font;
        if (!CreateElementFont(&font, &block, 1.0, tenthsMmPerPixel)) {
            return;
        }
        CFont* previousFont = dc->SelectObject(&font);
        const COLORREF previousText = dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(kNumberBackground);

        RecordWalker walker(*store, position);
        if (walker.Next() == WalkStep::Record) {
            uint32_t systemNumber = 0;
            tagPOINTF at{};
            bool numbered = true;
            if (walker.Kind() == ElementNumberedPoint) {
                const auto r = walker.FixedAs<NumberedPointRecord>();
                systemNumber = r.systemNumber;
                at = r.point;
            } else if (walker.Kind() == ElementAnnotation) {
                const auto r = walker.FixedAs<AnnotationRecord>();
                systemNumber = r.systemNumber;
                at = r.labelAnchor;
            } else {
                numbered = false;
            }
            if (numbered) {
                CString text;
                // The number prints as signed: 4294967295 shows as (-1). The spaces are part of
                // the text, so they widen its background.
                text.Format(" (%d) ", static_cast<int32_t>(systemNumber));
                // The anchor follows the zoom though the font does not: x 10.5 at zoom 2.5 is
                // 26.25, drawn at 26.
                dc->TextOut(TruncateToInt(static_cast<float>(at.x * zoom)),
                            TruncateToInt(static_cast<float>(at.y * zoom)), text);
            }
        }
        dc->SetTextColor(previousText);
        // The font is deselected before its destructor runs, as with the handle pen.
        dc->SelectObject(previousFont);
    } catch (const CFileException&) {
    }
}
