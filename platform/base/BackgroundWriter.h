#pragma once
// Files written on a worker thread through SaveFileSafely, so that writing a large file never
// holds up the user-interface thread: the caller hands over its own copy of the bytes and goes
// on. Jobs run one at a time in the order given. A write that has not started yet gives way to a
// newer write of the same path (only the latest content is wanted) and is dropped by a removal of
// that path, which runs after every job given before it. Nothing here touches a window.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class BackgroundWriter {
public:
    BackgroundWriter();
    // Finishes every job given, then ends the worker.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // `path` as the platform takes paths (code page 936); `mode` as SaveFileSafely takes it.
    void Write(const std::string& path, std::string bytes, int mode);
    void Remove(const std::string& path);
    // Returns once every job given so far is done.
    void Wait();
    // Runs on the worker just before each write starts; for tests that hold a write up.
    void SetBeforeWrite(std::function<void(const std::string& path)> hook);

private:
    struct Job {
        bool remove = false;
        std::string path;
        std::string bytes;
        int mode = -1;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> pending_;
    bool busy_ = false;
    bool ending_ = false;
    std::function<void(const std::string&)> beforeWrite_;
    std::thread worker_;
};
