/*
 * Checks the entries that BuildViewContextMenu puts into a popup for a given ToolState, by turning
 * the finished menu into text lines and comparing them with an expected list, so that ids,
 * wording, order, graying and check marks are pinned together. MenuFixture supplies the store, the
 * clipboard and the state; a test changes their contents first and then calls Build, because the
 * menu reflects the values at that moment. The last test leaves the entries aside and calls the
 * exports zp7120 and zp7121 over a drawing surface.
 */
#include "engine/interact/ContextMenu.h"

#include "Delvane.h"
#include "engine/edit/TransformPreview.h"
#include "engine/interact/Snap.h"
#include "support/FeedbackFixture.h"

#include "platform/base/CodePage.h"
#include "platform/wnd/Menu.h"
#include "support/StreamBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One line per entry: "id text", " grayed" and " checked" when so, "-" for a separator, and for a
// submenu "text >" followed by its entries indented.
std::vector<std::string> Describe(const CMenu& menu, const std::string& indent = "") {
    std::vector<std::string> lines;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            lines.push_back(indent + "-");
            continue;
        }
        // Asked before the id is read, because an entry that opens a submenu has no command id to
        // print. This branch adds no " grayed" suffix either, so graying shows up in the lines of
        // plain entries only.
        if (CMenu* sub = menu.GetSubMenu(i)) {
            lines.push_back(indent + Utf8FromGbk(text) + " >");
            // Each level adds two spaces to the indent, which is why expected submenu lines start
            // with them, as in "  32865 置于前面".
            for (const std::string& line : Describe(*sub, indent + "  ")) {
                lines.push_back(line);
            }
            continue;
        }
        // The text goes through Utf8FromGbk so that it can be compared with the string literals of
        // the tests.
        std::string line = indent + std::to_string(menu.GetMenuItemID(i)) + " " + Utf8FromGbk(text);
        if (state & MF_GRAYED) {
            line += " grayed";
        }
        if (state & MF_CHECKED) {
            line += " checked";
        }
        lines.push_back(line);
    }
    return lines;
}

struct MenuFixture {
    // One line element by default, so that commands which need elements are available. A test that
    // wants an empty document replaces the store before it calls Build.
    std::unique_ptr<CMemFile> store = StreamBuilder().Add(LineBytes({0, 0}, {5, 5})).File();
    CMemFile clipboard;
    ToolState state;

    // Makes a new popup on every call and describes it before it is destroyed. The result is
    // checked with EXPECT, so a wrong return value is reported and the lines are still compared.
    std::vector<std::string> Build(int expectedResult = 1) {
        CMenu popup;
        popup.CreatePopupMenu();
        EXPECT_EQ(BuildViewContextMenu(&popup, store.get(), &clipboard, &state), expectedResult);
        return Describe(popup);
    }
};

const std::vector<std::string> OkCancelBack{"32851 确定", "32852 取消", "-", "32853 返回"};
const std::vector<std::string> CancelBack{"32852 取消", "-", "32853 返回"};

TEST(ContextMenu, ARunningActionOffersOkOnlyOnceItCanComplete) {
    // Rows of one tool that differ only in steps mark its threshold: a line has no OK at 0 steps
    // and gains it at 1, a Bezier curve still lacks it at 1 and gains it at 2. For ray figures the
    // option counts as well: at 0 steps RaysOnly offers OK and RaysBetweenCircles does not. The
    // two point tools offer nothing but the way back.
    struct Case {
        uint32_t tool;
        uint32_t option;
        uint32_t steps;
        std::vector<std::string> entries;
    } cases[] = {
        {0, 0, 0, OkCancelBack}, // a transform, press, drag or window selection
        {ElementPoint, 0, 0, {"32853 返回"}},
        {ElementNumberedPoint, 0, 0, {"32853 返回"}},
        {ElementFreehand, 0, 0, OkCancelBack},
        {ElementCircle, 0, 0, OkCancelBack},
        {ElementRectangle, 0, 0, OkCancelBack},
        {ElementText, 0, 0, OkCancelBack},
        {ElementFill, 0, 0, OkCancelBack},
        {ElementPicture, 0, 0, OkCancelBack},
        {ElementPartFigure, 0, 0, OkCancelBack},
        {ElementLine, 0, 0, CancelBack},
        {ElementLine, 0, 1, OkCancelBack},
        {ElementArc, 0, 0, CancelBack},
        {ElementArc, 0, 1, OkCancelBack},
        {ElementEllipse, 0, 1, OkCancelBack},
        {ElementHalfEllipse, 0, 0, CancelBack},
        {ElementSpline, 0, 1, OkCancelBack},
        {ElementAnnotation, 0, 0, CancelBack},
        {ElementDimension, 0, 1, OkCancelBack},
        {ElementBezier, 0, 1, CancelBack},
        {ElementBezier, 0, 2, OkCancelBack},
        {ElementRayFigure, RaysOnly, 0, OkCancelBack},
        {ElementRayFigure, RegularPolygon, 0, OkCancelBack},
        {ElementRayFigure, RaysBetweenCircles, 0, CancelBack},
        {ElementRayFigure, SawTeeth, 1, OkCancelBack},
    };
    for (const auto& c : cases) {
        // A new fixture per row keeps the state of one row out of the next.
        MenuFixture f;
        f.state.actionPhase = PhaseRunning;
        f.state.armedTool = c.tool;
        f.state.toolOption = c.option;
        f.state.stepCount = c.steps;
        f.state.selectedCount = 3; // the selection plays no part while an action runs
        EXPECT_EQ(f.Build(), c.entries) << c.tool << " option " << c.option << " steps " << c.steps;
    }
}

