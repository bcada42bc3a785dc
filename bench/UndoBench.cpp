// Undoing and redoing a long journal on a large document: 1000 entries of random editing
// commands on 10000 records, walked back to the start and forward to the end as the view walks
// them. Each walk should take well under a second; the walks also check that they land on the
// streams the session started and ended with.

#include "BenchStreams.h"
#include "Delvane.h"
#include "engine/store/UndoRecords.h"
#include "tests/support/RandomEdits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int DocumentRecords = 10000;
constexpr size_t JournalEntries = 1000;

using bench::ContentOf;
using bench::Load;

size_t EntriesIn(CFile& journal, ULONGLONG from, ULONGLONG to) {
    size_t count = 0;
    UndoEntryExtent extent;
    while (from < to && ReadUndoEntryExtent(journal, from, &extent)) {
        from += extent.length;
        ++count;
    }
    return count;
}

struct Session {
    std::string start;
    std::string end;
    std::string journal;
    size_t rebuilds = 0; // entries of types 37, 38 and 39, which copy the whole stream
};

// Commands run until the journal holds exactly JournalEntries entries: a command that would go
// beyond is taken back, and the last few entries are single element writes.
const Session& BenchSession() {
    static const Session session = [] {
        Session s;
        CMemFile store(1024);
        random_edits::BuildDocument(store, DocumentRecords, 7, false);
        s.start = ContentOf(store);
        CMemFile journal(1024);
        random_edits::EditSession edits(store, journal, 7, true);
        size_t entries = 0;
        while (entries < JournalEntries) {
            const std::string before = ContentOf(store);
            const ULONGLONG mark = journal.GetPosition();
            if (JournalEntries - entries < 20) {
                edits.WriteOneElement();
            } else {
                edits.Run(edits.RandomEdit());
            }
            const size_t added = EntriesIn(journal, mark, journal.GetPosition());
            if (entries + added > JournalEntries) {
                Load(store, before);
                journal.SetLength(mark);
                journal.Seek(static_cast<LONGLONG>(mark), CFile::begin);
                continue;
            }
            entries += added;
        }
        s.end = ContentOf(store);
        s.journal = ContentOf(journal);
        UndoEntryExtent extent;
        for (ULONGLONG at = 0; ReadUndoEntryExtent(journal, at, &extent); at += extent.length) {
            s.rebuilds += extent.type >= UndoTextChanged && extent.type <= UndoOrderChanged;
        }
        return s;
    }();
    return session;
}

bool UndoAll(CFile& store, CFile& journal) {
    journal.SeekToEnd();
    UndoEntryExtent extent;
    while (journal.GetPosition() > 0) {
        if (!StepUndoEntryBack(journal, &extent)) {
            return false;
        }
        const ULONGLONG entry = journal.GetPosition();
        if (zp7150(&store, &journal, extent.type, 1) != 1) {
            return false;
        }
        journal.Seek(static_cast<LONGLONG>(entry), CFile::begin);
    }
    return true;
}

bool RedoAll(CFile& store, CFile& journal) {
    journal.SeekToBegin();
    UndoEntryExtent extent;
    while (journal.GetPosition() < journal.GetLength()) {
        const ULONGLONG entry = journal.GetPosition();
        if (!ReadUndoEntryExtent(journal, entry, &extent)) {
            return false;
        }
        journal.Seek(static_cast<LONGLONG>(entry), CFile::begin);
        if (zp7150(&store, &journal, extent.type, 2) != 1) {
            return false;
        }
        journal.Seek(4, CFile::current);
    }
    return true;
}

// The records the session appended stay behind the starting ones, deleted.
bool StartsLike(const std::string& stream, const std::string& start) {
    return stream.compare(0, start.size() - sizeof(EndRecord), start, 0, start.size() - sizeof(EndRecord)) ==
           0;
}

void UndoWholeJournal(benchmark::State& state) {
    const Session& session = BenchSession();
    CMemFile store(1024);
    CMemFile journal(1024);
    Load(journal, session.journal);
    for (auto _ : state) {
        state.PauseTiming();
        Load(store, session.end);
        state.ResumeTiming();
        if (!UndoAll(store, journal)) {
            state.SkipWithError("an entry was refused");
            return;
        }
    }
    if (!StartsLike(ContentOf(store), session.start)) {
        state.SkipWithError("undo did not restore the starting stream");
    }
    state.counters["entries"] = double(JournalEntries);
    state.counters["records"] = double(DocumentRecords);
    state.counters["rebuilds"] = double(session.rebuilds);
}

void RedoWholeJournal(benchmark::State& state) {
    const Session& session = BenchSession();
    CMemFile store(1024);
    CMemFile journal(1024);
    Load(journal, session.journal);
    Load(store, session.end);
    if (!UndoAll(store, journal)) {
        state.SkipWithError("an entry was refused");
        return;
    }
    const std::string undone = ContentOf(store);
    for (auto _ : state) {
        state.PauseTiming();
        Load(store, undone);
        state.ResumeTiming();
        if (!RedoAll(store, journal)) {
            state.SkipWithError("an entry was refused");
            return;
        }
    }
    if (ContentOf(store) != session.end) {
        state.SkipWithError("redo did not give the end stream");
    }
    state.counters["entries"] = double(JournalEntries);
}

BENCHMARK(UndoWholeJournal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RedoWholeJournal)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
