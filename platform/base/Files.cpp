// CFile over a POSIX descriptor and CMemFile over a growing buffer, with the read, write, seek and
// length rules the store's walks rely on (Files.h), and CFileException for a failed disk call.
// Relies on CodePage for the GBK paths.
#include "platform/base/Files.h"

#include "platform/base/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

int CauseFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return CFileException::accessDenied;
    case EMFILE:
    case ENFILE:
        return CFileException::tooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
        return CFileException::diskFull;
    case EIO:
        return CFileException::hardIO;
    default:
        return CFileException::genericException;
    }
}

namespace {

[[noreturn]] void ThrowErrno(const CString& path) {
    throw CFileException(CauseFromErrno(errno), errno, path);
}

// Largest size a memory file may reach; beyond it a write fails like a full disk.
constexpr ULONGLONG kMemFileLimit = static_cast<ULONGLONG>(std::numeric_limits<std::ptrdiff_t>::max() / 2);

} // namespace

CFileException::CFileException(int cause, int osError, const char* fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

CFile::CFile() = default;

CFile::CFile(const char* path, UINT openFlags) {
    CFileException error;
    if (!Open(path, openFlags, &error)) {
        throw error;
    }
}

CFile::~CFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

BOOL CFile::Open(const char* path, UINT openFlags, CFileException* error) {
    Close();
    int flags = O_CLOEXEC;
    switch (openFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate)) {
            flags |= O_TRUNC;
        }
    }
    const int fd = ::open(NativePathFromGbk(path).c_str(), flags, 0666);
    if (fd < 0) {
        if (error) {
            *error = CFileException(CauseFromErrno(errno), errno, path);
        }
        return FALSE;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        if (error) {
            *error = CFileException(CFileException::accessDenied, EISDIR, path);
        }
        return FALSE;
    }
    // A file nobody may write is refused for writing even to a user the system lets write it
    // (root), as a read-only file is refused on the platform.
    if ((openFlags & 3) != modeRead && ::fstat(fd, &info) == 0 && (info.st_mode & 0222) == 0) {
        ::close(fd);
        if (error) {
            *error = CFileException(CFileException::accessDenied, EACCES, path);
        }
        return FALSE;
    }
    fd_ = fd;
    path_ = path;
    return TRUE;
}

void CFile::Close() {
    if (fd_ >= 0) {
        const int result = ::close(fd_);
        fd_ = -1;
        if (result != 0) {
            ThrowErrno(path_);
        }
    }
}

void CFile::Abort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

UINT CFile::Read(void* buffer, UINT count) {
    if (fd_ < 0) {
        throw CFileException(CFileException::invalidFile, 0, path_);
    }
    UINT done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(path_);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (fd_ < 0) {
        throw CFileException(CFileException::invalidFile, 0, path_);
    }
    UINT done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(path_);
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (fd_ < 0) {
        throw CFileException(CFileException::invalidFile, 0, path_);
    }
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (at < 0) {
        throw CFileException(CFileException::badSeek, errno, path_);
    }
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        throw CFileException(CFileException::invalidFile, errno, path_);
    }
    return static_cast<ULONGLONG>(info.st_size);
}

void CFile::SetLength(ULONGLONG newLength) {
    if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(newLength)) != 0) {
        ThrowErrno(path_);
    }
    if (GetPosition() > newLength) {
        Seek(static_cast<LONGLONG>(newLength), begin);
    }
}

ULONGLONG CFile::GetPosition() const {
    if (fd_ < 0) {
        throw CFileException(CFileException::invalidFile, 0, path_);
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) {
        throw CFileException(CFileException::badSeek, errno, path_);
    }
    return static_cast<ULONGLONG>(at);
}

void CFile::Flush() {
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
        ThrowErrno(path_);
    }
}

ULONGLONG CFile::SeekToEnd() {
    return Seek(0, end);
}
void CFile::SeekToBegin() {
    Seek(0, begin);
}

