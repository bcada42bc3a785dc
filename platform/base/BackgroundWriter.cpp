// The one worker thread that writes files handed over by the user-interface thread, one job at a
// time, a newer write of a path replacing one not yet started. Relies on SaveFileSafely for every
// write; touches no window.
#include "platform/base/BackgroundWriter.h"

#include "platform/base/CodePage.h"
#include "platform/base/SafeSave.h"

#include <algorithm>
#include <unistd.h>

BackgroundWriter::BackgroundWriter() : worker_([this] { Work(); }) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void BackgroundWriter::Write(const std::string& path, std::string bytes, int mode) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto waiting = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Job& job) { return !job.remove && job.path == path; });
        if (waiting != pending_.end()) {
            waiting->bytes = std::move(bytes);
            waiting->mode = mode;
        } else {
            pending_.push_back(Job{false, path, std::move(bytes), mode});
        }
    }
    changed_.notify_all();
}

void BackgroundWriter::Remove(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [&](const Job& job) { return !job.remove && job.path == path; }),
                       pending_.end());
        pending_.push_back(Job{true, path, {}, -1});
    }
    changed_.notify_all();
}

void BackgroundWriter::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void BackgroundWriter::SetBeforeWrite(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    beforeWrite_ = std::move(hook);
}

void BackgroundWriter::Work() {
    for (;;) {
        Job job;
        std::function<void(const std::string&)> hook;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return ending_ || !pending_.empty(); });
            if (pending_.empty()) {
                return; // ending, and nothing left to do
            }
            job = std::move(pending_.front());
            pending_.pop_front();
            busy_ = true;
            hook = beforeWrite_;
        }
        if (job.remove) {
            ::unlink(NativePathFromGbk(job.path.c_str()).c_str());
        } else {
            if (hook) {
                hook(job.path);
            }
            // A failed write leaves the previous copy, whole; the next change writes again.
            SaveFileSafely(
                job.path.c_str(),
                [&job](CFile& file) {
                    for (size_t at = 0; at < job.bytes.size();) {
                        const UINT n = static_cast<UINT>(std::min<size_t>(job.bytes.size() - at, 1u << 30));
                        file.Write(job.bytes.data() + at, n);
                        at += n;
                    }
                },
                nullptr, job.mode);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}
