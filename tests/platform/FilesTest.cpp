/*
 * Holds disk files (CFile) and in-memory files (CMemFile) to one set of rules by driving both
 * through the same template, so code written against one can work on the other. The template's
 * steps share a single file, and each step starts from the length and bytes the step before left.
 * The remaining tests cover what only one kind shows: error causes on disk, and for memory files
 * far seeks, large growth, reading in another file, and a per-owner slot for derived data that
 * each change to the bytes makes stale.
 */
#include "platform/base/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The process id keeps test runs going on at once off each other's files. Within one process the
// names must differ, so each test passes its own.
std::string TempPath(const char* name) {
    return std::string(testing::TempDir()) + "/" + name + "." + std::to_string(getpid());
}

// The store's walks depend on these rules holding for both kinds of file.
template <class Make> void CheckFileRules(Make make) {
    // The file has to come back open for reading and writing and empty, because the first length
    // check expects exactly the six bytes written here.
    auto file = make();
    const char bytes[] = "abcdef";
    file->Write(bytes, 6);
    EXPECT_EQ(file->GetLength(), 6u);

    char in[8] = {};
    file->SeekToBegin();
    EXPECT_EQ(file->Read(in, 8), 6u) << "short read at the end";
    EXPECT_EQ(file->Read(in, 8), 0u) << "zero at the end";
    // A seek past the end moves the position without growing the file: the length of 11 expected
    // further down would otherwise be at least 100.
    file->Seek(100, CFile::begin);
    EXPECT_EQ(file->Read(in, 8), 0u) << "zero past the end";

    // Bytes 0 to 5 exist, so writing at 10 leaves a gap at 6 to 9 and makes the length 10 + 1 =
    // 11.
    file->Seek(10, CFile::begin);
    file->Write("Z", 1);
    EXPECT_EQ(file->GetLength(), 11u);
    char gap[11] = {};
    file->SeekToBegin();
    ASSERT_EQ(file->Read(gap, 11), 11u);
    EXPECT_EQ(std::string(gap + 6, 4), std::string(4, '\0')) << "gap zero-filled";
    EXPECT_EQ(gap[10], 'Z');

    // The read above ended at position 11, so going back 20 would land at -9. Both seeks aim
    // before the start and must throw rather than stop at 0.
    EXPECT_THROW(file->Seek(-1, CFile::begin), CFileException);
    EXPECT_THROW(file->Seek(-20, CFile::current), CFileException);

    // The position starts at the old end, 11, so the cut to 4 has to pull it back to 4.
    file->Seek(11, CFile::begin);
    file->SetLength(4);
    EXPECT_EQ(file->GetLength(), 4u);
    EXPECT_EQ(file->GetPosition(), 4u) << "position kept within the new length";
    // Bytes 4 and 5 held 'e' and 'f' before the cut, so zeros here show that growing clears the
    // space. The read asks for 8 but only bytes 4 to 7 remain.
    file->SetLength(8);
    file->Seek(4, CFile::begin);
    ASSERT_EQ(file->Read(in, 8), 4u);
    EXPECT_EQ(std::string(in, 4), std::string(4, '\0')) << "extension zero-filled";

    // Bytes cut off earlier must not come back in a gap or an extension.
    file->SeekToBegin();
    // After the cut only "ab" is left. Writing at 6 opens a gap at 2 to 5, where "cdef" stood, and
    // growing from 7 to 9 takes in byte 7, where 'h' stood.
    file->Write("abcdefgh", 8);
    file->SetLength(2);
    file->Seek(6, CFile::begin);
    file->Write("Q", 1);
    file->SetLength(9);
    char again[9] = {};
    file->SeekToBegin();
    ASSERT_EQ(file->Read(again, 9), 9u);
    // The explicit length 9 is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(std::string(again, 9), std::string("ab\0\0\0\0Q\0\0", 9)) << "cut bytes stay cut";
}

} // namespace

TEST(Files, MemoryFileKeepsTheStoreRules) {
    CheckFileRules([] { return std::make_unique<CMemFile>(1024); });
}

