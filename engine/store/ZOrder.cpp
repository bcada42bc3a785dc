/*
 * Moves the selected records of a stream to its end or start, or one step later or earlier, and
 * copies records between streams. The four order commands share ChangeOrder, which lists the
 * records of an in-memory copy, lets Reorder compute the new sequence, rewrites the store from
 * that copy and then journals the moves. They answer 2 when the order changed and 0 otherwise,
 * whereas CopyElementRecords answers 0 for success and 1 for failure.
 */
#include "engine/store/ZOrder.h"

#include "engine/store/RecordWalker.h"
#include "engine/store/StreamCopy.h"
#include "engine/store/UndoJournal.h"

#include <memory>
#include <vector>

namespace {

struct Extent {
    ULONGLONG position; // in the scratch copy
    ULONGLONG length;
    bool selected;
};

enum class OrderCommand { Front, Back, Forward, Backward };

// The new order as indexes into `records` (which are in old order, index = old ordinal), and the
// pairs each command names.
void Reorder(OrderCommand command, const std::vector<Extent>& records, std::vector<uint32_t>* order,
             std::vector<UndoOrderPair>* pairs) {
    const auto count = static_cast<uint32_t>(records.size());
    auto place = [&](uint32_t old) { order->push_back(old); };
    switch (command) {
    case OrderCommand::Front:
    case OrderCommand::Back: {
        const bool selectedFirst = command == OrderCommand::Back;
        // Two stable passes, one per group, so records keep their relative order. With 1 and 3 of
        // five records selected, Front gives 0,2,4,1,3 with pairs {1,3} and {3,4}; Back gives
        // 1,3,0,2,4 with pairs {1,0} and {3,1}.
        for (int pass = 0; pass < 2; ++pass) {
            const bool takeSelected = (pass == 0) == selectedFirst;
            for (uint32_t old = 0; old < count; ++old) {
                if (records[old].selected != takeSelected) {
                    continue;
                }
                const auto now = static_cast<uint32_t>(order->size());
                place(old);
                // Only selected records are named. If none of them moves, the others cannot have
                // moved either, so empty pairs mean an unchanged order.
                if (takeSelected && now != old) {
                    pairs->push_back({old, now});
                }
            }
        }
        break;
    }
    case OrderCommand::Forward: {
        // runStart marks the first selected record still waiting to be placed. The next unselected
        // record is placed ahead of the whole run, and the pair names that record, not the run:
        // with 1 and 2 of four selected, the order is 0,3,1,2 and the only pair is {3,1}.
        uint32_t runStart = 0;
        for (uint32_t old = 0; old < count; ++old) {
            if (records[old].selected) {
                continue;
            }
            if (runStart < old) {
                pairs->push_back({old, static_cast<uint32_t>(order->size())});
            }
            place(old);
            for (uint32_t s = runStart; s < old; ++s) {
                place(s);
            }
            runStart = old + 1;
        }
        // A run at the very end has no record after it to pass, so it keeps its place and yields
        // no pair.
        for (uint32_t s = runStart; s < count; ++s) {
            place(s);
        }
        break;
    }
    case OrderCommand::Backward: {
        uint32_t old = 0;
        while (old < count) {
            if (!records[old].selected) {
                // The run right behind an unselected record moves ahead of it, each member by one
                // place. With 1 and 2 of three selected, the order is 1,2,0 and the pairs are
                // {1,0} and {2,1}.
                uint32_t runEnd = old + 1;
                while (runEnd < count && records[runEnd].selected) {
                    ++runEnd;
                }
                for (uint32_t s = old + 1; s < runEnd; ++s) {
                    pairs->push_back({s, s - 1});
                    place(s);
                }
                place(old);
                old = runEnd;
            } else {
                // A run at the very start has nothing before it to pass.
                place(old++);
            }
        }
        break;
    }
    }
}

uint8_t ChangeOrder(OrderCommand command, CFile* store, CFile* journal) {
    if (!store) {
        return 0;
    }
    // The scratch copy is read in pieces and checked whole before the store is touched, so a
    // damaged stream is left exactly as it was.
    CMemFile scratch(1024);
    std::vector<Extent> records;
    std::vector<uint32_t> order;
    std::vector<UndoOrderPair> pairs;
    ULONGLONG firstRecord = 0;
    bool hasEnd = false;
    ULONGLONG endPosition = 0;
    try {
        CopyWholeFile(*store, scratch);
        RecordWalker walker(scratch);
        for (;;) {
            const WalkStep step = walker.Next();
            if (step == WalkStep::Record) {
                records.push_back(
                    {walker.Position(), walker.Header().length, walker.Header().state == StateSelected});
                continue;
            }
            if (step == WalkStep::Damaged) {
                return 0;
            }
            // Data may also end without an EndRecord; then none is written back and endPosition
            // goes unused.
            hasEnd = step == WalkStep::End;
            endPosition = walker.Position();
            break;
        }
        firstRecord = walker.FirstRecordPosition();
    } catch (const CFileException&) {
        return 0;
    }
    Reorder(command, records, &order, &pairs);
    if (pairs.empty()) {
        // Nothing changes place: the rebuilt list would be the same records in the same order.
        return 0;
    }
    try {
        // What lies before the first record is kept in place; only the records and the EndRecord
        // are written again.
        store->SetLength(firstRecord);
        store->Seek(static_cast<LONGLONG>(firstRecord), CFile::begin);
        for (uint32_t old : order) {
            // Positions refer to the scratch copy, which stays intact while the store is
            // overwritten. Records are copied byte for byte, so their selected state survives the
            // move.
            scratch.Seek(static_cast<LONGLONG>(records[old].position), CFile::begin);
            CopyFileBytes(scratch, *store, records[old].length);
        }
        if (hasEnd) {
            scratch.Seek(static_cast<LONGLONG>(endPosition), CFile::begin);
            CopyFileBytes(scratch, *store, sizeof(EndRecord));
        }
    } catch (const CFileException&) {
        // A store that cannot be rewritten gets its old bytes back.
        try {
            store->SetLength(0);
            store->SeekToBegin();
            CopyWholeFile(scratch, *store);
        } catch (const CFileException&) {
        }
        return 0;
    }
    // Journaled only once the store is complete, so a failed rewrite or a command that moves
    // nothing leaves the journal uncut. The answer is 2 even if the entry cannot be written,
    // because the order has changed by then.
    if (journal) {
        JournalWriter(journal).OrderChanged(pairs);
    }
    return 2;
}

} // namespace

