#include "engine/interact/ContextMenu.h"

#include "Delvane.h"
#include "engine/interact/ConstructionPreview.h"
#include "engine/interact/MouseKeyExports.h"
#include "engine/interact/SelectionState.h"
#include "engine/interact/Snap.h"
#include "engine/interact/ToolSteps.h"
#include "engine/interact/WindowSelection.h"
#include "engine/store/LibraryFrame.h"
#include "engine/store/StreamHead.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/Menu.h"

#include <memory>

namespace {

// Appends while every earlier append succeeded.
class MenuFiller {
public:
    explicit MenuFiller(CMenu& menu) : menu_(menu) {}

    void Entry(UINT id, const char* utf8, bool enabled = true, bool checked = false) {
        if (ok_) {
            const UINT flags =
                MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED) | (checked ? UINT(MF_CHECKED) : 0u);
            ok_ = menu_.AppendMenu(flags, id, GbkFromUtf8(utf8)) != FALSE;
        }
    }
    void Separator() {
        if (ok_) {
            ok_ = menu_.AppendMenu(MF_SEPARATOR) != FALSE;
        }
    }
    // The submenu stays alive through the reference the popup takes on it.
    void Submenu(const char* utf8, CMenu& submenu) {
        if (ok_) {
            ok_ = menu_.AppendMenu(MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu.GetSafeHmenu()),
                                   GbkFromUtf8(utf8)) != FALSE;
        }
    }
    void Fail() { ok_ = false; }
    bool Ok() const { return ok_; }

private:
    CMenu& menu_;
    bool ok_ = true;
};

constexpr const char* KindNames[ElementKindCount] = {
    "线段",   "手绘线段", "圆",     "圆弧",       "椭圆", "半椭圆", "矩形", "BEZIER曲线",       "样条曲线",
    "字符串", "填充",     "注释线", "尺寸标注线", "点",   "点序",   "图片", "射线与圆衍生图形", "部件库图形",
};

constexpr const char* RepeatNames[ElementKindCount] = {
    "重复线段",     "重复手绘线",     "重复画圆",     "重复圆弧", "重复椭圆", "重复半椭圆",
    "重复矩形",     "重复bezier曲线", "重复样条曲线", "重复文字", "重复填充", "重复注释线",
    "重复尺寸标注", "重复画点",       "重复点序",     "重复图片", nullptr,    "重复部件",
};

constexpr const char* RayFigureRepeatNames[6] = {"重复射线",   "重复射线圆",   "重复射线双圆",
                                                 "重复多边形", "重复多边星形", "重复釜齿"};

bool HasTwoCircles(uint32_t subtype) {
    return subtype == RaysBetweenCircles || subtype == StarPolygon || subtype == SawTeeth;
}

// The entries offered while an action runs.
void FillRunningAction(MenuFiller& menu, const ToolState& state) {
    bool offerOk = true;
    switch (state.armedTool) {
    case 0:
        break;
    case ElementPoint:
    case ElementNumberedPoint:
        menu.Entry(CommandBackToAction, "返回");
        return;
    case ElementLine:
    case ElementArc:
    case ElementEllipse:
    case ElementHalfEllipse:
    case ElementSpline:
    case ElementAnnotation:
    case ElementDimension:
        offerOk = state.stepCount != 0;
        break;
    case ElementBezier:
        offerOk = state.stepCount > 1;
        break;
    case ElementRayFigure:
        offerOk = !HasTwoCircles(state.toolOption) || state.stepCount != 0;
        break;
    default:
        break;
    }
    if (offerOk) {
        menu.Entry(CommandOk, "确定");
    }
    menu.Entry(CommandCancel, "取消");
    menu.Separator();
    menu.Entry(CommandBackToAction, "返回");
}

const char* RepeatName(const ToolState& state) {
    if (state.lastTool == ElementRayFigure) {
        return state.toolOption < 6 ? RayFigureRepeatNames[state.toolOption] : nullptr;
    }
    return RepeatNames[state.lastTool - FirstElementKind];
}

bool StoreHasElements(CFile* store) {
    if (!store) {
        return false;
    }
    auto head = std::make_unique<DrawingSetBlock>();
    if (!ReadDrawingSetBlock(*store, head.get())) {
        return false;
    }
    return store->GetLength() > ULONGLONG(HeadSize) + head->trailingLength + sizeof(EndRecord);
}

