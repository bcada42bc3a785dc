// The stream edits as they meet outside bytes: a part file from the library folder (head test,
// fitting, insertion exploded or as one figure, paste) and the records of a drawing stream with a
// live selection and a head that may be damaged (compaction, the reversed working copy, drawing and
// series deletion, deletion, cut and the z-order commands), each followed by what must hold.

#include "Delvane.h"
#include "engine/interact/ContextMenu.h"
#include "engine/store/Compaction.h"
#include "engine/store/ElementClipboard.h"
#include "engine/store/PartFiles.h"
#include "engine/store/RecordInsertion.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/StreamRepair.h"
#include "engine/store/ZOrder.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"
#include "platform/wnd/Menu.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

bool Ended(const WalkedRecords& walked) {
    return walked.end == static_cast<int>(WalkStep::End) ||
           walked.end == static_cast<int>(WalkStep::EndOfData);
}

void CheckCompaction(CMemFile& store) {
    const FuzzBytes original = ContentOf(store);
    CMemFile once, twice;
    const BYTE done = zp7108(&store, &once);
    FuzzCheck(ContentOf(store) == original, "compaction leaves its source alone");
    if (done != 1) {
        return;
    }
    FuzzCheck(zp7108(&once, &twice) == 1, "a compacted stream compacts");
    FuzzCheck(ContentOf(once) == ContentOf(twice), "compacting twice gives the same bytes");
    const WalkedRecords walked = WalkRecords(once);
    FuzzCheck(Ended(walked), "a compacted stream walks to its end");
    for (const FuzzBytes& record : walked.records) {
        FuzzCheck(reinterpret_cast<const ElementHeader*>(record.data())->state != StateDeleted,
                  "a compacted stream holds no deleted record");
    }
}

void CheckReversedCopy(CMemFile& store) {
    const FuzzBytes original = ContentOf(store);
    CMemFile reversed, again;
    if (!CopyCompactedDocument(&store, &reversed)) {
        return;
    }
    FuzzCheck(ContentOf(store) == original, "the working copy leaves its source alone");
    FuzzCheck(CopyCompactedDocument(&reversed, &again), "a reversed copy reverses");
    // The copy writes an EndRecord of its own, whatever the unused fields of the stored one hold.
    const FuzzBytes twice = ContentOf(again);
    FuzzCheck(twice.size() == original.size() &&
                  std::equal(original.begin(), original.end() - sizeof(EndRecord), twice.begin()),
              "the reversed copy reversed again is the original");
}

// Each z-order command, on its own copy, moves whole records and nothing else; a command that
// moves nothing leaves the store byte-identical.
void CheckZOrder(const CMemFile& store) {
    using Command = uint8_t (*)(CFile*, CFile*);
    const Command commands[] = {BringSelectionToFront, SendSelectionToBack, MoveSelectionForward,
                                MoveSelectionBackward};
    const FuzzBytes original = ContentOf(store);
    CMemFile source;
    Fill(source, original);
    WalkedRecords before = WalkRecords(source);
    std::sort(before.records.begin(), before.records.end());
    for (Command command : commands) {
        CMemFile copy, journal;
        Fill(copy, original);
        if (command(&copy, &journal) != 2) {
            FuzzCheck(ContentOf(copy) == original,
                      "a z-order command that moves nothing leaves the store alone");
            continue;
        }
        const FuzzBytes moved = ContentOf(copy);
        // The rebuilt list ends at the EndRecord: bytes behind it are no part of the drawing.
        FuzzCheck(moved.size() <= original.size(), "z-order adds nothing");
        FuzzCheck(std::equal(original.begin(), original.begin() + HeadSize, moved.begin()),
                  "z-order keeps the head");
        WalkedRecords after = WalkRecords(copy);
        std::sort(after.records.begin(), after.records.end());
        FuzzCheck(after.records == before.records && after.end == before.end,
                  "z-order keeps the set of records");
    }
}

// The management dialogs' tests never write; their deletes change state bytes only.
void CheckDrawingAndSeriesDeletion(const CMemFile& store, uint32_t drawingBit, uint8_t series) {
    const FuzzBytes original = ContentOf(store);
    CMemFile copy;
    Fill(copy, original);
    zp7102(&copy, drawingBit, 0);
    zp7106(&copy, series, 0);
    zp7106(&copy, series, 2);
    FuzzCheck(ContentOf(copy) == original, "the deletion tests leave the store alone");
    zp7102(&copy, drawingBit, 1);
    zp7106(&copy, series, 1);
    const FuzzBytes deleted = ContentOf(copy);
    FuzzCheck(deleted.size() == original.size(), "deletion keeps the stream's length");
    const WalkedRecords walked = WalkRecords(copy);
    for (const FuzzBytes& record : walked.records) {
        const auto* header = reinterpret_cast<const ElementHeader*>(record.data());
        FuzzCheck(header->drawingBit != drawingBit || header->state == StateDeleted,
                  "every record of the deleted drawing is deleted");
    }
    FuzzBytes restored = deleted;
    for (ULONGLONG at : walked.positions) {
        BYTE& state = restored[at + offsetof(ElementHeader, state)];
        FuzzCheck(state == original[at + offsetof(ElementHeader, state)] || state == StateDeleted,
                  "deletion sets the deleted state");
        state = original[at + offsetof(ElementHeader, state)];
    }
    FuzzCheck(restored == original, "deletion writes state bytes only");
}