CString CFile::GetFilePath() const {
    return path_;
}

CString CFile::GetFileName() const {
    const int slash = path_.ReverseFind('/');
    return slash < 0 ? path_ : path_.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot <= 0 ? name : name.Left(dot);
}

bool CFile::IsOpen() const {
    return fd_ >= 0;
}

CMemFile::CMemFile(UINT /*nGrowBytes*/) {}
CMemFile::~CMemFile() = default;

BOOL CMemFile::Open(const char* /*path*/, UINT /*openFlags*/, CFileException* error) {
    if (error) {
        *error = CFileException(CFileException::genericException);
    }
    return FALSE;
}

void CMemFile::Close() {
    ++revision_;
    Touch(0, kToTheEnd);
    bytes_.reset();
    size_ = 0;
    capacity_ = 0;
    position_ = 0;
}

void CMemFile::Abort() {
    Close();
}

void CMemFile::Reserve(size_t size) {
    if (size <= capacity_) {
        return;
    }
    const size_t capacity = std::max(size, capacity_ * 2);
    auto grown = std::make_unique_for_overwrite<BYTE[]>(capacity);
    if (size_ > 0) {
        std::memcpy(grown.get(), bytes_.get(), size_);
    }
    bytes_ = std::move(grown);
    capacity_ = capacity;
}

UINT CMemFile::Read(void* buffer, UINT count) {
    if (position_ >= size_ || count == 0) {
        return 0;
    }
    const size_t n = static_cast<size_t>(std::min<ULONGLONG>(count, size_ - position_));
    std::memcpy(buffer, bytes_.get() + position_, n);
    position_ += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    if (count == 0) {
        return;
    }
    const ULONGLONG endAt = position_ + count;
    if (endAt > kMemFileLimit) {
        throw CFileException(CFileException::diskFull);
    }
    ++revision_;
    Touch(position_, endAt > size_ ? kToTheEnd : static_cast<size_t>(endAt));
    if (endAt > size_) {
        Reserve(static_cast<size_t>(endAt));
        // Only a gap left by a seek past the end is zero-filled; the written bytes cover the rest.
        if (position_ > size_) {
            std::memset(bytes_.get() + size_, 0, static_cast<size_t>(position_) - size_);
        }
        size_ = static_cast<size_t>(endAt);
    }
    std::memcpy(bytes_.get() + position_, buffer, count);
    position_ = endAt;
}

ULONGLONG CMemFile::ReadFrom(CFile& file) {
    const ULONGLONG length = file.GetLength(), at = file.GetPosition();
    const ULONGLONG expected = length > at ? length - at : 0;
    if (position_ > kMemFileLimit || expected > kMemFileLimit - position_) {
        throw CFileException(CFileException::diskFull);
    }
    ++revision_;
    Touch(position_, kToTheEnd);
    Reserve(static_cast<size_t>(position_ + expected));
    if (position_ > size_) {
        std::memset(bytes_.get() + size_, 0, static_cast<size_t>(position_) - size_);
        size_ = static_cast<size_t>(position_);
    }
    constexpr ULONGLONG kLargestRead = ULONGLONG{1} << 30;
    ULONGLONG read = 0;
    for (;;) {
        if (position_ == capacity_) {
            // The expected bytes are in; one more tells whether the file grew meanwhile.
            BYTE probe;
            if (file.Read(&probe, 1) == 0) {
                return read;
            }
            Write(&probe, 1);
            ++read;
            continue;
        }
        const auto wanted = static_cast<UINT>(std::min<ULONGLONG>(capacity_ - position_, kLargestRead));
        const UINT got = file.Read(bytes_.get() + position_, wanted);
        position_ += got;
        size_ = std::max(size_, static_cast<size_t>(position_));
        read += got;
        if (got < wanted) {
            return read;
        }
    }
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = 0;
    if (from == current) {
        base = static_cast<LONGLONG>(position_);
    } else if (from == end) {
        base = static_cast<LONGLONG>(size_);
    }
    if ((offset > 0 && base > std::numeric_limits<LONGLONG>::max() - offset) || base + offset < 0) {
        throw CFileException(CFileException::badSeek);
    }
    position_ = static_cast<ULONGLONG>(base + offset);
    return position_;
}