uint8_t BringSelectionToFront(CFile* store, CFile* journal) {
    return ChangeOrder(OrderCommand::Front, store, journal);
}

uint8_t SendSelectionToBack(CFile* store, CFile* journal) {
    return ChangeOrder(OrderCommand::Back, store, journal);
}

uint8_t MoveSelectionForward(CFile* store, CFile* journal) {
    return ChangeOrder(OrderCommand::Forward, store, journal);
}

uint8_t MoveSelectionBackward(CFile* store, CFile* journal) {
    return ChangeOrder(OrderCommand::Backward, store, journal);
}

// With single equal to 1, copies the one record at the source's current position; with other
// values, copies from byte 0 to the end of the data. An empty source is a failure. After a failure
// midway, records already copied stay in the target.
uint8_t CopyElementRecords(uint8_t single, CFile* target, CFile* source, uint32_t* counter) {
    if (!target || !source) {
        return 1;
    }
    try {
        if (source->GetLength() == 0) {
            return 1;
        }
        const ULONGLONG start = single == 1 ? source->GetPosition() : 0;
        RecordWalker walker(*source, start);
        for (;;) {
            const WalkStep step = walker.Next();
            if (step != WalkStep::Record) {
                // Success here means running out of data in whole-stream mode. An EndRecord or
                // damage gives 1, and so does finding no record in single mode.
                return step == WalkStep::EndOfData && single != 1 ? 0 : 1;
            }
            if (!CopyWalkedRecord(walker, *source, *target, walker.Header())) {
                return 1;
            }
            // Added to rather than reset, so a caller can total several calls; it also counts the
            // records copied before a later failure.
            if (counter) {
                ++*counter;
            }
            if (single == 1) {
                return 0;
            }
        }
    } catch (const CFileException&) {
        return 1;
    }
}