// A part file of this process, rewritten for every input and removed at exit; memory-backed where
// there is such a folder.
class ScratchPartFile {
public:
    ScratchPartFile() {
        path_ = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/velmora-fuzz-part-XXXXXX"
                                                : "/tmp/velmora-fuzz-part-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~ScratchPartFile() { ::unlink(path_.c_str()); }
    const char* Path() const { return path_.c_str(); }

private:
    std::string path_;
};

const char* PartPath() {
    static const ScratchPartFile file;
    return file.Path();
}

void CheckPartInsertion(const CMemFile& store, const uint8_t* data, size_t size, FuzzInput& input,
                        ToolState& state) {
    {
        CFile file(PartPath(), CFile::modeCreate | CFile::modeWrite);
        file.Write(data, static_cast<UINT>(size));
    }
    const FuzzBytes original = ContentOf(store);
    if (original.size() < HeadSize + sizeof(EndRecord)) {
        return;
    }
    CMemFile copy, journal;
    Fill(copy, original);
    state.partPath = PartPath();
    state.toolOption = input.Take<uint8_t>() & 1;
    state.points[0] = {input.Take<float>(-7.0f), input.Take<float>(3.0f)};
    state.points[1] = {input.Take<float>(513.0f), input.Take<float>(-200.0f)};
    const ULONGLONG at = original.size() - sizeof(EndRecord);
    copy.Seek(static_cast<LONGLONG>(at), CFile::begin);
    uint32_t nextOrdinal = 0;
    std::vector<uint32_t> ordinals;
    InsertPartFile(&copy, &journal, &nextOrdinal, &ordinals, &state);
    const FuzzBytes inserted = ContentOf(copy);
    FuzzCheck(std::equal(original.begin(), original.begin() + at, inserted.begin()),
              "a part is inserted behind the records");
    FuzzCheck(inserted.size() <= original.size() + sizeof(PartFigureRecord) + size,
              "an inserted part adds no more than it holds");
}

// A line of two segments committed over the store's EndRecord, then the context menu and every
// edit command on what results: the commit writes only over an EndRecord, and the rest only reads
// or edits in place what the walk accepts.
void CheckCommitAndCommands(const CMemFile& store, ToolState& state) {
    CMemFile copy;
    Fill(copy, ContentOf(store));
    const ULONGLONG length = copy.GetLength();
    // Only a whole stream takes new records: its walk ends at an EndRecord that is its last 16 bytes.
    const bool overEnd = FindClosingEndRecord(copy);
    CMemFile journal;
    state.armedTool = ElementLine;
    state.actionPhase = PhaseComplete;
    state.pointList.AddTail({0, 0});
    state.pointList.AddTail({10, 0});
    state.pointList.AddTail({10, 10});
    zp7105(&copy, &journal, 2.6458333, nullptr, &state);
    FuzzCheck(copy.GetLength() == (overEnd ? length + 2 * sizeof(LineRecord) : length),
              "a commit writes its records over the EndRecord and nowhere else");
    FuzzCheck(state.actionPhase == PhaseNone && state.armedTool == 0, "a commit ends the action");

    zp7211(&copy);
    CMenu menu;
    menu.CreatePopupMenu();
    CMemFile clipboard;
    FuzzCheck(BuildViewContextMenu(&menu, &copy, &clipboard, &state) != 0, "the context menu fills");
    for (UINT command = CommandSelectAll; command <= CommandDelete; ++command) {
        zp7126(command, &copy, &clipboard, &journal, 2.6458333, 2.6458333, nullptr, &state);
    }
    for (UINT command : {UINT(CommandSelectKindFirst) + 2, UINT(CommandDeselectKindFirst)}) {
        zp7126(command, &copy, &clipboard, &journal, 2.6458333, 2.6458333, nullptr, &state);
    }
}

} // namespace

void FuzzStreamEdits(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) {
        return;
    }
    CMemFile part;
    if (size > 0) {
        part.Write(data, static_cast<UINT>(size));
    }
    RECT bounds{};
    zp7189(&part, &bounds);
    FitPartRecords(RECT{-7, 3, 513, -200}, &part);

    FuzzInput input(data, size);
    const uint8_t mode = input.Take<uint8_t>();
    const auto drawingBit = input.Take<uint32_t>(1);
    const auto series = input.Take<uint8_t>();
    CMemFile store;
    WriteStoreFromInput(input, (mode & 1) != 0, store);
    const ULONGLONG grown = store.GetLength();

    auto view = std::make_unique<DrawingSetBlock>(
        NewDrawingSetBlock(PaperA4, OrientationPortrait, 0, 2.6458333, 2.6458333, RECT{191, 254, 191, 254}));
    ToolState state;
    state.pointSeries = &view->series[0];
    state.annotationSeries = &view->series[1];
    state.seriesIndices = 0x0100;

    CheckCompaction(store);
    CheckReversedCopy(store);
    CheckZOrder(store);
    CheckDrawingAndSeriesDeletion(store, drawingBit, series);
    CheckPartInsertion(store, data, size, input, state);
    CheckCommitAndCommands(store, state);

    CMemFile journal;
    CMemFile clipboard;
    CopySelectionToStream(&store, &clipboard, &journal, (mode >> 2) & 1);
    DeleteSelectedRecords(&store, &journal);
    FuzzCheck(store.GetLength() == grown, "deletion and cut keep the stream's length");
    // Pasting the input itself, as a clipboard, appends at most what it holds and one EndRecord.
    const bool whole = FindClosingEndRecord(store);
    const FuzzBytes beforePaste = whole ? FuzzBytes{} : ContentOf(store);
    FuzzCheck(InsertRecordsFromStream(1, &store, &part, &journal, &state) == whole,
              "a paste answers whether the store could take it");
    FuzzCheck(store.GetLength() <= grown + size, "a paste adds no more than the clipboard holds");
    FuzzCheck(whole || ContentOf(store) == beforePaste, "a store that is not whole takes no paste");
}
