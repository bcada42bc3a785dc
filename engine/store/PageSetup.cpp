// Creation, validation and page setup of a stream's head, with the rescale of every record to the
// pixel size of the device that is about to show the stream.

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"

#include <cmath>

namespace {

// Values are alternatives, not bits that combine: 3 means orientation alone, not margins plus
// paper.
enum PageSetupGroup : BYTE {
    GroupAll = 0,
    GroupMargins = 1,
    GroupPaper = 2,
    GroupOrientation = 3,
    GroupFrame = 4,
};

// With `which` 2 only the paper group is chosen. A value above 4 matches no group, so the callers
// then copy or store nothing.
bool Chosen(BYTE which, PageSetupGroup group) {
    return which == GroupAll || which == group;
}

// Replaces the head in place and leaves the position just behind it, at the first record. A failed
// write surfaces as a CFileException, which the exported callers catch.
void WriteHead(CFile& store, const DrawingSetBlock& head) {
    store.Seek(0, CFile::begin);
    store.Write(&head, sizeof(head));
}

// Returns 1 once the head and an end record stand back to back, which makes a complete stream
// without elements. Every argument is needed; a null one or an unusable scale gives 0 before
// anything is written.
BYTE CreateStream(CFile& store, const SHORT* paper, const SHORT* orientation, const SHORT* frame,
                  const double* scaleX, const double* scaleY, const RECT* margins) {
    if (!paper || !orientation || !frame || !scaleX || !scaleY || !margins || !IsUsableScale(*scaleX) ||
        !IsUsableScale(*scaleY)) {
        return 0;
    }
    const DrawingSetBlock head = NewDrawingSetBlock(*paper, *orientation, *frame, *scaleX, *scaleY, *margins);
    const EndRecord end;
    store.Seek(0, CFile::begin);
    store.Write(&head, sizeof(head));
    store.Write(&end, sizeof(end));
    return 1;
}

// Brings every record, whatever its state or drawing, to the caller's pixel size. The head
// carries the new pair before the walk, and a damaged record ends the walk there. A factor that
// single precision cannot hold as a normal number would turn every coordinate into infinity or 0
// for good: then nothing is changed and the answer is false.
bool Rescale(CFile& store, RecordWalker& walker, double newScaleX, double newScaleY) {
    // This refers to the walker's own head, so the new scale is also what the caller sees there
    // after the walk.
    DrawingSetBlock& head = walker.Head();
    // The factor is old size over new: going from 0.5 to 0.25 per pixel gives 2, and coordinates
    // double. It has to be taken before the head's pair is overwritten below.
    const auto fx = static_cast<float>(head.scaleX / newScaleX);
    const auto fy = static_cast<float>(head.scaleY / newScaleY);
    if (!std::isnormal(fx) || !std::isnormal(fy)) {
        return false;
    }
    head.scaleX = newScaleX;
    head.scaleY = newScaleY;
    WriteHead(store, head);
    while (walker.Next() == WalkStep::Record) {
        if (!ScaleWalkedRecord(walker, store, fx, fy, true)) {
            break;
        }
    }
    return true;
}

// A null output is skipped, not treated as an error, so a caller can ask for part of a group
// selection.
void CopyPageSetupOut(const DrawingRecord& drawing, SHORT* paper, SHORT* orientation, SHORT* frame,
                      RECT* margins, BYTE which) {
    if (Chosen(which, GroupMargins) && margins) {
        *margins = RECT{drawing.marginLeft, drawing.marginTop, drawing.marginRight, drawing.marginBottom};
    }
    if (Chosen(which, GroupPaper) && paper) {
        *paper = drawing.paper;
    }
    if (Chosen(which, GroupOrientation) && orientation) {
        *orientation = drawing.orientation;
    }
    if (Chosen(which, GroupFrame) && frame) {
        *frame = drawing.frame;
    }
}

} // namespace

// Returns 1 for a newly created stream, 2 for an existing one whose setup was copied out, 0 on
// failure. The paper, orientation, frame and margins are inputs when the store is empty and
// outputs otherwise; the scales are inputs in both cases.
extern "C" DELVANE_API BYTE zp7101(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame,
                                   double* scaleX, double* scaleY, RECT* margins) {
    EngineModuleScope scope;
    if (!store) {
        return 0;
    }
    try {
        if (store->GetLength() == 0) {
            return CreateStream(*store, paper, orientation, frame, scaleX, scaleY, margins);
        }
        RecordWalker walker(*store);
        if (!walker.HasHead() || !IsUsableHead(walker.Head())) {
            return 0;
        }
        // A null `paper` only asks whether the stream is usable: the scales are not looked at and
        // no record is touched.
        if (!paper) {
            return 1;
        }
        if (!scaleX || !scaleY || !IsUsableScale(*scaleX) || !IsUsableScale(*scaleY)) {
            return 0;
        }
        // The comparison is exact, so opening again with the same pair writes nothing, while the
        // smallest difference rescales every record.
        if ((walker.Head().scaleX != *scaleX || walker.Head().scaleY != *scaleY) &&
            !Rescale(*store, walker, *scaleX, *scaleY)) {
            return 0;
        }
        const DrawingSetBlock& head = walker.Head();
        CopyPageSetupOut(head.drawings[PageSetupDrawingIndex(head)], paper, orientation, frame, margins,
                         GroupAll);
        return 2;
    } catch (const CFileException&) {
        return 0;
    }
}

// The result is 1 even when nothing was copied, so the outputs keep whatever the caller put in
// them beforehand.
extern "C" DELVANE_API BYTE zp7190(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame,
                                   RECT* margins, BYTE which) {
    EngineModuleScope scope;
    DrawingSetBlock head;
    if (store && ReadDrawingSetBlock(*store, &head) && IsUsableHead(head)) {
        CopyPageSetupOut(head.drawings[PageSetupDrawingIndex(head)], paper, orientation, frame, margins,
                         which);
    }
    return 1;
}

// Stores the chosen groups whose pointers are not null. The result is 1 in every case, so it does
// not tell whether anything was stored.
extern "C" DELVANE_API BYTE zp7170(CFile* store, SHORT* paper, SHORT* orientation, SHORT* frame,
                                   RECT* margins, BYTE which) {
    EngineModuleScope scope;
    DrawingSetBlock head;
    if (!store || !ReadDrawingSetBlock(*store, &head) || !IsUsableHead(head)) {
        return 1;
    }
    // Edits go to the local head and reach the file only through WriteHead, once per group; a
    // group already written stays stored if a later write throws.
    DrawingRecord& drawing = head.drawings[PageSetupDrawingIndex(head)];
    try {
        if (Chosen(which, GroupMargins) && margins) {
            drawing.marginLeft = margins->left;
            drawing.marginTop = margins->top;
            drawing.marginRight = margins->right;
            drawing.marginBottom = margins->bottom;
            WriteHead(*store, head);
        }
        if (Chosen(which, GroupPaper) && paper) {
            drawing.paper = *paper;
            WriteHead(*store, head);
        }
        // Orientation alone is compared first, so an unchanged value costs no write.
        if (Chosen(which, GroupOrientation) && orientation && drawing.orientation != *orientation) {
            drawing.orientation = *orientation;
            WriteHead(*store, head);
        }
        if (Chosen(which, GroupFrame) && frame) {
            drawing.frame = *frame;
            WriteHead(*store, head);
        }
    } catch (const CFileException&) {
    }
    return 1;
}
