#pragma once
// The document: one drawing stream in memory and its way to and from disk.

#include "platform/base/Files.h"
#include "platform/wnd/DocView.h"

class CvelmoraDoc : public CDocument {
    DECLARE_DYNCREATE(CvelmoraDoc)
public:
    CvelmoraDoc();
    ~CvelmoraDoc() override;

    void Serialize(CArchive& ar) override;
    void SetTitle(LPCTSTR title) override;
    void SetPathName(LPCTSTR pathName, BOOL addToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR pathName) override;
    BOOL OnSaveDocument(LPCTSTR pathName) override;
    // Counts the changes, so that a recovery copy is taken only after one.
    void SetModifiedFlag(BOOL modified = TRUE) override;

    // A drawing stream in the store whose records end other than at an EndRecord is made whole by
    // the engine: its whole records kept, the rest dropped. The user is told once which file it was
    // (`shownName`) and how many elements were kept, and the document is marked modified, so that
    // nothing is lost in silence; the file itself is untouched until a save. TRUE when it was
    // repaired. Every way a stream comes in from outside goes through here.
    BOOL MakeStoreWhole(const CString& shownName);

    // Replaces the compacted image in the SaveBuffer by a picture of the current drawing;
    // FALSE, with the reason shown, when none can be made.
    BOOL ExportCurrentDrawing(class CvelmoraView& view, const CString& extension);

    CMemFile* DocumentStore;
    CMemFile* SaveBuffer;
    UINT OpenedFromPicture = 0;
    CString TitleCopy;
    UINT PrintingNow = 0;

    // The recovery copy (Recovery.h): its file stem, empty while there is none; the changes made
    // and the number of them the copy holds.
    CString RecoveryName;
    UINT ChangeCount = 0;
    UINT CopiedChangeCount = 0;
};

// Neither side of an exported picture may exceed this many pixels.
constexpr int LargestExportSide = 16384;

// The text after the last "." of a path; hasDot tells whether there was one and where.
CString PathExtension(const CString& path, int* dotIndex);
