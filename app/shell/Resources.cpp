#include "app/shell/Resources.h"

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/WinApp.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Element kinds in kind order (32811 to 32828); the tools, the select and clear submenus use it.
constexpr const char* KindNames[] = {"直线",   "自由曲线",   "圆",       "圆弧", "椭圆",       "半椭圆",
                                     "矩形",   "贝塞尔曲线", "样条曲线", "文字", "填充",       "注释线",
                                     "尺寸线", "点",         "测点",     "图片", "射线圆图形", "部件"};
static_assert(std::size(KindNames) == ID_TOOL_LAST - ID_TOOL_FIRST + 1);

const MENUTEMPLATEITEM FileMenuNoDocument[] = {
    {MF_POPUP, 0, "文件(&F)"},
    {MF_STRING, ID_FILE_NEW, "新建(&N)\tCtrl+N"},
    {MF_STRING, ID_FILE_OPEN, "打开(&O)...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "最近文件"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_FILE_CLOSE, "关闭(&C)"},
    {MF_STRING, ID_APP_EXIT, "退出(&X)"},
    {MF_END, 0, nullptr},
};

const MENUTEMPLATEITEM HelpMenu[] = {
    {MF_POPUP, 0, "帮助(&H)"},
    {MF_STRING, ID_HELP_CONTENTS, "帮助(&H)"},
    {MF_STRING, ID_UPDATE_SITE, "软件更新网站(&U)"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_APP_ABOUT, "关于 velmora(&A)..."},
    {MF_END, 0, nullptr},
};

std::vector<MENUTEMPLATEITEM> MainMenu() {
    std::vector<MENUTEMPLATEITEM> m(std::begin(FileMenuNoDocument), std::end(FileMenuNoDocument));
    m.insert(m.end(), std::begin(HelpMenu), std::end(HelpMenu));
    return m;
}

std::vector<MENUTEMPLATEITEM> DocumentMenu() {
    std::vector<MENUTEMPLATEITEM> m = {
        {MF_POPUP, 0, "文件(&F)"},
        {MF_STRING, ID_FILE_NEW, "新建(&N)\tCtrl+N"},
        {MF_STRING, ID_FILE_OPEN, "打开(&O)...\tCtrl+O"},
        {MF_STRING, ID_FILE_CLOSE, "关闭(&C)"},
        {MF_STRING, ID_FILE_SAVE, "保存(&S)\tCtrl+S"},
        {MF_STRING, ID_FILE_SAVE_AS, "另存为(&A)..."},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, ID_PAGE_SETUP, "页面设置(&G)..."},
        {MF_STRING, ID_FILE_PRINT, "打印(&P)...\tCtrl+P"},
        {MF_STRING, ID_FILE_PRINT_PREVIEW, "打印预览(&V)"},
        {MF_STRING, ID_FILE_PRINT_SETUP, "打印设置(&R)..."},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "最近文件"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, ID_APP_EXIT, "退出(&X)"},
        {MF_END, 0, nullptr},
        {MF_POPUP, 0, "编辑(&E)"},
        {MF_STRING, ID_EDIT_CUT_ELEMENTS, "剪切(&T)\tCtrl+X"},
        {MF_STRING, ID_EDIT_COPY_ELEMENTS, "复制(&C)\tCtrl+C"},
        {MF_STRING, ID_EDIT_PASTE_ELEMENTS, "粘贴(&P)\tCtrl+V"},
        {MF_STRING, ID_EDIT_DELETE_ELEMENTS, "删除(&D)"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, ID_EDIT_SELECT_ALL, "全选(&A)"},
        {MF_STRING, ID_EDIT_CLEAR_SELECTION, "清除选中(&L)"},
        {MF_POPUP, 0, "选择图元"},
    };
    for (UINT i = 0; i < std::size(KindNames); ++i) {
        m.push_back({MF_STRING, ID_SELECT_KIND_FIRST + i, KindNames[i]});
    }
    m.push_back({MF_END, 0, nullptr});
    m.push_back({MF_POPUP, 0, "清除图元选择"});
    for (UINT i = 0; i < std::size(KindNames); ++i) {
        m.push_back({MF_STRING, ID_CLEAR_KIND_FIRST + i, KindNames[i]});
    }
    m.push_back({MF_END, 0, nullptr});
    const MENUTEMPLATEITEM edits[] = {
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, 32860, "移动(&M)"},
        {MF_STRING, 32861, "旋转(&R)"},
        {MF_STRING, 32862, "镜像(&I)"},
        {MF_STRING, 32869, "水平翻转"},
        {MF_STRING, 32870, "垂直翻转"},
        {MF_STRING, 32873, "旋转45度"},
        {MF_STRING, 32871, "旋转90度"},
        {MF_STRING, 32872, "旋转180度"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, 32865, "置于最前"},
        {MF_STRING, 32866, "置于最后"},
        {MF_STRING, 32867, "前移一层"},
        {MF_STRING, 32868, "后移一层"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, ID_SET_SCALE, "设置比例尺..."},
        {MF_END, 0, nullptr},
        {MF_POPUP, 0, "图元(&M)"},
    };
    m.insert(m.end(), std::begin(edits), std::end(edits));
    for (UINT i = 0; i < std::size(KindNames); ++i) {
        m.push_back({MF_STRING, ID_TOOL_FIRST + i, KindNames[i]});
    }
    m.push_back({MF_END, 0, nullptr});
    const MENUTEMPLATEITEM window[] = {
        {MF_POPUP, 0, "窗口(&W)"},
        {MF_STRING, ID_WINDOW_CASCADE, "层叠(&C)"},
        {MF_STRING, ID_WINDOW_TILE_HORZ, "平铺(&T)"},
        {MF_END, 0, nullptr},
    };
    m.insert(m.end(), std::begin(window), std::end(window));
    m.insert(m.end(), std::begin(HelpMenu), std::end(HelpMenu));
    return m;
}

