// The undo applier, the text, label and picture edits and the filtered copy as they meet outside
// bytes: a journal handed to zp7150 by any caller, and a stored drawing whose records are read and
// rewritten. The first u16 of the input is the journal's length; the journal follows, then the
// store. Each step is followed by what must hold.

#include "Delvane.h"
#include "engine/store/FilteredCopy.h"
#include "engine/store/RecordWalker.h"
#include "engine/store/TextPictureEdits.h"
#include "engine/store/UndoApplier.h"
#include "engine/store/UndoRecords.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Every entry of the journal, from its start, both ways; a refused entry of a type that writes
// one record or rebuilds the stream leaves the store as it was.
void CheckJournal(CMemFile& store, CMemFile& journal) {
    for (int direction : {1, 2}) {
        ULONGLONG at = 0;
        while (at < journal.GetLength()) {
            uint32_t type = 0;
            journal.Seek(static_cast<LONGLONG>(at), CFile::begin);
            journal.Read(&type, sizeof(type));
            UndoEntryExtent extent;
            const bool whole = ReadUndoEntryExtent(journal, at, &extent);
            const FuzzBytes before = ContentOf(store);
            journal.Seek(static_cast<LONGLONG>(at), CFile::begin);
            const BYTE result = zp7150(&store, &journal, type, direction);
            if (type < UndoElementAdded || type > UndoLabelChanged) {
                FuzzCheck(result == 1 && journal.GetPosition() == at,
                          "a type outside the journal reads nothing");
                FuzzCheck(ContentOf(store) == before, "a type outside the journal changes nothing");
            } else if (result == 1) {
                FuzzCheck(whole, "only a whole entry is applied");
                FuzzCheck(journal.GetPosition() == at + extent.length - 4,
                          "an applied entry ends at its length");
            } else {
                const bool setsStates = type <= UndoElementsPasted || type == UndoSelectionChanged;
                FuzzCheck(setsStates || ContentOf(store) == before, "a refused entry leaves the store alone");
                FuzzCheck(ContentOf(store).size() == before.size(), "a refused entry keeps the length");
            }
            if (!whole) {
                break;
            }
            at += extent.length;
        }
    }
}

// How much of a stream its walk covers: up to the end of its EndRecord, or of its last whole record.
struct Walked {
    size_t length;
    bool hasEnd;
};
Walked WalkedLength(const FuzzBytes& bytes) {
    CMemFile file;
    Fill(file, bytes);
    RecordWalker walker(file);
    WalkStep step = walker.Next();
    while (step == WalkStep::Record) {
        step = walker.Next();
    }
    const bool hasEnd = step == WalkStep::End;
    return {static_cast<size_t>(walker.Position()) + (hasEnd ? sizeof(EndRecord) : 0), hasEnd};
}

struct EditInput {
    uint8_t which = 0;
    uint32_t labelNumber = 0;
    uint8_t fontSize = 0;
    std::string text;
};

