// SaveFileSafely: the exclusive temporary file beside the target, fsync, mode, rename and the
// folder's fsync, and the resolving of a target that is a link. Relies on POSIX calls only.
#include "platform/base/SafeSave.h"

#include "platform/base/CodePage.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The temporary file: a CFile over the descriptor that the exclusive creation returned.
class TemporaryFile : public CFile {
public:
    TemporaryFile(int fd, const CString& path) {
        fd_ = fd;
        path_ = path;
    }
    int Descriptor() const { return fd_; }
};

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; it need not exist yet. False for a loop.
bool ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
            return false;
        }
        target.resize(static_cast<size_t>(n));
        path = target[0] == '/' ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return false;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

BOOL SaveFileSafely(const char* path, const std::function<void(CFile& file)>& write, CFileException* error,
                    int mode) {
    auto fail = [&](int osError) {
        if (error) {
            *error = CFileException(CauseFromErrno(osError), osError, path);
        }
        return FALSE;
    };
    std::string target = NativePathFromGbk(path ? path : "");
    if (target.empty()) {
        return fail(ENOENT);
    }
    if (!ResolveLinks(target)) {
        return fail(errno ? errno : ELOOP);
    }
    struct stat old {};
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        return fail(EISDIR);
    }
    const std::string folder = FolderOf(target);
    std::string temporary = folder + "/" + NameOf(target) + ".saving~XXXXXX";
    // mkostemp creates with O_EXCL: an entry of that name, a link included, makes it pick another.
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    TemporaryFile file(fd, GbkPathFromNative(temporary));
    auto discard = [&](int osError) {
        file.Abort();
        ::unlink(temporary.c_str());
        return fail(osError);
    };
    try {
        write(file);
    } catch (const CFileException& e) {
        file.Abort();
        ::unlink(temporary.c_str());
        if (error) {
            *error = e;
        }
        return FALSE;
    }
    if (!file.IsOpen()) {
        return discard(EBADF);
    }
    const mode_t bits = mode >= 0 ? static_cast<mode_t>(mode & 07777)
                                  : replacing ? (old.st_mode & 07777) : NewFileMode();
    if (replacing) {
        // Only a privileged saver can give the file back to its owner; others keep theirs.
        if (::fchown(file.Descriptor(), old.st_uid, old.st_gid) != 0) {
            errno = 0;
        }
    }
    if (::fchmod(file.Descriptor(), bits) != 0 || ::fsync(file.Descriptor()) != 0) {
        return discard(errno);
    }
    try {
        file.Close();
    } catch (const CFileException& e) {
        ::unlink(temporary.c_str());
        if (error) {
            *error = e;
        }
        return FALSE;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int osError = errno;
        ::unlink(temporary.c_str());
        return fail(osError);
    }
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        // Some file systems refuse to sync a folder; the file itself is already on the disk.
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return TRUE;
}
