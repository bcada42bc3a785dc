#pragma once
// A file that lives only in memory but has a path, for writers that insist on a file name (the
// PDF printer): the command line prints into one and then saves the bytes through SaveFileSafely,
// so that nothing but the target is ever written, not even a temporary file elsewhere. The path
// names the anonymous file's descriptor in /proc/self/fd, which opens the same file again.

#include "platform/base/CString.h"

#include <string>

class MemoryBackedFile {
public:
    MemoryBackedFile();
    ~MemoryBackedFile();
    MemoryBackedFile(const MemoryBackedFile&) = delete;
    MemoryBackedFile& operator=(const MemoryBackedFile&) = delete;

    // False when the system gave no anonymous file; Path is then empty.
    bool IsOpen() const { return fd_ >= 0; }
    const CString& Path() const { return path_; }
    // Everything written to the file so far, from its start.
    std::string Content() const;

private:
    int fd_ = -1;
    CString path_;
};