const ACCEL Accelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},
    {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},
    {FVIRTKEY | FCONTROL, 'P', ID_FILE_PRINT},
    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FALT, VK_BACK, ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT_ELEMENTS},
    {FVIRTKEY | FSHIFT, VK_DELETE, ID_EDIT_CUT_ELEMENTS},
    {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY_ELEMENTS},
    {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY_ELEMENTS},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE_ELEMENTS},
    {FVIRTKEY | FSHIFT, VK_INSERT, ID_EDIT_PASTE_ELEMENTS},
    {FVIRTKEY, VK_F6, ID_NEXT_PANE},
    {FVIRTKEY | FSHIFT, VK_F6, ID_PREV_PANE},
    // The platform's key for properties: the element property page has no menu entry of its own.
    {FVIRTKEY | FALT, VK_RETURN, ID_ELEMENT_PROPERTIES},
};

const STRINGRESOURCE Strings[] = {
    {AFX_IDS_APP_TITLE, "Tamsvel制图"},
    {IDR_MAINFRAME, "Tamsvel制图 2.0"},
    {IDR_ZPDTYPE, "\n新建部位图\nvelmora\nvelmora Files (*.zpd)\n.zpd\nvelmora.Document\nvelmora.Document"},
    {AFX_IDS_IDLEMESSAGE, "就绪"},
    {AFX_IDS_OPENFILE, "打开"},
    {AFX_IDS_SAVEFILE, "另存为"},
    {ID_INDICATOR_GRID, " 网格 "},
    {ID_INDICATOR_SNAP, " 图元模糊捕捉 "},
    {ID_INDICATOR_BOARD, " 绘图板 "},
    {ID_INDICATOR_ENLARGE, " 图像+ "},
    {ID_INDICATOR_SHRINK, " 图像- "},
    {ID_INDICATOR_SPACER, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {ID_INDICATOR_ZOOM, "缩放 1.00"},
    {ID_INDICATOR_X, "X: 00000.00"},
    {ID_INDICATOR_Y, "Y: 00000.00"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_FILE_NEW, "建立新文档\n新建"},
    {ID_FILE_OPEN, "打开一个现有文档\n打开"},
    {ID_FILE_SAVE, "保存活动文档\n保存"},
    {ID_FILE_PRINT, "打印活动文档\n打印"},
    {ID_APP_ABOUT, "显示程序信息、版本号和版权\n关于"},
    {ID_EDIT_CUT_ELEMENTS, "剪切选中的图元\n剪切"},
    {ID_EDIT_COPY_ELEMENTS, "复制选中的图元\n复制"},
    {ID_EDIT_PASTE_ELEMENTS, "粘贴图元\n粘贴"},
    {ID_EDIT_UNDO, "撤消上一步操作\n撤消"},
    {ID_EDIT_REDO, "重做上一步操作\n重做"},
    {ID_ATTACHED_DRAWINGS, "附图管理\n附图"},
    {ID_SERIES, "序列管理\n序列"},
    {ID_FILE_CLOSE, "关闭活动文档\n关闭"},
    {ID_FILE_SAVE_AS, "用新名称保存活动文档\n另存为"},
    {ID_PAGE_SETUP, "设置当前图的纸张、方向、边距和图框\n页面设置"},
    {ID_FILE_PRINT_PREVIEW, "显示整页\n打印预览"},
    {ID_FILE_PRINT_SETUP, "更改打印机和打印选项\n打印设置"},
    {ID_APP_EXIT, "退出应用程序，提示保存文档\n退出"},
    {ID_EDIT_DELETE_ELEMENTS, "删除选中的图元\n删除"},
    {ID_EDIT_SELECT_ALL, "选中当前图的全部图元\n全选"},
    {ID_EDIT_CLEAR_SELECTION, "清除全部图元的选中状态\n清除选中"},
    {32860, "移动选中的图元\n移动"},
    {32861, "旋转选中的图元\n旋转"},
    {32862, "以一条直线为轴镜像选中的图元\n镜像"},
    {32869, "水平翻转选中的图元\n水平翻转"},
    {32870, "垂直翻转选中的图元\n垂直翻转"},
    {32873, "将选中的图元旋转45度\n旋转45度"},
    {32871, "将选中的图元旋转90度\n旋转90度"},
    {32872, "将选中的图元旋转180度\n旋转180度"},
    {32865, "将选中的图元置于最前\n置于最前"},
    {32866, "将选中的图元置于最后\n置于最后"},
    {32867, "将选中的图元前移一层\n前移一层"},
    {32868, "将选中的图元后移一层\n后移一层"},
    {ID_SET_SCALE, "设置图的比例尺\n设置比例尺"},
    {ID_WINDOW_CASCADE, "层叠排列窗口\n层叠"},
    {ID_WINDOW_TILE_HORZ, "平铺排列窗口\n平铺"},
    {ID_HELP_CONTENTS, "打开帮助\n帮助"},
    {ID_UPDATE_SITE, "访问软件更新网站\n软件更新网站"},
    {32790, "字体属性\n字体属性"},
    {32791, "设置粗体\n粗体"},
    {32792, "设置斜体\n斜体"},
    {32793, "设置下划线\n下划线"},
    {32794, "线段属性\n线段属性"},
    {32795, "填充属性\n填充属性"},
    {32796, "画点及序号时序号数\n序号数"},
};

// The strings that follow from the element kinds and the framework's ranges: one tool, one
// select-by-kind and one clear-by-kind command per kind, the recent files and the window list.
void RegisterGeneratedStrings(HINSTANCE module) {
    std::vector<std::pair<UINT, std::string>> made;
    for (UINT i = 0; i < std::size(KindNames); ++i) {
        const std::string kind = KindNames[i];
        made.emplace_back(ID_TOOL_FIRST + i, "绘制" + kind + "\n" + kind);
        made.emplace_back(ID_SELECT_KIND_FIRST + i, "选中当前图的全部" + kind + "\n选择" + kind);
        made.emplace_back(ID_CLEAR_KIND_FIRST + i, "清除全部" + kind + "的选中状态\n清除" + kind + "选择");
    }
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_FILE16; ++id) {
        made.emplace_back(id, "打开此文档");
    }
    for (UINT i = 0; i < CMDIFrameWnd::MaxListedWindows; ++i) {
        made.emplace_back(CMDIFrameWnd::AFX_IDM_FIRST_MDICHILD + i, "激活此窗口");
    }
    for (const auto& [id, text] : made) {
        const STRINGRESOURCE string{id, text.c_str()};
        AfxRegisterStringResources(module, &string, 1);
    }
}

