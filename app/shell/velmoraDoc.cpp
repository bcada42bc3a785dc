#include "app/shell/velmoraDoc.h"

#include "Delvane.h"
#include "app/shell/Recovery.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WndDC.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CvelmoraDoc, CDocument)

// The picture test's copy of the path in wide characters, as GDI+ takes file names.
WCHAR WidePathBuffer[1024];

namespace {
constexpr UINT ChunkSize = 2000;

void CopyInChunks(CFile& from, CFile& to) {
    char chunk[ChunkSize];
    for (;;) {
        UINT n = from.Read(chunk, ChunkSize);
        to.Write(chunk, n);
        if (n < ChunkSize) {
            return;
        }
    }
}
} // namespace

CString PathExtension(const CString& path, int* dotIndex) {
    int dot = path.ReverseFind('.');
    if (dotIndex) {
        *dotIndex = dot;
    }
    return dot >= 0 ? path.Mid(dot + 1) : CString();
}

CvelmoraDoc::CvelmoraDoc() : DocumentStore(new CMemFile(1024)), SaveBuffer(new CMemFile(1024)) {
    RecoveryCopies::Track(*this);
}

CvelmoraDoc::~CvelmoraDoc() {
    // Closing a document is a confirmed close or a normal exit: its recovery copy goes.
    RecoveryCopies::Untrack(*this);
    SaveBuffer->Close();
    DocumentStore->Close();
    delete SaveBuffer;
    delete DocumentStore;
}

void CvelmoraDoc::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        // Straight from the file into the store, sized once: a large document is copied once.
        DocumentStore->SeekToBegin();
        DocumentStore->ReadFrom(*ar.GetFile());
    } else {
        SaveBuffer->SeekToBegin();
        CopyInChunks(*SaveBuffer, *ar.GetFile());
    }
}

void CvelmoraDoc::SetTitle(LPCTSTR title) {
    TitleCopy.Format("%s", title ? title : "");
    CDocument::SetTitle(title);
}

void CvelmoraDoc::SetPathName(LPCTSTR pathName, BOOL addToMRU) {
    CString path(pathName ? pathName : "");
    int dot = -1;
    CString ext = PathExtension(path, &dot);
    if (dot == 0) {
        CDocument::SetPathName(path, FALSE);
    } else if (dot > 0 && ext.CompareNoCase("zpd") == 0) {
        CDocument::SetPathName(path, addToMRU);
    } else if (OpenedFromPicture == 1) {
        CDocument::SetPathName(path, FALSE);
    } else {
        // After a picture export the document has no file of its own: the title stays and the next
        // Save asks for a name. (A path in the export folder could name another drawing there.)
        m_strPathName.Empty();
    }
}

BOOL CvelmoraDoc::OnNewDocument() {
    if (NewDocumentFromDialog && !NewDocumentTitle.IsEmpty()) {
        SetTitle(NewDocumentTitle);
    }
    return CDocument::OnNewDocument();
}

BOOL CvelmoraDoc::OnOpenDocument(LPCTSTR pathName) {
    if (GetFileAttributes(pathName) == INVALID_FILE_ATTRIBUTES) {
        return FALSE;
    }
    if (!CDocument::OnOpenDocument(pathName)) {
        return FALSE;
    }
    if (DocumentStore->GetLength() == 0) {
        return FALSE;
    }
    if (zp7101(DocumentStore, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) {
        MakeStoreWhole(pathName);
        return TRUE;
    }
    int dot = -1;
    CString ext = PathExtension(CString(pathName), &dot);
    if (dot < 0 || ext.CompareNoCase("zpd") == 0) {
        return FALSE;
    }
    // A path too long for the buffer converts to nothing, which no picture reader accepts.
    std::memset(WidePathBuffer, 0, sizeof WidePathBuffer);
    MultiByteToWideChar(CP_ACP, 0, pathName, -1, WidePathBuffer, 1024);
    Gdiplus::Bitmap picture(WidePathBuffer);
    if (picture.GetLastStatus() != Gdiplus::Ok) {
        return FALSE;
    }
    OpenedFromPicture = 1;
    return TRUE;
}

BOOL CvelmoraDoc::MakeStoreWhole(const CString& shownName) {
    UINT kept = 0;
    if (zp7195(DocumentStore, &kept) != 2) {
        return FALSE;
    }
    SetModifiedFlag(TRUE);
    CString text;
    text.Format(GbkFromUtf8("文件 %s 已损坏: 保留了其中完整的 %u 个图元, 其后无法读出的内容已舍弃. "
                            "保存之前原文件不会被改动."),
                shownName.GetString(), kept);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CvelmoraDoc::OnSaveDocument(LPCTSTR pathName) {
    BOOL wasModified = IsModified();
    CvelmoraView* view = nullptr;
    POSITION pos = GetFirstViewPosition();
    while (pos && !view) {
        view = dynamic_cast<CvelmoraView*>(GetNextView(pos));
    }
    if (view) {
        view->WriteBackDrawingSetBlock(*DocumentStore);
    }
    SaveBuffer->SetLength(0);
    // A damaged store yields no compacted image: nothing is written, the old file stays.
    BYTE compacted = zp7108(DocumentStore, SaveBuffer);
    if (compacted == 0 || SaveBuffer->GetLength() == 0) {
        AfxMessageBox(GbkFromUtf8("保存失败: 文档数据已损坏, 原文件未被改动."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString path(pathName ? pathName : "");
    int dot = -1;
    CString ext = PathExtension(path, &dot);
    if (dot == 0) {
        return FALSE;
    }
    if (dot > 0 && ext.CompareNoCase("zpd") == 0) {
        wasModified = FALSE;
    } else {
        // A picture of the current drawing; without a view there is nothing to render it with.
        if (!view || !ExportCurrentDrawing(*view, ext)) {
            return FALSE;
        }
    }
    if (!CDocument::OnSaveDocument(pathName)) {
        return FALSE;
    }
    if (wasModified) {
        SetModifiedFlag(TRUE);
    }
    RecoveryCopies::Saved(*this);
    return TRUE;
}

void CvelmoraDoc::SetModifiedFlag(BOOL modified) {
    if (modified) {
        ++ChangeCount;
    }
    CDocument::SetModifiedFlag(modified);
}

BOOL CvelmoraDoc::ExportCurrentDrawing(CvelmoraView& view, const CString& extension) {
    CClientDC client(&view);
    CMemFile scratch(1024);
    RECT box{};
    if (zp7109(SaveBuffer, &scratch, view.PageGeometry.tenthsMmPerPixelX, view.PageGeometry.tenthsMmPerPixelY,
               &client, &box) == 1) {
        scratch.SeekToBegin();
        SaveBuffer->SetLength(0);
        CopyInChunks(scratch, *SaveBuffer);
    }
    // The engine's box of a drawing without visible elements is inverted; far-apart elements
    // would need a bitmap beyond memory.
    if (box.right <= box.left || box.bottom <= box.top) {
        AfxMessageBox(GbkFromUtf8("当前图中没有可导出的图元."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (box.right - box.left > LargestExportSide || box.bottom - box.top > LargestExportSide) {
        AfxMessageBox(GbkFromUtf8("图片尺寸过大,不能导出."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!view.ExportPicture(extension, SaveBuffer, box)) {
        AfxMessageBox(GbkFromUtf8("保存图片失败,文件未写入."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
