#pragma once
// Recovery copies of modified documents, so that a crash, a dead battery or a killed process does
// not take unsaved work with it. While a document has changes that are not saved (a new one that
// was never saved included), its stream is copied at most once an interval and only after a
// change, into the user's private data folder (velmora/recovery, mode 0700, files 0600), with a
// small side file naming the document, its path and the process. The copy is taken on the
// user-interface thread (one memory copy) and written on the platform's background writer through
// the safe save, so a large document never freezes the view and a crash mid-write leaves the
// previous copy whole. A save, a confirmed close and a normal exit delete the document's copy.
// At the next start, copies left by a process that no longer runs are offered in one dialog;
// chosen ones open through the document's own open path (so a damaged copy is repaired as a
// damaged document is) as modified documents titled after their original.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <memory>
#include <string>
#include <vector>

class BackgroundWriter;
class CvelmoraDoc;
class CWinApp;
class CWnd;

// The timer of the main frame that takes the copies.
constexpr UINT_PTR RecoveryTimerId = 0x5EC0;

struct RecoveryCopy {
    CString name;   // file stem in the recovery folder
    CString title;  // the document's title when copied
    CString path;   // the document's own path; empty for a document never saved
    long long time = 0; // seconds since the epoch
    long long size = 0; // bytes of the copied stream
};

class RecoveryCopies {
public:
    // Reads the interval (INI section "Recovery", entry "Interval", seconds; 0 turns recovery off)
    // and starts the copies on the main frame's timer; does nothing when recovery is off or the
    // folder cannot be made.
    static void Start(CWinApp& app);
    // Finishes the writes under way; the copies of open documents stay (their documents delete them
    // when they close).
    static void Stop();
    // Null while recovery is off.
    static RecoveryCopies* Active();

    // Documents tell when they come, change, are saved and go.
    static void Track(CvelmoraDoc& doc);
    static void Untrack(CvelmoraDoc& doc);
    static void Saved(CvelmoraDoc& doc);

    // Copies every document changed since its last copy; forgets those that are no longer modified.
    void Tick();
    // Copies left by processes that no longer run, oldest first.
    std::vector<RecoveryCopy> LeftCopies() const;
    // The start-up dialog over LeftCopies, and the question about the declined ones.
    void OfferLeftCopies();

    const CString& Folder() const { return folder_; }
    CString StreamPath(const CString& name) const { return folder_ + "/" + name + ".stream"; }
    CString SidePath(const CString& name) const { return folder_ + "/" + name + ".side"; }
    BackgroundWriter& Writer() { return *writer_; }

    RecoveryCopies(const CString& folder, UINT intervalSeconds);
    ~RecoveryCopies();

private:
    void Copy(CvelmoraDoc& doc);
    void WriteSide(CvelmoraDoc& doc, long long size);
    void Remove(CvelmoraDoc& doc);
    void Recover(const RecoveryCopy& copy);

    CString folder_;
    UINT interval_;
    std::string process_;
    UINT nextName_ = 0;
    std::unique_ptr<BackgroundWriter> writer_;
    std::vector<CvelmoraDoc*> docs_;
};
