// The view's side of undo and redo: the commands and their enabling, the walk over the journal
// entry by entry through the engine's applier, and the step names of the drop-down.

#include "Delvane.h"
#include "app/shell/UndoDropDown.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "engine/store/UndoRecords.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

namespace {
enum : BYTE { UndoDirection = 1, RedoDirection = 2 };

bool IsEngineEntry(uint32_t type) {
    return type >= UndoElementAdded && type <= UndoLabelChanged;
}

// The step name of an entry by its head; null for the reserved types, which the list reads over.
const char* StepName(uint32_t type, const BYTE* head) {
    switch (type) {
    case UndoElementAdded:
        return "新建图元";
    case UndoElementsDeleted:
        return "删除图元";
    case UndoElementsCut:
        return "剪切图元";
    case UndoElementsPasted:
        return "粘贴图元";
    case UndoElementTransformed: {
        static const char* const names[] = {"调整",     "移动",     "旋转",     "水平翻转",
                                            "垂直翻转", "45度旋转", "90度旋转", "180度旋转"};
        const BYTE code = head[offsetof(UndoTransformHead, transformCode)];
        return code < 8 ? names[code] : "调整";
    }
    case UndoAttributeChanged:
        return "更改图元属性";
    case UndoSelectionChanged:
        return head[offsetof(UndoSelectionHead, selectFlag)] == 1 ? "选中图元" : "清除选中图元";
    case UndoTextChanged:
    case UndoLabelChanged:
        return "更改文本属性";
    case UndoPictureChanged:
        return "更改图片属性";
    case UndoOrderChanged:
        return "图层移动";
    default:
        return nullptr;
    }
}
} // namespace

BOOL CvelmoraView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nID == ID_EDIT_UNDO || nID == ID_EDIT_REDO) {
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* cmdUI = static_cast<CCmdUI*>(pExtra);
            nID == ID_EDIT_UNDO ? OnUpdateEditUndo(cmdUI) : OnUpdateEditRedo(cmdUI);
            return TRUE;
        }
        if (nCode == CN_COMMAND) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            nID == ID_EDIT_UNDO ? OnEditUndo() : OnEditRedo();
            return TRUE;
        }
    }
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CvelmoraView::OnUpdateEditUndo(CCmdUI* cmdUI) {
    cmdUI->Enable(Journal && Journal->GetLength() != 0 && Journal->GetPosition() != 0);
}

void CvelmoraView::OnUpdateEditRedo(CCmdUI* cmdUI) {
    cmdUI->Enable(Journal && Journal->GetLength() != 0 && Journal->GetPosition() < Journal->GetLength());
}

void CvelmoraView::OnEditUndo() {
    if (!CommitPendingAction()) {
        UndoSteps(1);
    }
}

void CvelmoraView::OnEditRedo() {
    if (!CommitPendingAction()) {
        RedoSteps(1);
    }
}

bool CvelmoraView::ReplayJournalRecord(BYTE direction, BYTE* appliedFlag) {
    CvelmoraDoc* doc = GetDocument();
    if (!Journal || !doc) {
        return false;
    }
    try {
        uint32_t type = 0;
        if (Journal->Read(&type, sizeof(type)) < sizeof(type)) {
            Journal = nullptr;
            return false;
        }
        Journal->Seek(-4, CFile::current);
        if (IsEngineEntry(type)) {
            const BYTE result = zp7150(doc->DocumentStore, Journal, type, direction);
            *appliedFlag = 1;
            if (result == 0) {
                Journal = nullptr;
                return false;
            }
            return true;
        }
        // Reserved entries are read over; anything else means the journal is not ours to trust.
        UndoEntryExtent extent;
        const ULONGLONG start = Journal->GetPosition();
        if (UndoHeadSize(type) == 0 || !ReadUndoEntryExtent(*Journal, start, &extent)) {
            Journal = nullptr;
            return false;
        }
        Journal->Seek(static_cast<LONGLONG>(start + extent.length - sizeof(UndoEntryLength)), CFile::begin);
        return true;
    } catch (const CFileException&) {
        Journal = nullptr;
        return false;
    }
}