const DLGITEMTEMPLATE AboutItems[] = {
    {"STATIC", "#128", IDC_PROGRAM_ICON, 11, 10, 21, 20, SS_ICON},
    {"STATIC", "Tamsvel制图 2.0 ", 0xFFFF, 40, 10, 150, 8, SS_NOTIFY},
    {"STATIC", "", IDC_HYPERLINK, 40, 26, 150, 8, SS_NOTIFY},
    {"BUTTON", "确定", IDOK, 178, 7, 50, 14, BS_DEFPUSHBUTTON},
};
const DLGTEMPLATE AboutBox = {"关于 Tamsvel专业应用软件", 235, 55, AboutItems, std::size(AboutItems)};

// Tool-bar button images, drawn in code: a frame in the group's colour with a small glyph.
struct Canvas {
    uint32_t* pixels;
    int width;
    int height;
    void Set(int x, int y, uint32_t argb) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[y * width + x] = argb;
        }
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t argb) {
        int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Set(x0, y0, argb);
            if (x0 == x1 && y0 == y1) {
                return;
            }
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy, x0 += sx;
            }
            if (e2 <= dx) {
                err += dx, y0 += sy;
            }
        }
    }
    void Box(int l, int t, int r, int b, uint32_t argb) {
        Line(l, t, r, t, argb), Line(r, t, r, b, argb), Line(r, b, l, b, argb), Line(l, b, l, t, argb);
    }
    void Fill(int l, int t, int r, int b, uint32_t argb) {
        for (int y = t; y <= b; ++y) {
            Line(l, y, r, y, argb);
        }
    }
    void Ellipse(int l, int t, int r, int b, uint32_t argb) { Arc(l, t, r, b, 0.0, 1.0, argb); }
    // The part of an ellipse from turn `from` to turn `to` (fractions of a full turn, clockwise on
    // the screen from three o'clock).
    void Arc(int l, int t, int r, int b, double from, double to, uint32_t argb) {
        double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
        const int steps = 64;
        for (int i = 0; i < steps; ++i) {
            double a = (from + (to - from) * i / steps) * 6.283185307;
            double a2 = (from + (to - from) * (i + 1) / steps) * 6.283185307;
            Line(static_cast<int>(cx + rx * std::cos(a)), static_cast<int>(cy + ry * std::sin(a)),
                 static_cast<int>(cx + rx * std::cos(a2)), static_cast<int>(cy + ry * std::sin(a2)), argb);
        }
    }
    void DashedBox(int l, int t, int r, int b, uint32_t argb) {
        for (int x = l; x <= r; x += 2) {
            Set(x, t, argb), Set(x, b, argb);
        }
        for (int y = t; y <= b; y += 2) {
            Set(l, y, argb), Set(r, y, argb);
        }
    }
    void Cross(int l, int t, int r, int b, uint32_t argb) {
        Line(l, t, r, b, argb), Line(l + 1, t, r, b - 1, argb), Line(r, t, l, b, argb),
            Line(r - 1, t, l, b - 1, argb);
    }
    // An arrow from (x0, y0) to (x1, y1) with its head at the end.
    void Arrow(int x0, int y0, int x1, int y1, uint32_t argb) {
        Line(x0, y0, x1, y1, argb);
        double a = std::atan2(y1 - y0, x1 - x0);
        for (double side : {2.5, -2.5}) {
            Line(x1, y1, x1 - static_cast<int>(std::lround(4 * std::cos(a + side * 0.3))),
                 y1 - static_cast<int>(std::lround(4 * std::sin(a + side * 0.3))), argb);
        }
    }
};