// The select-by-kind and clear-by-kind submenus, or their grayed stand-ins in an empty document.
void KindSubmenu(MenuFiller& menu, const char* title, UINT firstId, UINT grayedId, bool hasElements) {
    if (!hasElements) {
        menu.Entry(grayedId, title, false);
        return;
    }
    CMenu submenu;
    bool filled = submenu.CreatePopupMenu() != FALSE;
    MenuFiller kinds(submenu);
    for (int k = 0; filled && k < ElementKindCount; ++k) {
        kinds.Entry(firstId + static_cast<UINT>(k), KindNames[k]);
        filled = kinds.Ok();
    }
    if (!filled) {
        menu.Fail();
        return;
    }
    menu.Submenu(title, submenu);
}

void FillIdle(MenuFiller& menu, CFile* store, CFile* clipboard, const ToolState& state) {
    if (IsElementKind(state.lastTool)) {
        if (const char* name = RepeatName(state)) {
            menu.Entry(state.lastTool, name);
        }
        menu.Separator();
    }
    const bool selected = state.selectedCount != 0;
    if (state.selectedCount == 1) {
        switch (state.singleSelectionKind) {
        case ElementText:
        case ElementAnnotation:
        case ElementDimension:
        case ElementNumberedPoint:
            menu.Entry(CommandEditText, "文字编辑");
            menu.Separator();
            break;
        case ElementPicture:
            menu.Entry(CommandReplacePicture, "图片替换");
            menu.Separator();
            break;
        default:
            break;
        }
    }
    const bool hasElements = StoreHasElements(store);
    menu.Entry(CommandSelectAll, "全选", hasElements);
    menu.Entry(CommandClearSelection, "清除选中", selected);
    menu.Separator();
    KindSubmenu(menu, "选择图元", CommandSelectKindFirst, CommandSelectElementsGrayed, hasElements);
    KindSubmenu(menu, "清除图元选择", CommandDeselectKindFirst, CommandClearElementsGrayed, hasElements);
    menu.Separator();
    menu.Entry(CommandCut, "剪切", selected);
    menu.Entry(CommandCopy, "复制", selected);
    menu.Entry(CommandPaste, "粘贴", clipboard && clipboard->GetLength() != 0);
    menu.Entry(CommandDelete, "删除", selected);
    menu.Separator();
    menu.Entry(CommandMoveByPoints, "按点移动", selected,
               selected && state.transformCommand == CommandMoveByPoints);
    menu.Entry(CommandRotateAboutPoint, "按点旋转", selected,
               selected && state.transformCommand == CommandRotateAboutPoint);
    menu.Entry(CommandMirrorInLine, "按线镜像", selected,
               selected && state.transformCommand == CommandMirrorInLine);
    menu.Separator();
    menu.Entry(CommandFlipHorizontal, "水平翻转", selected);
    menu.Entry(CommandFlipVertical, "垂直翻转", selected);
    menu.Separator();
    menu.Entry(CommandTurn45, "45度旋转", selected);
    menu.Entry(CommandTurn90, "90度旋转", selected);
    menu.Entry(CommandTurn180, "180度旋转", selected);
    menu.Separator();
    if (selected) {
        CMenu layers;
        MenuFiller order(layers);
        if (layers.CreatePopupMenu()) {
            order.Entry(CommandBringToFront, "置于前面");
            order.Entry(CommandSendToBack, "置于后面");
            order.Entry(CommandForwardOneLayer, "前移一层");
            order.Entry(CommandBackwardOneLayer, "后移一层");
        }
        if (layers.GetSafeHmenu() && order.Ok()) {
            menu.Submenu("图层", layers);
        } else {
            menu.Fail();
        }
    } else {
        menu.Entry(0, "图层", false);
    }
    menu.Separator();
    menu.Entry(CommandMakePart, "转制到部件库", state.selectedCount > 1);
}

} // namespace

int BuildViewContextMenu(CMenu* popup, CFile* store, CFile* clipboard, ToolState* state) {
    if (!popup || !state) {
        return 0;
    }
    MenuFiller menu(*popup);
    try {
        if (state->actionPhase != PhaseNone) {
            FillRunningAction(menu, *state);
        } else if (state->armedTool != 0) {
            menu.Entry(CommandOk, "结束");
            menu.Separator();
            menu.Entry(CommandBackToAction, "返回");
        } else {
            FillIdle(menu, store, clipboard, *state);
        }
    } catch (const CFileException&) {
        return 0;
    }
    return menu.Ok() ? 1 : 0;
}

