#include "app/shell/Resources.h"

#include "platform/wnd/Dialogs.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/Menu.h"
#include "platform/wnd/WinApp.h"

#include <cmath>
#include <cstdlib>
#include <iterator>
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
};

const STRINGRESOURCE Strings[] = {
    {AFX_IDS_APP_TITLE, "Tamsvel制图"},
    {IDR_MAINFRAME, "Tamsvel制图 2.0"},
    {IDR_ZPDTYPE, "\n新建部位图\nvelmora\nvelmora Files (*.zpd)\n.zpd\nvelmora.Document\nvelmora.Document"},
    {AFX_IDS_IDLEMESSAGE, "就绪"},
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
};

const DLGITEMTEMPLATE AboutItems[] = {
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
    void Ellipse(int l, int t, int r, int b, uint32_t argb) {
        double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
        for (int i = 0; i < 64; ++i) {
            double a = i * 6.283185307 / 64, a2 = (i + 1) * 6.283185307 / 64;
            Line(static_cast<int>(cx + rx * std::cos(a)), static_cast<int>(cy + ry * std::sin(a)),
                 static_cast<int>(cx + rx * std::cos(a2)), static_cast<int>(cy + ry * std::sin(a2)), argb);
        }
    }
};

constexpr uint32_t Ink = 0xFF202020;
constexpr uint32_t Blue = 0xFF1F5FBF;
constexpr uint32_t Red = 0xFFC03020;
constexpr uint32_t Paper = 0xFFFFFFFF;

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
        switch (id - ID_TOOL_FIRST) {
        case 0:
            c.Line(2, h - 2, w - 2, 2, Ink);
            return;
        case 2:
            c.Ellipse(2, 2, w - 2, h - 2, Ink);
            return;
        case 4:
            c.Ellipse(1, 4, w - 1, h - 4, Ink);
            return;
        case 6:
            c.Box(2, 3, w - 2, h - 3, Ink);
            return;
        case 9:
            c.Line(4, 3, w - 4, 3, Ink), c.Line(w / 2, 3, w / 2, h - 3, Ink);
            return;
        case 10:
            c.Fill(2, 3, w - 2, h - 3, Blue);
            return;
        case 14:
            c.Ellipse(w / 2 - 3, h / 2 - 3, w / 2 + 3, h / 2 + 3, Red),
                c.Line(w / 2 + 3, h / 2, w - 2, 2, Ink);
            return;
        default:
            break;
        }
        int k = static_cast<int>(id - ID_TOOL_FIRST);
        for (int x = 2; x < w - 1; ++x) {
            c.Set(x, h / 2 + static_cast<int>(4 * std::sin((x + k) * 0.6)), Ink);
        }
        return;
    }
    // Edit and attribute commands: a selection frame with a marker per command.
    c.Box(2, 2, w - 2, h - 2, 0xFF707070);
    int k = static_cast<int>(id % 7);
    c.Fill(4 + k, 4 + (k % 3) * 2, 8 + k, 8 + (k % 3) * 2, id % 2 ? Blue : Red);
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
} // namespace

void RegisterVelmoraResources() {
    HINSTANCE module = AfxGetResourceHandle();
    static const std::vector<MENUTEMPLATEITEM> mainMenu = MainMenu();
    static const std::vector<MENUTEMPLATEITEM> documentMenu = DocumentMenu();
    AfxRegisterMenuResource(module, IDR_MAINFRAME, mainMenu.data(), mainMenu.size());
    AfxRegisterMenuResource(module, IDR_ZPDTYPE, documentMenu.data(), documentMenu.size());
    AfxRegisterAcceleratorResource(module, IDR_MAINFRAME, Accelerators, std::size(Accelerators));
    AfxRegisterStringResources(module, Strings, std::size(Strings));
    AfxRegisterToolBarResource(module, IDR_MAINFRAME, 16, 15, TabBarButtons, std::size(TabBarButtons),
                               DrawButton);
    AfxRegisterToolBarResource(module, IDR_TOOLS, 20, 19, ToolButtons, std::size(ToolButtons), DrawButton);
    AfxRegisterToolBarResource(module, IDR_EDIT, 20, 19, EditButtons, std::size(EditButtons), DrawButton);
    AfxRegisterToolBarResource(module, IDR_ATTRIBUTES, 16, 15, AttributeButtons, std::size(AttributeButtons),
                               DrawButton);
    AfxRegisterDialogResource(module, IDD_ABOUTBOX, &AboutBox);
}