constexpr uint32_t Ink = 0xFF202020;
constexpr uint32_t Blue = 0xFF1F5FBF;
constexpr uint32_t Red = 0xFFC03020;
constexpr uint32_t Paper = 0xFFFFFFFF;

// One glyph per element kind, in kind order.
void DrawToolGlyph(Canvas& c, int kind, int w, int h) {
    switch (kind) {
    case 0: // line
        c.Line(2, h - 2, w - 2, 2, Ink);
        return;
    case 1: // freehand line
        for (int x = 2; x < w - 1; ++x) {
            c.Set(x, h / 2 + static_cast<int>(4 * std::sin(x * 0.7) * std::cos(x * 0.23)), Ink);
        }
        return;
    case 2: // circle
        c.Ellipse(2, 2, w - 2, h - 2, Ink);
        return;
    case 3: // arc
        c.Arc(2, 4, w - 2, h + 6, 0.5, 1.0, Ink);
        return;
    case 4: // ellipse
        c.Ellipse(1, 4, w - 1, h - 4, Ink);
        return;
    case 5: // half-ellipse
        c.Arc(1, 4, w - 1, h + 2, 0.5, 1.0, Ink);
        return;
    case 6: // rectangle
        c.Box(2, 3, w - 2, h - 3, Ink);
        return;
    case 7: // Bezier curve with its control points
        c.Arc(2, 3, w / 2, h - 3, 0.5, 1.0, Ink), c.Arc(w / 2, 3, w - 2, h - 3, 0.0, 0.5, Ink);
        c.Line(2, h / 2, 2, 3, Blue), c.Line(w - 2, h / 2, w - 2, h - 3, Blue);
        return;
    case 8: // spline through its points
        for (int x = 2; x < w - 1; ++x) {
            c.Set(x, h / 2 + static_cast<int>(5 * std::sin((x - 2) * 6.283185307 / (w - 4))), Ink);
        }
        c.Fill(w / 4 - 1, h / 2 - 6, w / 4 + 1, h / 2 - 4, Blue);
        c.Fill(3 * w / 4 - 1, h / 2 + 4, 3 * w / 4 + 1, h / 2 + 6, Blue);
        return;
    case 9: // text
        c.Line(4, 3, w - 4, 3, Ink), c.Line(w / 2, 3, w / 2, h - 3, Ink);
        return;
    case 10: // fill
        c.Fill(2, 3, w - 2, h - 3, Blue);
        return;
    case 11: // annotation line: a leader to its label
        c.Line(2, h - 2, w / 2, 5, Ink), c.Line(w / 2, 5, w - 2, 5, Ink), c.Box(w / 2 + 1, 1, w - 2, 4, Red);
        return;
    case 12: // dimension line
        c.Line(3, 3, 3, h - 3, Ink), c.Line(w - 3, 3, w - 3, h - 3, Ink);
        c.Arrow(w / 2, h / 2, 4, h / 2, Ink), c.Arrow(w / 2, h / 2, w - 4, h / 2, Ink);
        return;
    case 13: // point
        c.Line(w / 2 - 4, h / 2, w / 2 + 4, h / 2, Ink), c.Line(w / 2, h / 2 - 4, w / 2, h / 2 + 4, Ink);
        c.Fill(w / 2 - 1, h / 2 - 1, w / 2 + 1, h / 2 + 1, Red);
        return;
    case 14: // numbered point
        c.Ellipse(w / 2 - 3, h / 2 - 3, w / 2 + 3, h / 2 + 3, Red), c.Line(w / 2 + 3, h / 2, w - 2, 2, Ink);
        return;
    case 15: // picture
        c.Fill(2, 3, w - 2, h - 3, 0xFFBFDFFF), c.Box(2, 3, w - 2, h - 3, Ink);
        c.Line(3, h - 4, w / 3, h / 2, 0xFF307030), c.Line(w / 3, h / 2, w / 2, h - 6, 0xFF307030);
        c.Line(w / 2, h - 6, 2 * w / 3, h / 3, 0xFF307030),
            c.Line(2 * w / 3, h / 3, w - 3, h - 4, 0xFF307030);
        return;
    case 16: // ray and circle figure
        c.Ellipse(w / 2 - 4, h / 2 - 4, w / 2 + 4, h / 2 + 4, Ink);
        for (int i = 0; i < 8; ++i) {
            double a = i * 6.283185307 / 8;
            c.Line(w / 2 + static_cast<int>(5 * std::cos(a)), h / 2 + static_cast<int>(5 * std::sin(a)),
                   w / 2 + static_cast<int>(8 * std::cos(a)), h / 2 + static_cast<int>(8 * std::sin(a)), Ink);
        }
        return;
    default: // part figure
        c.Box(2, 2, w / 2, h / 2, Ink), c.Box(w / 2 - 2, h / 2 - 2, w - 2, h - 2, Ink);
        c.Fill(w / 2 - 1, h / 2 - 1, w / 2, h / 2, Blue);
        return;
    }
}