namespace {

bool IsLineLike(uint32_t tool) {
    return tool == ElementLine || tool == ElementAnnotation;
}

// Tools that only OK completes; every other tool is completed by its clicks, and an OK whose point
// its step cannot use leaves nothing to write.
bool CompletesOnlyByOk(uint32_t tool) {
    return IsLineLike(tool) || tool == ElementSpline;
}

BYTE Ok(ToolState& s, bool snapped, float lastX, float lastY, const ViewMapping& view, CDC* dc, CFile* store,
        CFile* journal) {
    switch (s.toolCode) {
    case ToolConstructing: {
        tagPOINTF point = snapped ? s.snapPoint : tagPOINTF{lastX, lastY};
        if (s.armedTool == ElementFill) {
            point = s.points[0];
        }
        if (!IsLineLike(s.armedTool)) {
            AddConstructionPoint(s.mouseFlags, point.x, point.y, view.originX, view.originY, view.zoom,
                                 view.tenthsMmPerPixelX, view.tenthsMmPerPixelY, store, dc, &s);
        }
        if (CompletesOnlyByOk(s.armedTool) || s.actionPhase == PhaseComplete) {
            s.actionPhase = PhaseComplete;
        } else {
            s.actionPhase = PhaseCancelled;
        }
        return 1;
    }
    case ToolWindowSelecting:
        s.points[1] = {lastX, lastY};
        return FinishWindowSelection(dc, &s, view.originX, view.originY, view.zoom, view.tenthsMmPerPixelX,
                                     view.tenthsMmPerPixelY, 0, store, journal)
                   ? 1
                   : 0;
    case ToolPressedOnSelection:
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
        ToggleElementSelection(store, journal, &s);
        EndPressOnSelection(s);
        return 1;
    default:
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
        s.points[1] = snapped ? s.snapPoint : tagPOINTF{lastX, lastY};
        s.actionPhase = PhaseComplete;
        return 1;
    }
}

BYTE Cancel(ToolState& s, float lastX, float lastY, const ViewMapping& view, CDC* dc, CFile* store) {
    BYTE result = 0;
    switch (s.toolCode) {
    case ToolConstructing:
        if (IsLineLike(s.armedTool)) {
            // Their rubber band went when the menu opened; the repaint removes the rest.
            result = 1;
        } else {
            s.actionPhase = PhaseNone;
            DrawPreviewAt(s, s.mouseFlags, lastX, lastY, view, dc);
        }
        s.actionPhase = PhaseCancelled;
        break;
    case ToolWindowSelecting: {
        const float last[2] = {lastX, lastY};
        DrawSelectionRect(dc, &s.points[0].x, last, view.originX, view.originY, view.zoom);
        s.toolCode = ToolIdle;
        s.actionPhase = PhaseNone;
        break;
    }
    case ToolPressedOnSelection:
        EndPressOnSelection(s);
        result = 1;
        break;
    default:
        DrawTransformPreviewAt(s, lastX, lastY, view, store, dc);
        s.transformCommand = TransformCommandNone;
        s.toolCode = ToolIdle;
        s.actionPhase = PhaseNone;
        break;
    }
    return result;
}

} // namespace

// Right-button release: fills the menu the view shows.
extern "C" DELVANE_API int zp7120(UINT /*flags*/, float x, float y, int originX, int originY, double zoom,
                                  double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc, CMenu* menu,
                                  CFile* store, CFile* clipboard, ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    // The marker goes with its kind, so what stays on the screen does not depend on when the view
    // clears snapKind.
    ClearSnapMarker(s, view, dc);
    if (s.actionPhase != PhaseNone && IsLineLike(s.armedTool)) {
        // Takes the rubber band off while the menu is open; back draws it again.
        DrawPreviewAt(s, s.mouseFlags, x, y, view, dc);
    }
    return BuildViewContextMenu(menu, store, clipboard, state);
}

// OK, cancel and back of the running action.
extern "C" DELVANE_API BYTE zp7121(UINT command, float lastX, float lastY, int originX, int originY,
                                   double zoom, double tenthsMmPerPixelX, double tenthsMmPerPixelY, CDC* dc,
                                   CFile* store, CFile* journal, ToolState* state) {
    EngineModuleScope scope;
    if (!state) {
        return 0;
    }
    ToolState& s = *state;
    const ViewMapping view{originX, originY, zoom, tenthsMmPerPixelX, tenthsMmPerPixelY};
    const bool snapped = s.snapKind != 0;
    ClearSnapMarker(s, view, dc);
    BYTE result = 0;
    switch (command) {
    case CommandOk:
        result = Ok(s, snapped, lastX, lastY, view, dc, store, journal);
        break;
    case CommandCancel:
        result = Cancel(s, lastX, lastY, view, dc, store);
        break;
    case CommandBackToAction:
        if (s.actionPhase != PhaseNone && IsLineLike(s.armedTool)) {
            DrawPreviewAt(s, s.mouseFlags, lastX, lastY, view, dc);
        }
        result = 1;
        break;
    default:
        break;
    }
    s.snapKind = 0;
    return result;
}