// The edits of the selected text, label and picture; whatever they journal undoes to the input.
void CheckEdits(CMemFile& store, const EditInput& edit) {
    const FuzzBytes original = ContentOf(store);
    ToolState state;
    FontBlock font{};
    const bool hasText = GetElementText(&store, &state, &font);
    FuzzCheck(ContentOf(store) == original, "reading a text changes nothing");
    FuzzCheck(!hasText || state.text.GetLength() <= std::max<int>(int(original.size()), 0),
              "a text read is no longer than the stream");
    GetPictureData(&store, &state);
    FuzzCheck(ContentOf(store) == original, "reading a picture changes nothing");

    CMemFile journal;
    state.text = CString(std::string_view(edit.text));
    state.pictureBytes = state.text;
    state.labelNumber = edit.labelNumber;
    font.size = edit.fontSize;
    bool done = false;
    switch (edit.which % 3) {
    case 0:
        done = SetTextRecord(&store, &journal, &state, &font);
        break;
    case 1:
        done = SetLabelText(&store, &journal, &state, &font);
        break;
    default:
        done = SetPictureData(&store, &journal, &state);
        break;
    }
    if (!done) {
        FuzzCheck(ContentOf(store) == original, "a refused edit leaves the store alone");
        FuzzCheck(journal.GetLength() == 0, "a refused edit journals nothing");
        return;
    }
    journal.SeekToEnd();
    UndoEntryExtent extent;
    while (journal.GetPosition() > 0) {
        FuzzCheck(StepUndoEntryBack(journal, &extent), "an edit journals whole entries");
        const ULONGLONG entry = journal.GetPosition();
        FuzzCheck(zp7150(&store, &journal, extent.type, 1) == 1, "an edit's entry undoes");
        journal.Seek(static_cast<LONGLONG>(entry), CFile::begin);
    }
    if (journal.GetLength() > 0) {
        // A rebuild keeps the records up to where the walk ended and drops what follows: bytes
        // behind the EndRecord, or the piece of a header that the stream ends in.
        const FuzzBytes undone = ContentOf(store);
        const Walked walked = WalkedLength(original);
        FuzzCheck(undone.size() == original.size() || undone.size() == walked.length,
                  "an undone edit keeps every record");
        // The EndRecord is written anew, whatever the unused fields of the stored one held.
        const size_t records = walked.hasEnd ? walked.length - sizeof(EndRecord) : walked.length;
        FuzzCheck(std::equal(undone.begin(),
                             undone.begin() + static_cast<ptrdiff_t>(std::min(records, undone.size())),
                             original.begin()) ||
                      undone == original,
                  "undoing an edit restores the stream");
    }
}

void CheckFilteredCopy(CMemFile& store, const CString& path) {
    const FuzzBytes original = ContentOf(store);
    for (uint8_t mode : {CopyForPictureExport, CopyForPart}) {
        CMemFile target;
        RECT box{};
        const uint8_t result =
            CopyFilteredRecords(mode, &store, &target, 2.6458333, 2.6458333, nullptr, &path, &box, 2);
        FuzzCheck(ContentOf(store) == original, "the filtered copy leaves its source alone");
        FuzzCheck(mode == CopyForPart || result == 0 || target.GetLength() >= HeadSize + sizeof(EndRecord),
                  "an export copy is a whole stream");
    }
}

} // namespace

void FuzzUndoJournal(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // Each length is taken before what is left is measured: as arguments of one call the two could
    // come in either order, and GCC measures first.
    const size_t wantedJournal = input.Take<uint16_t>();
    const auto journalLength = std::min<size_t>(wantedJournal, input.RestSize());
    CMemFile journal;
    if (journalLength > 0) {
        journal.Write(input.Rest(), static_cast<UINT>(journalLength));
    }
    FuzzInput rest(input.Rest() + journalLength, input.RestSize() - journalLength);
    EditInput edit;
    edit.which = rest.Take<uint8_t>();
    edit.labelNumber = rest.Take<uint32_t>();
    edit.fontSize = rest.Take<uint8_t>();
    const size_t wantedText = rest.Take<uint8_t>();
    edit.text.resize(std::min<size_t>(wantedText, rest.RestSize()));
    rest.TakeInto(edit.text.data(), edit.text.size());
    CMemFile store;
    WriteStoreFromInput(rest, false, store);

    CheckJournal(store, journal);
    CheckEdits(store, edit);
    // A part path that cannot be created: the copy is measured, nothing is written to disk.
    CheckFilteredCopy(store, CString("/nonexistent-folder-for-fuzzing/part.par"));
    FuzzCheck(zp7150(nullptr, &journal, UndoElementAdded, 1) == 0, "no store, nothing applied");
    FuzzCheck(zp7150(&store, nullptr, UndoElementAdded, 1) == 0, "no journal, nothing applied");
}
