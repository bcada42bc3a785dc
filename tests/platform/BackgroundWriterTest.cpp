#include "platform/base/BackgroundWriter.h"
#include "platform/base/UserData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("velmora-writer-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// The worker is held inside the first write while the test queues more behind it.
TEST(BackgroundWriter, LaterJobsOfAPathReplaceOrFollowTheOnesWaiting) {
    const fs::path dir = Scratch("order");
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    BackgroundWriter writer;
    std::mutex gate;
    gate.lock();
    std::atomic<int> started{0};
    std::vector<std::string> written;
    writer.SetBeforeWrite([&](const std::string& path) {
        written.push_back(path);
        if (started++ == 0) {
            std::lock_guard<std::mutex> wait(gate);
        }
    });
    writer.Write(b, "first b", 0600);
    while (started == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.Write(a, "old a", 0600);
    writer.Write(a, "new a", 0600); // the waiting write of a takes the newer bytes
    writer.Write(b, "second b", 0600);
    writer.Remove(b); // drops the waiting write of b and runs after the one under way
    gate.unlock();
    writer.Wait();
    EXPECT_EQ(Read(a), "new a");
    EXPECT_EQ(ModeOf(a), 0600u);
    EXPECT_FALSE(fs::exists(b)) << "the removal came after the write under way";
    EXPECT_EQ(written, (std::vector<std::string>{b, a}));
    fs::remove_all(dir);
}

TEST(BackgroundWriter, TheWriterFinishesItsJobsBeforeItGoes) {
    const fs::path dir = Scratch("finish");
    {
        BackgroundWriter writer;
        for (int i = 0; i < 20; ++i) {
            writer.Write((dir / std::to_string(i)).string(), std::string(100000, char('a' + i % 26)), 0600);
        }
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Read(dir / std::to_string(i)).size(), 100000u) << i;
    }
    fs::remove_all(dir);
}

TEST(UserData, ThePrivateFolderIsMadeAndKeptForItsOwnerOnly) {
    const fs::path home = Scratch("home");
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const fs::path folder = home / "data" / "velmora" / "recovery";
    EXPECT_EQ(std::string(PrivateDataFolder("velmora/recovery").GetString()), folder.string());
    EXPECT_EQ(ModeOf(folder), 0700u);
    ::chmod(folder.c_str(), 0755);
    PrivateDataFolder("velmora/recovery");
    EXPECT_EQ(ModeOf(folder), 0700u) << "a folder opened to others is closed again";
    EXPECT_TRUE(ProcessTagIsRunning(CurrentProcessTag()));
    EXPECT_FALSE(ProcessTagIsRunning("999999999 1"));
    EXPECT_FALSE(ProcessTagIsRunning(std::to_string(::getpid()) + " 1")) << "a process id given to another";
    EXPECT_FALSE(ProcessTagIsRunning(""));
    if (old) {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    fs::remove_all(home);
}
} // namespace
