// Walking the journal of a random editing session back and forth restores every stream exactly.

#include "engine/Delvane.h"
#include "engine/store/UndoRecords.h"
#include "support/EditFixtures.h"
#include "support/RandomEdits.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using random_edits::Edit;
using random_edits::EditSession;

struct Step {
    Edit edit;
    Bytes before;
    Bytes after;
    ULONGLONG journalStart;
    ULONGLONG journalEnd;
};

size_t RecordCount(const Bytes& stream) {
    return SplitRecords(stream, HeadSize).size() - 1; // without the EndRecord
}

// The stream before step k, followed by the records appended from step k on, deleted.
Bytes ExpectedAfterUndo(const std::vector<Step>& steps, size_t k) {
    Bytes expected(steps[k].before.begin(), steps[k].before.end() - sizeof(EndRecord));
    for (size_t j = k; j < steps.size(); ++j) {
        const std::vector<Bytes> records = SplitRecords(steps[j].after, HeadSize);
        for (size_t i = RecordCount(steps[j].before); i + 1 < records.size(); ++i) {
            Bytes record = records[i];
            record[offsetof(ElementHeader, state)] = StateDeleted;
            expected.insert(expected.end(), record.begin(), record.end());
        }
    }
    const Bytes end = EndRecordBytes();
    expected.insert(expected.end(), end.begin(), end.end());
    return expected;
}

const char* NameOf(Edit edit) {
    static const char* names[] = {"element write", "delete",      "cut",   "paste", "mirror",    "move",
                                  "rotate",        "handle drag", "flip",  "turn",  "attribute", "selection",
                                  "text",          "picture",     "order", "label"};
    return names[static_cast<int>(edit)];
}

TEST(UndoProperty, RandomSessionsUndoAndRedoToEveryStreamByteForByte) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CMemFile store(1024);
        random_edits::BuildDocument(store, 180, seed);
        const Bytes start = ContentOf(store);
        CMemFile journal(1024);
        EditSession session(store, journal, seed);
        std::vector<Step> steps;
        std::set<uint32_t> types;
        for (Edit edit : session.RandomSequence(30 + static_cast<int>(seed % 11))) {
            Step step{edit, ContentOf(store), {}, journal.GetPosition(), 0};
            session.Run(edit);
            step.journalEnd = journal.GetPosition();
            step.after = ContentOf(store);
            ASSERT_EQ(journal.GetLength(), step.journalEnd) << NameOf(edit);
            if (step.journalEnd == step.journalStart) {
                ASSERT_EQ(step.after, step.before) << NameOf(edit) << " changed the stream without an entry";
                continue;
            }
            for (ULONGLONG at = step.journalStart; at < step.journalEnd;) {
                UndoEntryExtent extent;
                ASSERT_TRUE(ReadUndoEntryExtent(journal, at, &extent)) << NameOf(edit);
                types.insert(extent.type);
                at += extent.length;
            }
            journal.Seek(static_cast<LONGLONG>(step.journalEnd), CFile::begin);
            steps.push_back(std::move(step));
        }
        const Bytes end = ContentOf(store);

        for (size_t k = steps.size(); k-- > 0;) {
            SCOPED_TRACE(std::string("undo of ") + NameOf(steps[k].edit));
            ASSERT_EQ(journal.GetPosition(), steps[k].journalEnd);
            while (journal.GetPosition() > steps[k].journalStart) {
                UndoEntryExtent extent;
                ASSERT_TRUE(StepUndoEntryBack(journal, &extent));
                const ULONGLONG entry = journal.GetPosition();
                ASSERT_EQ(zp7150(&store, &journal, extent.type, 1), 1) << "type " << extent.type;
                ASSERT_EQ(journal.GetPosition(), entry + extent.length - 4);
                journal.Seek(static_cast<LONGLONG>(entry), CFile::begin);
            }
            ASSERT_EQ(ContentOf(store), ExpectedAfterUndo(steps, k));
        }
        if (!steps.empty()) {
            EXPECT_EQ(ContentOf(store), ExpectedAfterUndo(steps, 0));
            EXPECT_TRUE(std::equal(start.begin(), start.end() - sizeof(EndRecord), ContentOf(store).begin()));
        }

        while (journal.GetPosition() < journal.GetLength()) {
            UndoEntryExtent extent;
            const ULONGLONG entry = journal.GetPosition();
            ASSERT_TRUE(ReadUndoEntryExtent(journal, entry, &extent));
            journal.Seek(static_cast<LONGLONG>(entry), CFile::begin);
            ASSERT_EQ(zp7150(&store, &journal, extent.type, 2), 1) << "type " << extent.type;
            journal.Seek(4, CFile::current);
        }
        EXPECT_EQ(ContentOf(store), end);
        for (uint32_t type = UndoElementAdded; type <= UndoLabelChanged; ++type) {
            EXPECT_TRUE(types.count(type)) << "no entry of type " << type;
        }
    }
}

} // namespace