// Glyphs of the selection, deletion, transform and order commands and of the two managers.
bool DrawEditGlyph(Canvas& c, UINT id, int w, int h) {
    const int mx = w / 2, my = h / 2;
    switch (id) {
    case ID_EDIT_SELECT_ALL:
        c.DashedBox(2, 2, w - 2, h - 2, Ink);
        for (int x : {2, w - 2}) {
            for (int y : {2, h - 2}) {
                c.Fill(x - 1, y - 1, x + 1, y + 1, Blue);
            }
        }
        return true;
    case ID_EDIT_CLEAR_SELECTION:
        c.DashedBox(2, 2, w - 2, h - 2, Ink), c.Cross(6, 6, w - 6, h - 6, Red);
        return true;
    case ID_EDIT_DELETE_ELEMENTS:
        c.Cross(4, 3, w - 4, h - 3, Red);
        return true;
    case 32860: // move
        c.Arrow(mx, my, mx, 2, Ink), c.Arrow(mx, my, mx, h - 2, Ink);
        c.Arrow(mx, my, 2, my, Ink), c.Arrow(mx, my, w - 2, my, Ink);
        return true;
    case 32861: // rotate
        c.Arc(3, 3, w - 3, h - 3, 0.05, 0.8, Ink), c.Arrow(w - 6, 3, w - 4, 6, Ink);
        return true;
    case 32873: // turn by 45 degrees
    case 32871: // by 90
    case 32872: // by 180
    {
        double turn = id == 32873 ? 0.125 : id == 32871 ? 0.25 : 0.5;
        c.Line(mx, my, w - 3, my, 0xFF909090);
        c.Arc(3, 3, w - 3, h - 3, 0.0, turn, Blue);
        double a = turn * 6.283185307;
        c.Line(mx, my, mx + static_cast<int>((mx - 3) * std::cos(a)),
               my + static_cast<int>((my - 3) * std::sin(a)), Ink);
        return true;
    }
    case 32862: // mirror about a line
        for (int y = 1; y < h; y += 2) {
            c.Set(mx, y, Red);
        }
        c.Line(mx - 2, 4, 2, h - 4, Ink), c.Line(2, h - 4, mx - 2, h - 4, Ink),
            c.Line(mx - 2, h - 4, mx - 2, 4, Ink);
        c.Line(mx + 2, 4, w - 2, h - 4, Ink), c.Line(w - 2, h - 4, mx + 2, h - 4, Ink),
            c.Line(mx + 2, h - 4, mx + 2, 4, Ink);
        return true;
    case 32869: // flip horizontally
        c.Fill(2, 6, mx - 2, h - 4, Blue), c.Box(mx + 2, 6, w - 2, h - 4, Ink);
        c.Arrow(mx - 3, 3, w - 3, 3, Ink);
        return true;
    case 32870: // flip vertically
        c.Fill(6, 2, w - 4, my - 2, Blue), c.Box(6, my + 2, w - 4, h - 2, Ink);
        c.Arrow(3, my - 3, 3, h - 3, Ink);
        return true;
    case 32865: // bring to the front
        c.Box(2, 2, w - 7, h - 7, Ink), c.Fill(6, 6, w - 2, h - 2, Blue), c.Box(6, 6, w - 2, h - 2, Ink);
        return true;
    case 32866: // send to the back
        c.Fill(2, 2, w - 7, h - 7, Blue), c.Box(2, 2, w - 7, h - 7, Ink);
        c.Fill(6, 6, w - 2, h - 2, Paper), c.Box(6, 6, w - 2, h - 2, Ink);
        return true;
    case 32867: // forward one
        c.Box(2, 7, w - 8, h - 2, Ink), c.Arrow(w - 4, h - 3, w - 4, 2, Blue);
        return true;
    case 32868: // backward one
        c.Box(2, 2, w - 8, h - 7, Ink), c.Arrow(w - 4, 2, w - 4, h - 3, Blue);
        return true;
    case ID_ATTACHED_DRAWINGS:
        c.Fill(1, 1, w - 5, h - 5, Paper), c.Box(1, 1, w - 5, h - 5, Ink);
        c.Fill(4, 4, w - 1, h - 1, Paper), c.Box(4, 4, w - 1, h - 1, Ink), c.Line(6, 7, w - 3, h - 3, Blue);
        return true;
    case ID_SERIES:
        for (int row = 0; row < 3; ++row) {
            int y = 3 + row * 4;
            c.Ellipse(1, y - 1, 3, y + 1, Red), c.Line(6, y, w - 2, y, Ink);
        }
        return true;
    default:
        return false;
    }
}