ULONGLONG CMemFile::GetLength() const {
    return size_;
}

void CMemFile::SetLength(ULONGLONG newLength) {
    if (newLength > kMemFileLimit) {
        throw CFileException(CFileException::diskFull);
    }
    ++revision_;
    Touch(newLength, kToTheEnd);
    const auto length = static_cast<size_t>(newLength);
    if (length > size_) {
        Reserve(length);
        std::memset(bytes_.get() + size_, 0, length - size_);
    }
    size_ = length;
    position_ = std::min(position_, newLength);
}

ULONGLONG CMemFile::GetPosition() const {
    return position_;
}
void CMemFile::Flush() {}

void CMemFile::Touch(ULONGLONG from, size_t to) {
    // A gap left by a seek past the end is zero-filled from the old end on.
    const size_t at = static_cast<size_t>(std::min<ULONGLONG>(from, size_));
    for (DerivedSlot& slot : derived_) {
        if (slot.unchangedBelow == slot.changedTo) {
            slot.changedTo = to;
        } else {
            slot.changedTo = std::max(slot.changedTo, to);
        }
        slot.unchangedBelow = std::min(slot.unchangedBelow, at);
    }
}

void CMemFile::StoreDerived(const void* owner, std::shared_ptr<void> value) {
    if (owner == nullptr) {
        return;
    }
    DerivedSlot* slot = nullptr;
    for (DerivedSlot& held : derived_) {
        if (held.owner == owner) {
            slot = &held;
        }
    }
    for (DerivedSlot& held : derived_) {
        if (!slot && held.owner == nullptr) {
            slot = &held;
        }
    }
    if (!slot) {
        slot = &derived_[nextSlot_];
        nextSlot_ = (nextSlot_ + 1) % kDerivedSlots;
    }
    *slot = {owner, size_, revision_, size_, size_, std::move(value)};
}

std::shared_ptr<void> CMemFile::Derived(const void* owner) const {
    for (const DerivedSlot& slot : derived_) {
        if (owner != nullptr && slot.owner == owner) {
            if (slot.length != size_ || slot.revision != revision_) {
                return nullptr;
            }
            return slot.value;
        }
    }
    return nullptr;
}

std::shared_ptr<void> CMemFile::DerivedEarlier(const void* owner, size_t* unchangedBelow) const {
    for (const DerivedSlot& slot : derived_) {
        if (owner != nullptr && slot.owner == owner) {
            *unchangedBelow = slot.unchangedBelow;
            return slot.value;
        }
    }
    *unchangedBelow = 0;
    return nullptr;
}

std::shared_ptr<void> CMemFile::DerivedChanged(const void* owner, DerivedChange* change) const {
    for (const DerivedSlot& slot : derived_) {
        if (owner != nullptr && slot.owner == owner) {
            change->from = slot.unchangedBelow;
            change->to = std::min(slot.changedTo, size_);
            change->shift = static_cast<ptrdiff_t>(size_) - static_cast<ptrdiff_t>(slot.length);
            return slot.value;
        }
    }
    *change = {0, size_, 0};
    return nullptr;
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    struct stat info {};
    if (path == nullptr || ::lstat(NativePathFromGbk(path).c_str(), &info) != 0) {
        return FALSE;
    }
    status.m_mtime = static_cast<long long>(info.st_mtime);
    status.m_size = static_cast<ULONGLONG>(info.st_size);
    status.m_attribute =
        static_cast<BYTE>((S_ISDIR(info.st_mode) ? 0x10 : 0) | ((info.st_mode & 0222) == 0 ? 0x01 : 0));
    status.m_szFullName = path;
    return TRUE;
}