TEST(ContextMenu, AnArmedToolWithNothingRunningOffersToEndIt) {
    MenuFixture f;
    f.state.armedTool = ElementCircle;
    // Id 32851 is the one a running action shows as 确定; here it carries 结束, and the cancel entry
    // 32852 is left out.
    EXPECT_EQ(f.Build(), (std::vector<std::string>{"32851 结束", "-", "32853 返回"}));
}

// Lists a kind submenu as Describe prints it. Ids run on from firstId in the order of the names,
// so 33121 gives 33121 to 33138 and 33151 gives 33151 to 33168; moving a name changes the id
// expected for it.
std::vector<std::string> KindEntries(int firstId) {
    const char* names[] = {"线段",
                           "手绘线段",
                           "圆",
                           "圆弧",
                           "椭圆",
                           "半椭圆",
                           "矩形",
                           "BEZIER曲线",
                           "样条曲线",
                           "字符串",
                           "填充",
                           "注释线",
                           "尺寸标注线",
                           "点",
                           "点序",
                           "图片",
                           "射线与圆衍生图形",
                           "部件库图形"};
    std::vector<std::string> lines;
    // The bound must equal the number of names above, since it is also the index into them.
    for (int k = 0; k < 18; ++k) {
        lines.push_back("  " + std::to_string(firstId + k) + " " + names[k]);
    }
    return lines;
}

TEST(ContextMenu, IdleWithOneSelectedTextOffersEveryEditCommand) {
    MenuFixture f;
    f.state.lastTool = ElementLine;
    f.state.selectedCount = 1;
    f.state.singleSelectionKind = ElementText;
    // This is what puts the check mark on 32861 in the list below; the two neighbouring transform
    // entries stay unchecked.
    f.state.transformCommand = TransformRotateAboutPoint;
    std::vector<std::string> want{"32811 重复线段", "-", "32880 文字编辑", "-", "32854 全选",
                                  "32855 清除选中", "-", "选择图元 >"};
    for (const auto& line : KindEntries(33121)) {
        want.push_back(line);
    }
    want.push_back("清除图元选择 >");
    for (const auto& line : KindEntries(33151)) {
        want.push_back(line);
    }
    // Two entries are gray although an element is selected: paste, because the fixture's clipboard
    // is empty, and 32864, because a single element is not enough for it.
    for (const char* line : {"-",
                             "32856 剪切",
                             "32857 复制",
                             "32858 粘贴 grayed",
                             "32859 删除",
                             "-",
                             "32860 按点移动",
                             "32861 按点旋转 checked",
                             "32862 按线镜像",
                             "-",
                             "32869 水平翻转",
                             "32870 垂直翻转",
                             "-",
                             "32873 45度旋转",
                             "32871 90度旋转",
                             "32872 180度旋转",
                             "-",
                             "图层 >",
                             "  32865 置于前面",
                             "  32866 置于后面",
                             "  32867 前移一层",
                             "  32868 后移一层",
                             "-",
                             "32864 转制到部件库 grayed"}) {
        want.push_back(line);
    }
    EXPECT_EQ(f.Build(), want);
}

TEST(ContextMenu, AnEmptyDocumentWithNothingSelectedGraysWhatNeedsElements) {
    MenuFixture f;
    // Nothing is added to the builder, so the store holds no element.
    f.store = StreamBuilder().Trailing("TB").File();
    const char one = 1;
    f.clipboard.Write(&one, 1); // any byte in the clipboard enables paste, a part image too
    // With no elements the three submenus turn into plain grayed entries, and therefore appear
    // with an id: 33120, 33150 and 0. The list starts directly with 32854 because there is neither
    // a last tool to repeat nor a single selection to edit.
    const std::vector<std::string> want{"32854 全选 grayed",
                                        "32855 清除选中 grayed",
                                        "-",
                                        "33120 选择图元 grayed",
                                        "33150 清除图元选择 grayed",
                                        "-",
                                        "32856 剪切 grayed",
                                        "32857 复制 grayed",
                                        "32858 粘贴",
                                        "32859 删除 grayed",
                                        "-",
                                        "32860 按点移动 grayed",
                                        "32861 按点旋转 grayed",
                                        "32862 按线镜像 grayed",
                                        "-",
                                        "32869 水平翻转 grayed",
                                        "32870 垂直翻转 grayed",
                                        "-",
                                        "32873 45度旋转 grayed",
                                        "32871 90度旋转 grayed",
                                        "32872 180度旋转 grayed",
                                        "-",
                                        "0 图层 grayed",
                                        "-",
                                        "32864 转制到部件库 grayed"};
    EXPECT_EQ(f.Build(), want);
}