void DrawButton(UINT id, uint32_t* pixels, int width, int height) {
    Canvas c{pixels, width, height};
    int w = width - 1, h = height - 1;
    switch (id) {
    case ID_FILE_NEW:
        c.Fill(3, 1, w - 4, h - 1, Paper), c.Box(3, 1, w - 4, h - 1, Ink);
        return;
    case ID_FILE_OPEN:
        c.Fill(1, 5, w - 2, h - 2, 0xFFE8C050), c.Box(1, 5, w - 2, h - 2, Ink), c.Line(1, 5, 5, 2, Ink);
        return;
    case ID_FILE_SAVE:
        c.Fill(2, 1, w - 2, h - 1, Blue), c.Fill(5, 2, w - 5, 6, Paper), c.Box(2, 1, w - 2, h - 1, Ink);
        return;
    case ID_EDIT_CUT_ELEMENTS:
        c.Line(4, 1, w - 4, h - 4, Ink), c.Line(w - 4, 1, 4, h - 4, Ink), c.Ellipse(1, h - 5, 6, h, Ink),
            c.Ellipse(w - 6, h - 5, w - 1, h, Ink);
        return;
    case ID_EDIT_COPY_ELEMENTS:
        c.Box(1, 1, w - 5, h - 5, Ink), c.Fill(5, 5, w - 1, h - 1, Paper), c.Box(5, 5, w - 1, h - 1, Ink);
        return;
    case ID_EDIT_PASTE_ELEMENTS:
        c.Fill(2, 2, w - 3, h - 1, 0xFFB08040), c.Fill(6, 5, w - 1, h - 1, Paper),
            c.Box(6, 5, w - 1, h - 1, Ink);
        return;
    case ID_EDIT_UNDO:
        c.Line(3, h / 2, w - 3, h / 2, Blue), c.Line(3, h / 2, 7, h / 2 - 4, Blue),
            c.Line(3, h / 2, 7, h / 2 + 4, Blue);
        return;
    case ID_EDIT_REDO:
        c.Line(3, h / 2, w - 3, h / 2, Blue), c.Line(w - 3, h / 2, w - 7, h / 2 - 4, Blue),
            c.Line(w - 3, h / 2, w - 7, h / 2 + 4, Blue);
        return;
    case ID_FILE_PRINT:
        c.Fill(1, 6, w - 1, h - 3, 0xFF909090), c.Fill(4, 1, w - 4, 6, Paper), c.Box(1, 6, w - 1, h - 3, Ink);
        return;
    case ID_APP_ABOUT:
        c.Ellipse(2, 1, w - 2, h - 1, Blue), c.Line(w / 2, h / 2 - 1, w / 2, h - 4, Blue),
            c.Set(w / 2, 4, Blue);
        return;
    default:
        break;
    }
    if (id >= ID_TOOL_FIRST && id <= ID_TOOL_LAST) {
        DrawToolGlyph(c, static_cast<int>(id - ID_TOOL_FIRST), w, h);
        return;
    }
    if (DrawEditGlyph(c, id, w, h)) {
        return;
    }
    // The attribute bar's slots, where its own controls go.
    c.Box(2, 2, w - 2, h - 2, 0xFF707070);
}

