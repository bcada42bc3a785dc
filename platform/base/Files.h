#pragma once
// Files of the Windows-shaped surface. The store's walks rely on these rules: Read returns the bytes
// read (short at the end, 0 at or past it) and never throws there; Write extends the file and
// zero-fills a gap between the old end and the position; Seek never allocates and throws on a
// negative position; SetLength truncates or zero-extends and keeps the position within the file.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <memory>
#include <vector>

class CException {
public:
    virtual ~CException() = default;
    // Kept for callers written in the framework's style; exceptions travel by value here.
    void Delete() {}
};

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(int cause = none, int osError = 0, const char* fileName = nullptr);

    int m_cause;
    int m_lOsError;
    CString m_strFileName;
};

// The exception cause of a system error number.
int CauseFromErrno(int error);

// What CFile::GetStatus reports of a path.
struct CFileStatus {
    long long m_mtime = 0; // seconds since the epoch
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0; // 0x01 read-only, 0x10 directory
    CString m_szFullName;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    CFile(const char* path, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False (and the cause in *error) when the file cannot be opened; never throws.
    virtual BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    virtual void Abort();
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();

    ULONGLONG SeekToEnd();
    void SeekToBegin();

    // False when the path cannot be examined (missing, unreadable folder).
    static BOOL GetStatus(const char* path, CFileStatus& status);

    CString GetFilePath() const;
    CString GetFileName() const;
    CString GetFileTitle() const;
    bool IsOpen() const;

protected:
    int fd_ = -1;
    CString path_;
};

// A file in memory. Growth is geometric whatever nGrowBytes says, so large copies stay linear.
class CMemFile : public CFile {
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    ~CMemFile() override;

    BOOL Open(const char* path, UINT openFlags, CFileException* error = nullptr) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;

    // The bytes held, for callers that hand them on whole (picture decoding, saving).
    const BYTE* Data() const { return bytes_.get(); }
    // The same bytes for a change in place below GetLength(), which counts as a write anywhere (the
    // revision moves on and no byte counts as unchanged); the pointer holds until the next write,
    // length change or close.
    BYTE* DataForEdit() {
        ++revision_;
        Touch(0, size_);
        return bytes_.get();
    }
    // Seek(position, begin) for a walk over Data() that stops at many places a second.
    void MoveTo(ULONGLONG position) { position_ = position; }
    // Reads the rest of `file` in at the position, straight into the buffer, which is sized once
    // from the file's length (a file that changes meanwhile gives what it holds); the bytes read.
    ULONGLONG ReadFrom(CFile& file);

    // Counts the changes of the bytes held: every write, length change and close moves it on.
    ULONGLONG Revision() const { return revision_; }
    // A few slots for what callers derive from the bytes held (a table over the records, say), one
    // an owner. Derived hands a value back only to its owner and only while the length and the
    // revision are those it was stored at, so a stale table is never seen.
    void StoreDerived(const void* owner, std::shared_ptr<void> value);
    std::shared_ptr<void> Derived(const void* owner) const;
    // The owner's value however the bytes changed since it was stored, for a table that can bring
    // itself up to date: every byte below *unchangedBelow is as it was then (a write, a length
    // change or a close since lowers the mark to where it began).
    std::shared_ptr<void> DerivedEarlier(const void* owner, size_t* unchangedBelow) const;
    // What may differ since the owner's value was stored: the bytes [from, to) of those held now.
    // Below `from` the bytes are as they were; from `to` on they are those that stood `shift`
    // bytes earlier (before a length change, which keeps no bytes behind it, to is the length).
    // Nothing changed when from == to == the length and shift is 0.
    struct DerivedChange {
        size_t from = 0;
        size_t to = 0;
        ptrdiff_t shift = 0;
    };
    std::shared_ptr<void> DerivedChanged(const void* owner, DerivedChange* change) const;

private:
    // Grows the buffer to hold at least `size` bytes, keeping the bytes held; new room is left
    // uninitialised, since every byte below size_ has been written or zero-filled.
    void Reserve(size_t size);

    std::unique_ptr<BYTE[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    ULONGLONG position_ = 0;
    ULONGLONG revision_ = 0;
    // Every change widens the changed span of the slots by the bytes [from, to) it touches; a
    // change that may move the length keeps no bytes behind it and passes kToTheEnd.
    static constexpr size_t kToTheEnd = static_cast<size_t>(-1);
    void Touch(ULONGLONG from, size_t to);

    struct DerivedSlot {
        const void* owner = nullptr;
        size_t length = 0;
        ULONGLONG revision = 0;
        size_t unchangedBelow = 0;
        // Where the changed span ends in the bytes held now, or kToTheEnd; equal to unchangedBelow
        // while nothing has changed.
        size_t changedTo = 0;
        std::shared_ptr<void> value;
    };
    static constexpr size_t kDerivedSlots = 4;
    DerivedSlot derived_[kDerivedSlots];
    size_t nextSlot_ = 0; // the slot a new owner takes when all are held
};