TEST(Files, DiskFileKeepsTheStoreRules) {
    const std::string path = TempPath("disk");
    CheckFileRules([&] {
        auto file = std::make_unique<CFile>();
        // This is EXPECT and not ASSERT because a fatal assertion returns without a value, which a
        // lambda returning the file cannot do.
        EXPECT_TRUE(file->Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
        return file;
    });
    // A fatal assertion in the template returns only from the template, so the file is removed
    // even then.
    std::remove(path.c_str());
}

TEST(Files, MemoryFileSeekFarPastTheEndAllocatesNothing) {
    CMemFile file;
    // The cast comes before the shift because shifting a plain int by 40 bits is undefined.
    EXPECT_EQ(file.Seek(static_cast<LONGLONG>(1) << 40, CFile::begin), static_cast<ULONGLONG>(1) << 40);
    EXPECT_EQ(file.GetLength(), 0u);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST(Files, FailedOpenAndWriteReportTheirCause) {
    CFile file;
    CFileException error;
    // With an error object passed in, a failed open returns false and fills in the cause instead
    // of throwing. A missing folder counts as file not found too.
    EXPECT_FALSE(file.Open("/nonexistent-folder/x.zpd", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    const std::string path = TempPath("readonly");
    { CFile create(path.c_str(), CFile::modeCreate | CFile::modeWrite); }
    // The block above has already closed its file, so an empty one exists for this read-only open.
    CFile readOnly(path.c_str(), CFile::modeRead);
    EXPECT_THROW(readOnly.Write("x", 1), CFileException);
    std::remove(path.c_str());
}

// What is derived from a memory file's bytes is handed back only to its owner and only until the
// bytes change, whichever way they change; a table that can bring itself up to date learns how far
// the bytes are still those it was made from.
TEST(Files, MemoryFileDerivedSlotGoesStaleOnEveryChange) {
    // The addresses serve as the keys, not the values: all the keys in this test hold 0 and must
    // still be told apart.
    const char owner = 0, other = 0;
    struct Change {
        const char* what;
        std::function<void(CMemFile&)> change;
        // The changed span in the bytes held after the change, and how far the bytes behind it
        // moved (a change of the length keeps none behind it).
        size_t unchangedBelow;
        size_t changedTo;
        // Each case starts from the ten bytes "0123456789", so the shift equals the final length
        // minus 10.
        ptrdiff_t shift;
    };
    const std::vector<Change> changes = {
        {"one byte written",
         [](CMemFile& f) {
             f.SeekToBegin();
             f.Write("a", 1);
         },
         0, 1, 0},
        {"the same byte written again",
         [](CMemFile& f) {
             // Writing back an identical byte still counts as a change; contents are not compared.
             char first = 0;
             f.SeekToBegin();
             f.Read(&first, 1);
             f.SeekToBegin();
             f.Write(&first, 1);
         },
         0, 1, 0},
        {"a write in the middle",
         [](CMemFile& f) {
             f.Seek(3, CFile::begin);
             f.Write("xy", 2);
         },
         3, 5, 0},
        {"a write past the end",
         [](CMemFile& f) {
             // The zero-filled gap at 10 to 13 belongs to the changed span along with the 'z' at
             // 14, giving 10 to 15.
             f.Seek(14, CFile::begin);
             f.Write("z", 1);
         },
         10, 15, 5},
        {"appended, then an earlier byte",
         [](CMemFile& f) {
             // Several changes merge into one span: 10 to 12 from the append and 6 to 7 from the
             // write become 6 to 12.
             f.SeekToEnd();
             f.Write("ab", 2);
             f.Seek(6, CFile::begin);
             f.Write("c", 1);
         },
         6, 12, 2},
        {"cut short", [](CMemFile& f) { f.SetLength(4); }, 4, 4, -6},
        {"the same length set", [](CMemFile& f) { f.SetLength(f.GetLength()); }, 10, 10, 0},
        {"grown", [](CMemFile& f) { f.SetLength(20); }, 10, 20, 10},
        {"read in from another file",
         [](CMemFile& f) {
             CMemFile source;
             source.Write("more", 4);
             source.SeekToBegin();
             f.SeekToEnd();
             f.ReadFrom(source);
         },
         10, 14, 4},
        {"closed", [](CMemFile& f) { f.Close(); }, 0, 0, -10},
        {"changed in place", [](CMemFile& f) { f.DataForEdit()[8] = 'x'; }, 0, 10, 0},
        {"two writes apart",
         [](CMemFile& f) {
             // The span also takes in the untouched bytes 3 to 6 between the two writes.
             f.Seek(7, CFile::begin);
             f.Write("b", 1);
             f.Seek(2, CFile::begin);
             f.Write("a", 1);
         },
         2, 8, 0},
        {"cut short, then a write within",
         [](CMemFile& f) {
             f.SetLength(6);
             f.Seek(1, CFile::begin);
             f.Write("q", 1);
         },
         1, 6, -4},
        {"grown, then cut back, then a write within",
         [](CMemFile& f) {
             // The length ends where it began, so the shift is 0, yet the span still reaches up to
             // 10 and not just past the byte written at 4.
             f.SetLength(12);
             f.SetLength(10);
             f.Seek(4, CFile::begin);
             f.Write("q", 1);
         },
         4, 10, 0},
    };
    for (const auto& [what, change, unchangedBelow, changedTo, shift] : changes) {
        CMemFile file;
        file.Write("0123456789", 10);
        file.StoreDerived(&owner, std::make_shared<int>(7));
        file.StoreDerived(&other, std::make_shared<int>(8));
        char byte = 0;
        file.Seek(2, CFile::begin);
        file.Read(&byte, 1);
        file.Seek(0, CFile::end);
        ASSERT_NE(file.Derived(&owner), nullptr) << what << ": reads and seeks change nothing";
        // The slot does not carry the type, so the reader must cast to the type that was stored.
        EXPECT_EQ(*std::static_pointer_cast<int>(file.Derived(&owner)), 7) << what;
        EXPECT_EQ(*std::static_pointer_cast<int>(file.Derived(&other)), 8) << what << ": each owner its own";
        const char stranger = 0;
        EXPECT_EQ(file.Derived(&stranger), nullptr) << what << ": another owner sees nothing";
        const ULONGLONG revision = file.Revision();
        change(file);
        EXPECT_GT(file.Revision(), revision) << what;
        EXPECT_EQ(file.Derived(&owner), nullptr) << what;
        // 99 is a value no case expects, so a call that left it unset would fail the check.
        size_t below = 99;
        const auto earlier = file.DerivedEarlier(&owner, &below);
        ASSERT_NE(earlier, nullptr) << what;
        EXPECT_EQ(*std::static_pointer_cast<int>(earlier), 7) << what;
        EXPECT_EQ(below, unchangedBelow) << what;
        CMemFile::DerivedChange span;
        // Asking for the earlier value does not use it up: the second query must return the same
        // object.
        ASSERT_EQ(file.DerivedChanged(&owner, &span), earlier) << what;
        EXPECT_EQ(span.from, unchangedBelow) << what;
        EXPECT_EQ(span.to, changedTo) << what;
        EXPECT_EQ(span.shift, shift) << what;
        file.DerivedEarlier(&stranger, &below);
        EXPECT_EQ(below, 0u) << what;
        EXPECT_EQ(file.DerivedChanged(&stranger, &span), nullptr) << what;
        EXPECT_EQ(span.from, 0u) << what << ": to a stranger everything changed";
        EXPECT_EQ(span.to, file.GetLength()) << what;
    }
}

TEST(Files, MemoryFileCopiesStayLinear) {
    CMemFile file;
    // 5000 chunks of 2000 bytes make the 10,000,000 expected. Copying the whole content on every
    // write would move about 25 GB, so such growth would show as a very long run.
    std::string chunk(2000, 'x');
    for (int i = 0; i < 5000; ++i) {
        file.Write(chunk.data(), static_cast<UINT>(chunk.size()));
    }
    EXPECT_EQ(file.GetLength(), 10'000'000u);
}

// A memory file takes a file in whole from where the file stands, into its own position: what lay
// before stays, a gap behind the end is zeros, and an empty rest reads nothing.
TEST(Files, MemoryFileReadsTheRestOfAFileAtItsPosition) {
    const std::string path = TempPath("readfrom");
    std::string content(300'000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        // Neighbouring bytes differ, and the pattern repeats only every 256 bytes, so data landing
        // a few places off is noticed.
        content[i] = static_cast<char>(i * 7 + 3);
    }
    {
        CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        out.Write(content.data(), static_cast<UINT>(content.size()));
    }
    struct Case {
        const char* what;
        std::string before; // already in the memory file
        ULONGLONG at;       // the memory file's position
        ULONGLONG fileFrom; // the disk file's position
    } cases[] = {
        {"empty, from the start", "", 0, 0}, {"over what was there", "keep?", 2, 0},
        {"behind a gap", "ab", 10, 0},       {"the last bytes", "", 0, 299'990},
        {"nothing left", "xyz", 3, 300'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFile in(path.c_str(), CFile::modeRead);
        in.Seek(static_cast<LONGLONG>(c.fileFrom), CFile::begin);
        CMemFile memory;
        memory.Write(c.before.data(), static_cast<UINT>(c.before.size()));
        memory.Seek(static_cast<LONGLONG>(c.at), CFile::begin);
        const std::string rest = content.substr(static_cast<size_t>(c.fileFrom));
        EXPECT_EQ(memory.ReadFrom(in), rest.size());
        std::string expected = c.before;
        // Padding up to the position comes first because replace throws when it starts beyond the
        // end. For "ab" at 10 this gives ten bytes, then 300,010 with the file behind them.
        expected.resize(std::max<size_t>(expected.size(), static_cast<size_t>(c.at)), '\0');
        expected.replace(static_cast<size_t>(c.at), rest.size(), rest);
        if (rest.empty()) {
            expected.resize(std::max(c.before.size(), static_cast<size_t>(c.at)));
        }
        // A fatal check, since the comparison below reads that many bytes straight from the memory
        // file's buffer.
        ASSERT_EQ(memory.GetLength(), expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.Data()), expected.size()), expected);
        EXPECT_EQ(memory.GetPosition(), c.at + rest.size());
    }
    std::remove(path.c_str());
}
