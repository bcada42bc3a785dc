// Whether element records still belong to an attached drawing or a series, and their deletion,
// for the management dialogs. Only state bytes change, and nothing is journalled: the view empties
// its journal after such a change.

#include "Delvane.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/RecordWalker.h"

namespace {

enum DeletionMode : BYTE {
    ModeTest = 0,
    ModeDelete = 1,
    ModeTestUndeleted = 2, // series only: deleted records do not count
};

// Answers of the tests; the deletes answer 0 done or 1 stopped at a damaged record.
constexpr BYTE NotFound = 0;
constexpr BYTE Found = 1;
constexpr BYTE Damaged = 2;

} // namespace

extern "C" DELVANE_API BYTE zp7102(CFile* store, UINT drawingBit, BYTE mode) {
    EngineModuleScope scope;
    const bool test = mode == ModeTest;
    if (!store) {
        return test ? Damaged : 1;
    }
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            // The whole bit word must match: a record shared with other drawings is not this
            // drawing's alone.
            if (walker.Header().drawingBit != drawingBit) {
                continue;
            }
            if (test) {
                return Found;
            }
            walker.WriteState(StateDeleted);
        }
        if (walker.Last() == WalkStep::Damaged) {
            return test ? Damaged : 1;
        }
        return 0;
    } catch (const CFileException&) {
        return test ? Damaged : 1;
    }
}

extern "C" DELVANE_API BYTE zp7106(CFile* store, BYTE series, BYTE mode) {
    EngineModuleScope scope;
    const bool remove = mode == ModeDelete;
    if (!store) {
        return remove ? 1 : Damaged;
    }
    try {
        RecordWalker walker(*store);
        while (walker.Next() == WalkStep::Record) {
            uint16_t seriesIndex = 0;
            if (walker.Kind() == ElementNumberedPoint) {
                seriesIndex = walker.FixedAs<NumberedPointRecord>().seriesIndex;
            } else if (walker.Kind() == ElementAnnotation) {
                seriesIndex = walker.FixedAs<AnnotationRecord>().seriesIndex;
            } else {
                continue;
            }
            if (seriesIndex != series) {
                continue;
            }
            if (remove) {
                walker.WriteState(StateDeleted);
            } else if (mode == ModeTest ||
                       (mode == ModeTestUndeleted && walker.Header().state != StateDeleted)) {
                return Found;
            }
        }
        if (walker.Last() == WalkStep::Damaged) {
            return remove ? 1 : Damaged;
        }
        return remove ? 0 : NotFound;
    } catch (const CFileException&) {
        return remove ? 1 : Damaged;
    }
}