// The lines of the menu before "全选".
std::vector<std::string> Lead(const std::vector<std::string>& lines) {
    // The match is on the whole line, so a grayed "32854 全选" is not found. In that case find
    // returns the end and the whole menu comes back, which makes the comparison fail visibly.
    const auto at = std::find(lines.begin(), lines.end(), "32854 全选");
    return {lines.begin(), at};
}

TEST(ContextMenu, TheLeadingEntriesFollowTheLastToolAndTheSingleSelection) {
    // For ray figures the option picks the wording under the one id 32827, and option 6 yields the
    // separator without a repeat entry. The last row has two selected elements, so only the repeat
    // entry leads.
    struct Case {
        uint32_t lastTool, option;
        uint64_t selected;
        uint32_t singleKind;
        std::vector<std::string> lead;
    } cases[] = {
        {0, 0, 0, 0, {}},
        {32829, 0, 0, 0, {}},
        {ElementPartFigure, 0, 0, 0, {"32828 重复部件", "-"}},
        {ElementBezier, 0, 0, 0, {"32818 重复bezier曲线", "-"}},
        {ElementRayFigure, RaysOnly, 0, 0, {"32827 重复射线", "-"}},
        {ElementRayFigure, SawTeeth, 0, 0, {"32827 重复釜齿", "-"}},
        {ElementRayFigure, 6, 0, 0, {"-"}},
        {0, 0, 1, ElementPicture, {"32881 图片替换", "-"}},
        {0, 0, 1, ElementAnnotation, {"32880 文字编辑", "-"}},
        {0, 0, 1, ElementDimension, {"32880 文字编辑", "-"}},
        {0, 0, 1, ElementNumberedPoint, {"32880 文字编辑", "-"}},
        {0, 0, 1, ElementLine, {}},
        {ElementCircle, 0, 2, 0, {"32813 重复画圆", "-"}},
    };
    for (const auto& c : cases) {
        MenuFixture f;
        f.state.lastTool = c.lastTool;
        f.state.toolOption = c.option;
        f.state.selectedCount = c.selected;
        f.state.singleSelectionKind = c.singleKind;
        EXPECT_EQ(Lead(f.Build()), c.lead) << c.lastTool << " " << c.selected << " " << c.singleKind;
    }
}

TEST(ContextMenu, TwoSelectedElementsEnableMakePart) {
    MenuFixture f;
    f.state.selectedCount = 2;
    f.state.singleSelectionKind = 0;
    const auto lines = f.Build();
    EXPECT_EQ(lines.back(), "32864 转制到部件库");
    // A grayed entry would carry a suffix and not be found, so this also proves that the transform
    // entry is enabled.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "32862 按线镜像"), lines.end());
}

TEST(ContextMenu, AFailedAppendEndsTheFilling) {
    MenuFixture f;
    CMenu unmade; // no menu behind it: every append fails
    // Called directly because Build would create the popup first.
    EXPECT_EQ(BuildViewContextMenu(&unmade, f.store.get(), &f.clipboard, &f.state), 0);
}

// The marker on the screen and the snapKind that describes it go together, whichever of the two
// exports meets them and whenever the view clears snapKind.
TEST(ContextMenu, MenuAndActionExportsTakeTheMarkerOffWithItsKind) {
    // Command 0 stands for the menu export zp7120; the other three go through zp7121.
    for (UINT command : {0u, UINT(CommandOk), UINT(CommandCancel), UINT(CommandBackToAction)}) {
        MenuFixture f;
        FeedbackSurface surface;
        f.state.toolCode = ToolRotateCentreTaken;
        f.state.actionPhase = PhaseRunning;
        f.state.snapKind = SnapKeyPoint;
        f.state.snapPoint = {40, 30};
        // Drawn at the snap point plus the offsets 12 and 8, that is at (52, 38). The exports
        // below get the same offsets, so they look for the marker in the same place.
        DrawSnapMarker(SnapKeyPoint, 40 + 12, 30 + 8, surface.Dc());
        // Without ink at the start, the blank check at the end would prove nothing.
        ASSERT_FALSE(surface.IsBlank());
        if (command == CommandOk || command == CommandCancel) {
            // The rotation's preview as the last mouse move left it; OK and cancel erase it.
            DrawTransformPreview(f.store.get(), 40, 30, 12, 8, 1.0, Scale96, surface.Dc(), &f.state);
        }
        if (command == 0) {
            CMenu popup;
            popup.CreatePopupMenu();
            EXPECT_NE(zp7120(2, 40, 30, 12, 8, 1.0, Scale96, Scale96, surface.Dc(), &popup, f.store.get(),
                             &f.clipboard, &f.state),
                      0);
        } else {
            zp7121(command, 40, 30, 12, 8, 1.0, Scale96, Scale96, surface.Dc(), f.store.get(), nullptr,
                   &f.state);
        }
        EXPECT_TRUE(surface.IsBlank()) << command;
        EXPECT_EQ(f.state.snapKind, 0u) << command;
    }
}

} // namespace