void CvelmoraView::UndoSteps(UINT count) {
    BYTE applied = 0;
    try {
        for (UINT i = 0; i < count && Journal; ++i) {
            UndoEntryExtent extent;
            if (!StepUndoEntryBack(*Journal, &extent)) {
                Journal = nullptr;
                break;
            }
            const ULONGLONG start = Journal->GetPosition();
            if (!ReplayJournalRecord(UndoDirection, &applied)) {
                break;
            }
            Journal->Seek(static_cast<LONGLONG>(start), CFile::begin);
        }
    } catch (const CFileException&) {
        Journal = nullptr;
    }
    FinishWalk(applied);
}

void CvelmoraView::RedoSteps(UINT count) {
    BYTE applied = 0;
    try {
        for (UINT i = 0; i < count && Journal; ++i) {
            const ULONGLONG start = Journal->GetPosition();
            if (start >= Journal->GetLength()) {
                break;
            }
            UndoEntryExtent extent;
            if (!StepUndoEntryForward(*Journal, &extent)) {
                Journal = nullptr;
                break;
            }
            Journal->Seek(static_cast<LONGLONG>(start), CFile::begin);
            if (!ReplayJournalRecord(RedoDirection, &applied)) {
                break;
            }
            Journal->Seek(static_cast<LONGLONG>(start + extent.length), CFile::begin);
        }
    } catch (const CFileException&) {
        Journal = nullptr;
    }
    FinishWalk(applied);
}

void CvelmoraView::FinishWalk(BYTE appliedFlag) {
    // Also after a walk stopped by a failed entry: what was applied before it stays applied.
    CvelmoraDoc* doc = GetDocument();
    if (appliedFlag != 1 || !doc) {
        return;
    }
    zp7151(doc->DocumentStore, &State);
    doc->SetModifiedFlag(TRUE);
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
    }
}

void CvelmoraView::UndoRedoSteps(BYTE mode, UINT count) {
    if (CZpUndoRedoWnd* dropDown = CZpUndoRedoWnd::Instance()) {
        dropDown->HidePopupAndFocusView();
    }
    mode == 1 ? UndoSteps(count) : RedoSteps(count);
}

bool CvelmoraView::FillUndoRedoList(CListBox* list, BYTE mode) {
    if (!Journal) {
        return false;
    }
    list->ResetContent();
    const ULONGLONG cursor = Journal->GetPosition();
    bool failed = false, refused = false;
    try {
        if (mode == 1) {
            Journal->SeekToBegin();
        }
        while (!(mode == 1 && Journal->GetPosition() >= cursor)) {
            uint32_t type = 0;
            if (Journal->Read(&type, sizeof(type)) < sizeof(type)) {
                break;
            }
            Journal->Seek(-4, CFile::current);
            const uint32_t headSize = UndoHeadSize(type);
            BYTE head[LargestUndoHeadSize];
            if (headSize == 0 || Journal->Read(head, headSize) != headSize) {
                failed = true;
                break;
            }
            if (const char* name = StepName(type, head)) {
                const CString text = GbkFromUtf8(name);
                const int index = mode == 1 ? list->InsertString(0, text) : list->AddString(text);
                if (index < 0) {
                    refused = true;
                    break;
                }
            }
            Journal->Seek(static_cast<LONGLONG>(UndoDataSize(type, head) + sizeof(UndoEntryLength)),
                          CFile::current);
        }
    } catch (const CFileException&) {
        failed = true;
    }
    if (failed) {
        Journal = nullptr;
        return false;
    }
    Journal->Seek(static_cast<LONGLONG>(cursor), CFile::begin);
    return !refused;
}
