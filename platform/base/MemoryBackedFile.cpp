// The in-memory file with a path: an anonymous memfd named through /proc/self/fd. Relies on Linux's
// memfd_create.
#include "platform/base/MemoryBackedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MemoryBackedFile::MemoryBackedFile() {
    fd_ = ::memfd_create("velmora-output", MFD_CLOEXEC);
    if (fd_ >= 0) {
        path_.Format("/proc/self/fd/%d", fd_);
    }
}

MemoryBackedFile::~MemoryBackedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string MemoryBackedFile::Content() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) {
        return {};
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}