const UINT TabBarButtons[] = {ID_FILE_NEW,
                              ID_FILE_OPEN,
                              ID_FILE_SAVE,
                              0,
                              ID_EDIT_CUT_ELEMENTS,
                              ID_EDIT_COPY_ELEMENTS,
                              ID_EDIT_PASTE_ELEMENTS,
                              0,
                              ID_EDIT_UNDO,
                              ID_EDIT_REDO,
                              0,
                              ID_FILE_PRINT,
                              ID_APP_ABOUT,
                              0,
                              ID_ATTACHED_DRAWINGS,
                              0,
                              ID_SERIES,
                              0,
                              0};
const UINT ToolButtons[] = {32811, 32812, 32813, 32814, 32815, 32816, 32817, 32818, 32819, 32824,
                            32821, 32820, 32826, 32827, 32828, 0,     32823, 32822, 32825};
const UINT EditButtons[] = {32854, 32855, 0,     32859, 0, 32860, 32861, 32873, 32871,
                            32872, 32862, 32869, 32870, 0, 32865, 32866, 32867, 32868};
const UINT AttributeButtons[] = {32790, 0, 0,     0, 0, 32791, 32792, 32793, 0, 32794, 0,
                                 0,     0, 32795, 0, 0, 0,     32796, 0,     0, 0};
