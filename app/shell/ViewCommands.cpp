// The view's commands on both roads (menus and tool bars through the command table, the context
// menu straight to OnCommand), the tool selection with its dialogs, and the command updates.

#include "app/dialogs/FigureDialogs.h"
#include "app/dialogs/PartDialogs.h"
#include "app/dialogs/TextDialogs.h"
#include "app/shell/Resources.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
enum PictureLoad { PictureLoaded, PictureCancelled, PictureNoEncoder, PictureUnreadable, PictureSaveFailed };

bool InRange(UINT id, UINT first, UINT last) {
    return id >= first && id <= last;
}
} // namespace

void CvelmoraView::RunActionCommand(UINT id) {
    CDC* dc = FeedbackDC();
    const PageGeometryRecord& g = PageGeometry;
    const int r = zp7121(id, LastPoint[0], LastPoint[1], g.printableRect.left, g.printableRect.top, g.zoom,
                         g.tenthsMmPerPixelX, g.tenthsMmPerPixelY, dc, StoreFile, Journal, &State);
    ReleaseFeedbackDC(dc);
    if (State.actionPhase == PhaseComplete || State.actionPhase == PhaseCancelled) {
        FinishToolAction();
    }
    if (r == 1) {
        Invalidate(FALSE);
    }
}

int CvelmoraView::EditCommand(UINT id) {
    CClientDC dc(this);
    const SeriesCounters before = CopiedSeriesCounters();
    const int r = zp7126(id, StoreFile, &GlobalClipboard, Journal, PageGeometry.tenthsMmPerPixelX,
                         PageGeometry.tenthsMmPerPixelY, &dc, &State);
    KeepAdvancedCounters(before);
    return r;
}

BOOL CvelmoraView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = static_cast<UINT>(wParam & 0xFFFF);
    if ((wParam >> 16) != 0 || !StoreFile) {
        return CScrollView::OnCommand(wParam, lParam);
    }
    if (id == CommandOk && State.actionPhase == PhaseNone && State.armedTool != 0) {
        State.lastTool = State.armedTool;
        State.armedTool = 0;
        ToolButtonId = 0;
        return TRUE;
    }
    if (id == CommandOk || id == CommandCancel || id == CommandBackToAction) {
        RunActionCommand(id);
        return TRUE;
    }
    if (InRange(id, ID_TOOL_FIRST, ID_TOOL_LAST)) {
        if (EditCommand(CommandClearSelection) != 0) {
            Invalidate(FALSE);
        }
        ToolButtonId = State.armedTool = id;
        State.lastTool = 0;
        return TRUE;
    }
    if (InRange(id, CommandSelectAll, CommandDelete) || InRange(id, CommandBringToFront, CommandTurn45)) {
        CommitPendingAction();
        const int r = EditCommand(id);
        if (r != 0) {
            Invalidate(FALSE);
        }
        if (r == 2) {
            GetDocument()->SetModifiedFlag(TRUE);
        }
        return TRUE;
    }
    if (id == CommandMakePart) {
        CommitPendingAction();
        MakePart();
        return TRUE;
    }
    if (InRange(id, CommandSelectKindFirst, 33179)) {
        CommitPendingAction();
        if (EditCommand(id) != 0) {
            Invalidate(FALSE);
        }
        return TRUE;
    }
    if (InRange(id, CommandMoveByPoints, CommandMirrorInLine)) {
        CommitPendingAction();
        State.transformCommand = State.transformCommand == id ? 0 : id;
        return TRUE;
    }
    if (id == CommandEditText) {
        EditText();
        return TRUE;
    }
    if (id == CommandReplacePicture) {
        ChangePicture();
        return TRUE;
    }
    if (id == CommandElementProperties) {
        ShowElementProperties();
        return TRUE;
    }
    return CScrollView::OnCommand(wParam, lParam);
}

void CvelmoraView::ForwardToOnCommand(UINT id) {
    OnCommand(id, 0);
}

void CvelmoraView::MakePart() {
    CZpPartsNameDlg dialog(this);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    State.partPath.Format("%sparts/%s/%s.par", static_cast<const char*>(ProgramFolder),
                          static_cast<const char*>(dialog.FolderName),
                          static_cast<const char*>(dialog.NewName));
    // The part's image is built in a scratch file: the element clipboard keeps what was copied,
    // so that a later paste never reads a part file's head as records.
    CMemFile scratch(1024);
    CClientDC dc(this);
    const BYTE r = zp7126(CommandMakePart, StoreFile, &scratch, Journal, PageGeometry.tenthsMmPerPixelX,
                          PageGeometry.tenthsMmPerPixelY, &dc, &State);
    MessageBox(GbkFromUtf8(r != 0 ? "操作成功,部件保存于部件库中." : "转制操作错误,未创建新的部件."), nullptr,
               MB_OK);
}

