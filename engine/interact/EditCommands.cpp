#include "engine/interact/EditCommands.h"

#include "Delvane.h"
#include "engine/edit/FlipTurnCommit.h"
#include "engine/interact/SelectionState.h"
#include "engine/store/ElementClipboard.h"
#include "engine/store/FilteredCopy.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/PartFiles.h"
#include "engine/store/RecordInsertion.h"
#include "engine/store/StreamRepair.h"
#include "engine/store/ZOrder.h"

namespace {

uint8_t FlipTurnCode(UINT command) {
    switch (command) {
    case CommandFlipHorizontal:
        return TransformFlipHorizontal;
    case CommandFlipVertical:
        return TransformFlipVertical;
    case CommandTurn90:
        return TransformTurn90;
    case CommandTurn180:
        return TransformTurn180;
    default:
        return TransformTurn45;
    }
}

uint8_t Dispatch(UINT command, CFile* store, CFile* clipboard, CFile* journal, ToolState* state) {
    if (command >= CommandSelectKindFirst && command < CommandSelectKindFirst + ElementKindCount) {
        SelectElementsOfKind(store, journal, 1, FirstElementKind + (command - CommandSelectKindFirst));
        UpdateSelectionInfo(store, state);
        return EditRepaint;
    }
    if (command >= CommandDeselectKindFirst && command < CommandDeselectKindFirst + ElementKindCount) {
        SelectElementsOfKind(store, journal, 0, FirstElementKind + (command - CommandDeselectKindFirst));
        UpdateSelectionInfo(store, state);
        return EditRepaint;
    }
    switch (command) {
    case CommandSelectAll:
    case CommandClearSelection:
        SetAllSelection(store, journal, command == CommandSelectAll ? 1 : 0);
        UpdateSelectionInfo(store, state);
        return EditRepaint;
    case CommandCut:
        CopySelectionToStream(store, clipboard, journal, 1);
        UpdateSelectionInfo(store, state);
        return EditRepaintAndModified;
    case CommandCopy:
        CopySelectionToStream(store, clipboard, journal, 0);
        return EditNothingDone;
    case CommandPaste:
        // A store that cannot take the records keeps its selection too.
        if (!clipboard || !FindClosingEndRecord(*store)) {
            return EditNothingDone;
        }
        SetAllSelection(store, journal, 0);
        InsertRecordsFromStream(InsertionDrawingBit(*store, *state), store, clipboard, journal, state);
        UpdateSelectionInfo(store, state);
        return EditRepaintAndModified;
    case CommandDelete:
        DeleteSelectedRecords(store, journal);
        UpdateSelectionInfo(store, state);
        return EditRepaintAndModified;
    case CommandBringToFront:
        return BringSelectionToFront(store, journal);
    case CommandSendToBack:
        return SendSelectionToBack(store, journal);
    case CommandForwardOneLayer:
        return MoveSelectionForward(store, journal);
    case CommandBackwardOneLayer:
        return MoveSelectionBackward(store, journal);
    case CommandFlipHorizontal:
    case CommandFlipVertical:
    case CommandTurn90:
    case CommandTurn180:
    case CommandTurn45:
        FlipRotateSelection(FlipTurnCode(command), store, journal);
        return EditRepaintAndModified;
    default:
        return EditNothingDone;
    }
}

} // namespace

extern "C" DELVANE_API BYTE zp7126(UINT command, CFile* store, CFile* clipboard, CFile* journal,
                                   double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc,
                                   ToolState* state) {
    EngineModuleScope scope;
    if (!store || !state) {
        return EditNothingDone;
    }
    try {
        if (command == CommandMakePart) {
            // 1: the part was saved at partPath; the clipboard holds its image either way.
            RECT box{};
            return CopyFilteredRecords(CopyForPart, store, clipboard, tenthsMmPerPixelX, tenthsMmPerPixelY,
                                       dc, &state->partPath, &box, 1);
        }
        return Dispatch(command, store, clipboard, journal, state);
    } catch (const CFileException&) {
        return EditNothingDone;
    }
}

extern "C" DELVANE_API BYTE zp7211(CFile* store) {
    EngineModuleScope scope;
    if (!store) {
        return 0;
    }
    try {
        store->SeekToBegin();
        DrawingSetBlock head{};
        if (store->Read(&head, sizeof(head)) != sizeof(head)) {
            return 0;
        }
        store->Seek(static_cast<LONGLONG>(head.trailingLength), CFile::current);
        ElementHeader first{};
        if (store->Read(&first, sizeof(first)) != sizeof(first) || first.kind == ElementEnd) {
            return 0;
        }
        return 1;
    } catch (const CFileException&) {
        return 0;
    }
}