// The program's icon: a drawing sheet with its corner turned down and a red measuring point with
// its cross hairs, scaled to the size asked for.
void DrawProgramIcon(uint32_t* pixels, int size) {
    Canvas c{pixels, size, size};
    const int m = std::max(1, size / 8), fold = std::max(2, size / 4);
    const int l = m, t = m / 2, r = size - 1 - m, b = size - 1 - m / 2;
    c.Fill(l, t, r, b, Paper);
    c.Fill(r - fold + 1, t, r, t + fold - 1, 0x00000000);
    c.Line(l, t, r - fold, t, Blue), c.Line(r - fold, t, r, t + fold, Blue), c.Line(r, t + fold, r, b, Blue);
    c.Line(r, b, l, b, Blue), c.Line(l, b, l, t, Blue);
    c.Line(r - fold, t, r - fold, t + fold, Blue), c.Line(r - fold, t + fold, r, t + fold, Blue);
    for (int k = 1; k <= 2; ++k) {
        const int y = t + fold + k * (b - t - fold) / 4;
        c.Line(l + m, y, r - m - size / 3, y, Ink);
    }
    const int cx = r - size / 4, cy = b - size / 4, radius = std::max(2, size / 7);
    c.Ellipse(cx - radius, cy - radius, cx + radius, cy + radius, Red);
    c.Line(cx - radius - m / 2, cy, cx + radius + m / 2, cy, Red);
    c.Line(cx, cy - radius - m / 2, cx, cy + radius + m / 2, Red);
}
} // namespace

void RegisterVelmoraResources() {
    HINSTANCE module = AfxGetResourceHandle();
    static const std::vector<MENUTEMPLATEITEM> mainMenu = MainMenu();
    static const std::vector<MENUTEMPLATEITEM> documentMenu = DocumentMenu();
    AfxRegisterMenuResource(module, IDR_MAINFRAME, mainMenu.data(), mainMenu.size());
    AfxRegisterMenuResource(module, IDR_ZPDTYPE, documentMenu.data(), documentMenu.size());
    AfxRegisterAcceleratorResource(module, IDR_MAINFRAME, Accelerators, std::size(Accelerators));
    AfxRegisterStringResources(module, Strings, std::size(Strings));
    RegisterGeneratedStrings(module);
    AfxRegisterToolBarResource(module, IDR_MAINFRAME, 16, 15, TabBarButtons, std::size(TabBarButtons),
                               DrawButton);
    AfxRegisterToolBarResource(module, IDR_TOOLS, 20, 19, ToolButtons, std::size(ToolButtons), DrawButton);
    AfxRegisterToolBarResource(module, IDR_EDIT, 20, 19, EditButtons, std::size(EditButtons), DrawButton);
    AfxRegisterToolBarResource(module, IDR_ATTRIBUTES, 16, 15, AttributeButtons, std::size(AttributeButtons),
                               DrawButton);
    AfxRegisterDialogResource(module, IDD_ABOUTBOX, &AboutBox);
    AfxRegisterIconResource(module, IDR_MAINFRAME, DrawProgramIcon);
}
