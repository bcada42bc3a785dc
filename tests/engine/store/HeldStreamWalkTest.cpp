// A stream in a plain CMemFile is walked, rescaled, compacted and repaired in its own bytes; any
// other file goes through Read, Seek and Write. Both ways must give the same answers, the same file
// positions and the same bytes, on sound and damaged streams and when the caller changes the file
// between two steps of a walk.

#include "Delvane.h"
#include "engine/store/RecordScaling.h"
#include "engine/store/RecordWalker.h"

#include "support/DamagedStreams.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same bytes, but a class of its own, so the walker reads it through its calls.
class ThroughCalls : public CMemFile {};

std::unique_ptr<CMemFile> FileOf(const Bytes& bytes, bool held) {
    std::unique_ptr<CMemFile> file = held ? std::make_unique<CMemFile>() : std::make_unique<ThroughCalls>();
    file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file->SeekToBegin();
    return file;
}

// Everything a caller of the walker can see after each step, and the file's position.
std::string WalkLog(CFile& file, const std::function<void(CFile&, int)>& between = {}) {
    std::string log;
    RecordWalker walker(file);
    for (int step = 0; step < 1000; ++step) {
        const WalkStep answer = walker.Next();
        log += std::to_string(int(answer)) + " at " + std::to_string(walker.Position()) + " #" +
               std::to_string(walker.Ordinal()) + " file " + std::to_string(file.GetPosition());
        if (answer != WalkStep::Record) {
            return log;
        }
        log += " fixed " + std::to_string(walker.FixedSize()) + " n " + std::to_string(walker.VariableCount()) + ":";
        for (uint32_t i = 0; i < walker.FixedSize(); ++i) {
            log += std::to_string(walker.Fixed()[i]) + ",";
        }
        log += "\n";
        if (between) {
            between(file, step);
        }
    }
    return log + "no end";
}

// Every kind, states of every sort, and records at odd addresses: a text of odd length shifts a
// freehand list longer than the scaling's chunk of points, and a fill with a contour break.
Bytes SoundStream() {
    StreamBuilder builder;
    builder.Trailing("odd");
    for (uint32_t kind = FirstElementKind; kind <= LastElementKind; ++kind) {
        const uint8_t state = kind % 3 == 0 ? StateDeleted : kind % 3 == 1 ? StateSelected : StateNormal;
        builder.Add(SampleRecord(kind, state));
    }
    builder.Add(TextBytes({5, 6}, "seven", 333));
    std::vector<tagPOINTF> points(300);
    for (size_t i = 0; i < points.size(); ++i) {
        points[i] = {float(i) * 1.5f + 0.25f, 700.0f - float(i)};
    }
    builder.Add(PointListBytes(ElementFreehand, points, StateSelected));
    builder.Add(PointListBytes(ElementFill, {{1, 2}, {3, 4}, FillContourBreak, {5, 6}}));
    builder.Add(LineBytes({1, 1}, {2, 2}, StateDeleted));
    return builder.Build();
}

std::vector<DamagedStream> Streams() {
    std::vector<DamagedStream> streams = DamagedStreamCorpus();
    streams.push_back({"sound stream at odd alignments", SoundStream()});
    return streams;
}

TEST(HeldStreamWalk, StepsAsTheWalkThroughReads) {
    for (const DamagedStream& stream : Streams()) {
        auto held = FileOf(stream.bytes, true);
        auto through = FileOf(stream.bytes, false);
        EXPECT_EQ(WalkLog(*held), WalkLog(*through)) << stream.name;
    }
}