int CvelmoraView::LoadPictureFile(CString& bytes, int* width, int* height) {
    CString filter;
    AppendImageFilters(filter, TRUE);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    dialog.m_ofn.strFilter = filter;
    dialog.m_ofn.strTitle = GbkFromUtf8("选择要使用的图片");
    dialog.m_ofn.strInitialDir.Format("%smap/", static_cast<const char*>(ProgramFolder));
    if (dialog.DoModal() != IDOK) {
        return PictureCancelled;
    }
    CLSID jpeg{};
    if (!GetEncoderClsid(L"image/jpeg", &jpeg)) {
        return PictureNoEncoder;
    }
    CString path = dialog.GetPathName();
    std::vector<WCHAR> wide(1024, 0);
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), 1024);
    Gdiplus::Bitmap picture(wide.data());
    if (picture.GetLastStatus() != Gdiplus::Ok || picture.GetWidth() == 0 || picture.GetHeight() == 0) {
        return PictureUnreadable;
    }
    int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    const double sx = w > 1024 ? 1024.0 / w : 1.0, sy = h > 768 ? 768.0 / h : 1.0;
    const double s = std::min(sx, sy);
    Gdiplus::Status saved;
    if (s < 1) {
        // A long thin picture keeps one pixel across: 3000 x 1 would truncate to no bitmap at all.
        w = std::max(1, static_cast<int>(w * s));
        h = std::max(1, static_cast<int>(h * s));
        Gdiplus::Bitmap fitted(w, h, picture.GetPixelFormat());
        Gdiplus::Graphics graphics(&fitted);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(&picture, 0, 0, w, h);
        saved = fitted.Save(&bytes, &jpeg);
    } else {
        saved = picture.Save(&bytes, &jpeg);
    }
    if (saved != Gdiplus::Ok) {
        return PictureSaveFailed;
    }
    *width = w;
    *height = h;
    return PictureLoaded;
}

void CvelmoraView::ChangePicture() {
    CString bytes;
    int w = 0, h = 0;
    const int loaded = LoadPictureFile(bytes, &w, &h);
    if (loaded == PictureUnreadable) {
        MessageBox(GbkFromUtf8("不是正确的图像文件格式."), nullptr, MB_OK);
    }
    if (loaded != PictureLoaded) {
        return;
    }
    State.pictureBytes = bytes;
    if (zp7180(1, StoreFile, Journal, &State) == 1) {
        GetDocument()->SetModifiedFlag(TRUE);
        Invalidate(FALSE);
    }
}

void CvelmoraView::EditText() {
    FontBlock font{};
    if (zp7183(0, StoreFile, Journal, &State, &font) != 1) {
        return;
    }
    CString text;
    int answer = IDCANCEL;
    if (State.deleteSources == ElementText) {
        CTextEditDlg dialog(this);
        dialog.EditFont = &font;
        dialog.EditText = State.text;
        answer = dialog.DoModal();
        text = dialog.EditText;
    } else if (State.deleteSources == ElementDimension) {
        CTextEditDlg1 dialog(this);
        dialog.EditFont = &font;
        dialog.EditText = State.text;
        answer = dialog.DoModal();
        text = dialog.EditText;
    } else if (State.deleteSources == ElementNumberedPoint || State.deleteSources == ElementAnnotation) {
        CTextEditDlg2 dialog(this);
        dialog.EditFont = &font;
        dialog.EditText = State.text;
        dialog.PointNumber = State.labelNumber;
        answer = dialog.DoModal();
        text = dialog.EditText;
        if (answer == IDOK) {
            State.labelNumber = dialog.PointNumber;
        }
    }
    if (answer != IDOK) {
        return;
    }
    State.text = text;
    State.font = font;
    if (zp7183(1, StoreFile, Journal, &State, &State.font) == 1) {
        GetDocument()->SetModifiedFlag(TRUE);
        Invalidate(FALSE);
    }
    RefreshAttributeBar(2);
}

