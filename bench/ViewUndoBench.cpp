// The view's undo and redo walks over a long journal: UndoSteps(1000) and then RedoSteps(1000) on
// a drawing of 10000 elements, through the view's own walk (entry frames read back, the engine's
// applier per entry, one recount at the end). Each walk should take well under a second; the
// stream after both must equal the one before.

#include "BenchStreams.h"
#include "Delvane.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "engine/store/UndoRecords.h"
#include "tests/support/RandomEdits.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {
constexpr int DocumentRecords = 10000;
constexpr UINT JournalEntries = 1000;

// The windows of the view need a platform; the bench runs headless.
[[maybe_unused]] const bool headless = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

using bench::ContentOf;
using bench::Load;

size_t EntriesIn(CFile& journal) {
    size_t count = 0;
    UndoEntryExtent extent;
    for (ULONGLONG at = 0; ReadUndoEntryExtent(journal, at, &extent); at += extent.length) {
        ++count;
    }
    return count;
}

struct Session {
    std::string end;     // the stream after the edits
    std::string journal; // exactly JournalEntries entries, cursor at the end
};

// Random edits on the view's kind of store until the journal holds JournalEntries entries; the
// last ones are single element writes so that the count comes out exact.
const Session& BenchSession() {
    static const Session session = [] {
        Session s;
        CMemFile store(1024);
        random_edits::BuildDocument(store, DocumentRecords, 11, false);
        CMemFile journal(1024);
        random_edits::EditSession edits(store, journal, 11, true);
        while (EntriesIn(journal) < JournalEntries) {
            const std::string before = ContentOf(store);
            const ULONGLONG mark = journal.GetLength();
            if (JournalEntries - EntriesIn(journal) < 20) {
                edits.WriteOneElement();
            } else {
                edits.Run(edits.RandomEdit());
            }
            if (EntriesIn(journal) > JournalEntries) {
                Load(store, before);
                journal.SetLength(mark);
            }
            journal.SeekToEnd();
        }
        s.end = ContentOf(store);
        s.journal = ContentOf(journal);
        return s;
    }();
    return session;
}

struct ViewOnDocument {
    CvelmoraDoc doc;
    CvelmoraView view;
    ViewOnDocument() {
        view.m_pDocument = &doc;
        view.StoreFile = doc.DocumentStore;
    }
    ~ViewOnDocument() { view.m_pDocument = nullptr; }
};

void ViewUndoSteps(benchmark::State& state) {
    const Session& session = BenchSession();
    ViewOnDocument v;
    for (auto _ : state) {
        state.PauseTiming();
        Load(*v.doc.DocumentStore, session.end);
        Load(v.view.UndoJournal, session.journal);
        v.view.UndoJournal.SeekToEnd();
        state.ResumeTiming();
        v.view.UndoSteps(JournalEntries);
    }
    if (!v.view.Journal || v.view.UndoJournal.GetPosition() != 0) {
        state.SkipWithError("the walk stopped before the start");
        return;
    }
    // Redo of the whole journal gives the stream the walk started from.
    v.view.RedoSteps(JournalEntries);
    if (ContentOf(*v.doc.DocumentStore) != session.end) {
        state.SkipWithError("undo and redo did not come back to the stream before");
    }
    state.counters["entries"] = double(JournalEntries);
    state.counters["records"] = double(DocumentRecords);
}

void ViewRedoSteps(benchmark::State& state) {
    const Session& session = BenchSession();
    ViewOnDocument v;
    Load(*v.doc.DocumentStore, session.end);
    Load(v.view.UndoJournal, session.journal);
    v.view.UndoJournal.SeekToEnd();
    v.view.UndoSteps(JournalEntries);
    const std::string undone = ContentOf(*v.doc.DocumentStore);
    for (auto _ : state) {
        state.PauseTiming();
        Load(*v.doc.DocumentStore, undone);
        v.view.UndoJournal.SeekToBegin();
        state.ResumeTiming();
        v.view.RedoSteps(JournalEntries);
    }
    if (!v.view.Journal || ContentOf(*v.doc.DocumentStore) != session.end) {
        state.SkipWithError("redo did not give the stream before the undo");
    }
    state.counters["entries"] = double(JournalEntries);
}

BENCHMARK(ViewUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ViewRedoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