// Writes, cuts and growth between two steps are seen by the next step as a walk through reads sees
// them, including a growth that moves the bytes held.
TEST(HeldStreamWalk, ChangesBetweenStepsAreSeen) {
    const Bytes bytes = SoundStream();
    const ULONGLONG second = HeadSize + 3 + SampleRecord(FirstElementKind).size();
    struct Case {
        const char* name;
        std::function<void(CFile&, int)> between;
    } cases[] = {
        {"grown by 4 MB", [](CFile& f, int step) {
             if (step == 0) {
                 const Bytes more(4 << 20, 0x41);
                 f.Seek(0, CFile::end);
                 f.Write(more.data(), static_cast<UINT>(more.size()));
             }
         }},
        {"cut inside the next record", [&](CFile& f, int step) {
             if (step == 0) {
                 f.SetLength(second + 20);
             }
         }},
        {"next kind overwritten", [&](CFile& f, int step) {
             if (step == 0) {
                 const uint32_t kind = 40000;
                 f.Seek(static_cast<LONGLONG>(second), CFile::begin);
                 f.Write(&kind, sizeof kind);
             }
         }},
        {"next fixed part overwritten", [&](CFile& f, int step) {
             if (step == 0) {
                 const Bytes ones(24, 0x11);
                 f.Seek(static_cast<LONGLONG>(second + 16), CFile::begin);
                 f.Write(ones.data(), static_cast<UINT>(ones.size()));
             }
         }},
        {"cut to nothing", [](CFile& f, int step) {
             if (step == 2) {
                 f.SetLength(0);
             }
         }},
    };
    for (const Case& c : cases) {
        auto held = FileOf(bytes, true);
        auto through = FileOf(bytes, false);
        EXPECT_EQ(WalkLog(*held, c.between), WalkLog(*through, c.between)) << c.name;
    }
}

struct Outcome {
    int answer = -1;
    UINT kept = 0;
    Bytes store;
    Bytes target;
    bool operator==(const Outcome&) const = default;
};

Outcome RunOn(const std::function<int(CMemFile&, CMemFile&, UINT&)>& operation, const Bytes& bytes, bool held) {
    auto store = FileOf(bytes, held);
    CMemFile target;
    Outcome outcome;
    outcome.answer = operation(*store, target, outcome.kept);
    outcome.store = ContentOf(*store);
    outcome.target = ContentOf(target);
    return outcome;
}

TEST(HeldStreamWalk, OperationsGiveTheSameAnswersAndBytes) {
    struct Case {
        const char* name;
        std::function<int(CMemFile&, CMemFile&, UINT&)> operation;
    } cases[] = {
        {"rescale to another pixel size", [](CMemFile& s, CMemFile&, UINT&) {
             SHORT paper = 0, orientation = 0, frame = 0;
             RECT margins{};
             double sx = Scale120, sy = 1.75;
             return int(zp7101(&s, &paper, &orientation, &frame, &sx, &sy, &margins));
         }},
        {"enlarge every record with its fonts", [](CMemFile& s, CMemFile&, UINT&) {
             zp7194(&s, 1.5f, -0.75f, 0, 0);
             return 0;
         }},
        {"enlarge the selected records", [](CMemFile& s, CMemFile&, UINT&) {
             zp7194(&s, 3.0f, 3.0f, 1, 1);
             return 0;
         }},
        {"offset one record at a time", [](CMemFile& s, CMemFile&, UINT&) {
             RecordWalker walker(s);
             int moved = 0;
             while (walker.Next() == WalkStep::Record) {
                 moved += OffsetWalkedRecord(walker, s, 10.5f, -2.25f);
             }
             return moved;
         }},
        {"compact", [](CMemFile& s, CMemFile& t, UINT&) { return int(zp7108(&s, &t)); }},
        {"make whole", [](CMemFile& s, CMemFile&, UINT& kept) { return int(zp7195(&s, &kept)); }},
    };
    for (const DamagedStream& stream : Streams()) {
        for (const Case& c : cases) {
            EXPECT_EQ(RunOn(c.operation, stream.bytes, true), RunOn(c.operation, stream.bytes, false))
                << c.name << " on " << stream.name;
        }
    }
}

// A rescale in the bytes held is a write: what a caller derived from the old bytes is not handed out.
TEST(HeldStreamWalk, AChangeInPlaceDropsWhatWasDerived) {
    auto store = FileOf(SoundStream(), true);
    const int owner = 0;
    store->StoreDerived(&owner, std::make_shared<int>(7));
    ASSERT_NE(store->Derived(&owner), nullptr);
    SHORT paper = 0, orientation = 0, frame = 0;
    RECT margins{};
    double sx = Scale120, sy = Scale120;
    ASSERT_EQ(zp7101(store.get(), &paper, &orientation, &frame, &sx, &sy, &margins), 2);
    EXPECT_EQ(store->Derived(&owner), nullptr);

    store->StoreDerived(&owner, std::make_shared<int>(8));
    zp7194(store.get(), 2.0f, 2.0f, 1, 1);
    EXPECT_EQ(store->Derived(&owner), nullptr);
}

} // namespace