void CvelmoraView::OnSelectTool(UINT id) {
    if (!StoreFile) {
        return;
    }
    ToolButtonId = ToolButtonId == id ? 0 : id;
    if (ToolButtonId == State.armedTool) {
        return;
    }
    OnCommand(CommandClearSelection, 0);
    State.armedTool = ToolButtonId;
    // The cursor's reason changed while the pointer may stand still over the view.
    struct AskCursorAgain {
        ~AskCursorAgain() { RefreshCursor(); }
    } askCursorAgain;
    auto drop = [this](const char* message) {
        if (message) {
            MessageBox(GbkFromUtf8(message), nullptr, MB_OK);
        }
        ToolButtonId = 0;
        State.armedTool = 0;
    };
    if (State.armedTool == ElementNumberedPoint || State.armedTool == ElementAnnotation) {
        ShowToolSeries(State.armedTool);
    } else if (State.armedTool == ElementPicture) {
        int w = 0, h = 0;
        CString bytes;
        switch (LoadPictureFile(bytes, &w, &h)) {
        case PictureCancelled:
            drop(nullptr);
            return;
        case PictureNoEncoder:
            drop("不能进行jpeg文件格式转换.");
            return;
        case PictureUnreadable:
            drop("不是正确的图像文件格式.");
            return;
        case PictureSaveFailed:
            drop("jpeg文件流错误.");
            return;
        default:
            break;
        }
        State.pictureBytes = bytes;
        State.points[2] = {h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.0f,
                           static_cast<float>(h)};
    } else if (State.armedTool == ElementRayFigure) {
        CZpDeriveFromDlg dialog(this);
        dialog.ButtonFont = &ViewFont;
        if (dialog.DoModal() != IDOK) {
            drop(nullptr);
            return;
        }
        State.rayCount = static_cast<uint32_t>(std::clamp(std::atoi(dialog.RayCountText), 3, 254));
        const int subtype = dialog.ChosenIndex;
        State.toolOption = static_cast<uint32_t>(subtype);
        if (subtype < 0 || subtype > 5) {
            drop("射线与圆衍生图形设置错误");
        }
    } else if (State.armedTool == ElementPartFigure) {
        RunViewOperation(0);
    }
}

void CvelmoraView::RunViewOperation(BYTE mode) {
    RunViewOperation(mode, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
}

void CvelmoraView::ChoosePart() {
    CZpPartsDlg dialog(this);
    dialog.ButtonFont = &ViewFont;
    const int answer = dialog.DoModal();
    const int index = dialog.ChosenIndex;
    // A choice outside the dialog's lists is no part: the tool is dropped as for Cancel.
    if (answer != IDOK || index < 0 || static_cast<size_t>(index) >= dialog.PartPaths.size() ||
        static_cast<size_t>(index) >= dialog.PartWidths.size() ||
        static_cast<size_t>(index) >= dialog.PartHeights.size()) {
        ToolButtonId = 0;
        State.armedTool = 0;
        return;
    }
    State.toolOption = dialog.ExplodePart ? 1 : 0;
    State.partPath.Empty();
    State.partPath = dialog.PartPaths[static_cast<size_t>(index)];
    const UINT w = dialog.PartWidths[static_cast<size_t>(index)],
               h = dialog.PartHeights[static_cast<size_t>(index)];
    State.points[2] = {h != 0 ? static_cast<float>(w) / static_cast<float>(h) : 0.0f, static_cast<float>(h)};
    if (State.partPath.IsEmpty()) {
        AfxMessageBox(GbkFromUtf8("读部件库路径错误"), MB_OK);
        ToolButtonId = 0;
        State.armedTool = 0;
    }
}

void CvelmoraView::OnUpdateToolCommand(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetCheck(ToolButtonId == ui->m_nID ? 1 : 0);
}

void CvelmoraView::OnUpdateEditCommand(CCmdUI* ui) {
    ui->Enable(State.selectedCount != 0);
}

void CvelmoraView::OnUpdatePasteCommand(CCmdUI* ui) {
    ui->Enable(GlobalClipboard.GetLength() != 0);
}

void CvelmoraView::OnUpdateTransformCommand(CCmdUI* ui) {
    if (State.selectedCount != 0) {
        ui->Enable(TRUE);
        ui->SetCheck(State.transformCommand == ui->m_nID ? 1 : 0);
    } else {
        ui->SetCheck(0);
        ui->Enable(FALSE);
    }
}

void CvelmoraView::OnUpdateSelectByKind(CCmdUI* ui) {
    ui->Enable(StoreFile && zp7211(StoreFile) != 0);
}

void CvelmoraView::OnUpdateAlwaysEnabled(CCmdUI* ui) {
    ui->Enable(TRUE);
}
