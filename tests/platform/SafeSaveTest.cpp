#include "platform/base/SafeSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

auto Writes(const std::string& bytes) {
    return [bytes](CFile& file) { file.Write(bytes.data(), static_cast<UINT>(bytes.size())); };
}

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("velmora-save-" + std::to_string(::getpid()) + "-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};
} // namespace

// Whatever lies beside the drawing under the old fixed temporary name is neither written nor
// followed, and is left where it was.
TEST_F(SafeSave, EntriesOfTheTemporaryNameAreNeverWrittenOrFollowed) {
    const fs::path target = folder / "plan.zpd";
    const fs::path victim = folder / "victim";
    WriteFile(target, "old drawing");
    WriteFile(victim, "not yours");
    fs::create_symlink(victim, folder / "plan.zpd.saving~");
    WriteFile(folder / "plan.zpd.saving~XXXXXX", "a plain file");
    fs::create_symlink(folder / "missing", folder / "dangling");

    ASSERT_TRUE(SaveFileSafely(target.c_str(), Writes("new drawing")));
    EXPECT_EQ(ReadFile(target), "new drawing");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadFile(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(folder / "plan.zpd.saving~"));
    EXPECT_EQ(ReadFile(folder / "plan.zpd.saving~XXXXXX"), "a plain file");
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"plan.zpd", "victim", "plan.zpd.saving~",
                                                      "plan.zpd.saving~XXXXXX", "dangling"}))
        << "no temporary file is left";
}

TEST_F(SafeSave, TheReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmask) {
    const fs::path kept = folder / "private.zpd";
    WriteFile(kept, "old");
    ::chmod(kept.c_str(), 0600);
    ASSERT_TRUE(SaveFileSafely(kept.c_str(), Writes("new")));
    EXPECT_EQ(ModeOf(kept), 0600u);

    ::chmod(kept.c_str(), 0640);
    ASSERT_TRUE(SaveFileSafely(kept.c_str(), Writes("newer")));
    EXPECT_EQ(ModeOf(kept), 0640u);

    const mode_t mask = ::umask(022);
    const fs::path fresh = folder / "fresh.zpd";
    ASSERT_TRUE(SaveFileSafely(fresh.c_str(), Writes("first")));
    ::umask(mask);
    EXPECT_EQ(ModeOf(fresh), 0644u) << "not the 0600 of a temporary file";
}

// A drawing kept through a link is saved into the linked file, relative and dangling links and
// chains of links included; the links stay links.
TEST_F(SafeSave, ASaveThroughASymbolicLinkUpdatesItsTargetAndKeepsTheLink) {
    fs::create_directories(folder / "real");
    WriteFile(folder / "real" / "plan.zpd", "old");
    ::chmod((folder / "real" / "plan.zpd").c_str(), 0600);
    fs::create_symlink("real/plan.zpd", folder / "link.zpd");
    fs::create_symlink(folder / "link.zpd", folder / "chain.zpd");
    fs::create_symlink("real/new.zpd", folder / "dangling.zpd");

    ASSERT_TRUE(SaveFileSafely((folder / "link.zpd").c_str(), Writes("through the link")));
    EXPECT_TRUE(fs::is_symlink(folder / "link.zpd"));
    EXPECT_EQ(ReadFile(folder / "real" / "plan.zpd"), "through the link");
    EXPECT_EQ(ModeOf(folder / "real" / "plan.zpd"), 0600u);

    ASSERT_TRUE(SaveFileSafely((folder / "chain.zpd").c_str(), Writes("through the chain")));
    EXPECT_TRUE(fs::is_symlink(folder / "chain.zpd"));
    EXPECT_EQ(ReadFile(folder / "real" / "plan.zpd"), "through the chain");

    ASSERT_TRUE(SaveFileSafely((folder / "dangling.zpd").c_str(), Writes("made")));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.zpd"));
    EXPECT_EQ(ReadFile(folder / "real" / "new.zpd"), "made");
    EXPECT_EQ(Entries(folder / "real"), (std::set<std::string>{"plan.zpd", "new.zpd"}));
}

TEST_F(SafeSave, AFailureLeavesTheOldFileAndRemovesOnlyTheTemporaryFile) {
    const fs::path target = folder / "plan.zpd";
    WriteFile(target, "old drawing");
    WriteFile(folder / "other", "other");
    CFileException error;
    EXPECT_FALSE(SaveFileSafely(
        target.c_str(),
        [](CFile& file) {
            file.Write("half", 4);
            throw CFileException(CFileException::diskFull, ENOSPC, "plan.zpd");
        },
        &error));
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(ReadFile(target), "old drawing");
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"plan.zpd", "other"}));

    fs::create_symlink("loop.zpd", folder / "loop.zpd");
    EXPECT_FALSE(SaveFileSafely((folder / "loop.zpd").c_str(), Writes("x"), &error));
    fs::create_directories(folder / "folder.zpd");
    EXPECT_FALSE(SaveFileSafely((folder / "folder.zpd").c_str(), Writes("x"), &error));
    EXPECT_FALSE(SaveFileSafely((folder / "no" / "such.zpd").c_str(), Writes("x"), &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(Entries(folder), (std::set<std::string>{"plan.zpd", "other", "loop.zpd", "folder.zpd"}));
}
