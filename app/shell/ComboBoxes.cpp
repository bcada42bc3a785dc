#include "app/shell/ComboBoxes.h"

#include "app/shell/velmoraApp.h"
#include "platform/base/CodePage.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <cstring>

NamedColor NamedColorTable[16];
NamedColor NamedColorTable1[16];
BYTE CFlatComboBox::HoverShown = 0;

namespace {
constexpr UINT_PTR HoverTimer = 1;
constexpr int ItemHeight = 14;

struct ColorName {
    COLORREF color;
    const char* name;
};
constexpr ColorName StandardColorNames[16] = {
    {0x000000, "黑色"}, {0x000080, "栗色"}, {0x008000, "绿色"}, {0x008080, "橄榄"},
    {0x800000, "深蓝"}, {0x800080, "紫色"}, {0x808000, "青色"}, {0x808080, "暗灰"},
    {0xC0C0C0, "灰色"}, {0x0000FF, "红色"}, {0x00FF00, "鲜绿"}, {0x00FFFF, "黄色"},
    {0xFF0000, "蓝色"}, {0xFF00FF, "紫红"}, {0xFFFF00, "蓝绿"}, {0xFFFFFF, "白色"},
};

bool Failed(int result) {
    return result == CB_ERR || result == CB_ERRSPACE;
}

bool AddColors(CComboBox& combo, const NamedColor (&table)[16]) {
    for (const NamedColor& entry : table) {
        int index = combo.AddString(entry.name);
        if (Failed(index) || Failed(combo.SetItemData(index, entry.color))) {
            return false;
        }
    }
    return true;
}

// The shared layout of the owner-drawn lists: background, focus, text at the middle, and the
// sample box left of it, handed to `sample`.
template <class Sample>
void DrawListItem(CComboBox& combo, LPDRAWITEMSTRUCT item, bool colourList, CString& text, Sample sample) {
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc) {
        return;
    }
    CRect r(item->rcItem);
    if (colourList) {
        r.bottom -= 1;
    }
    COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF background = GetSysColor(COLOR_WINDOW);
    if (item->itemState & ODS_SELECTED) {
        textColor = ~textColor & 0xFFFFFF;
        background = GetSysColor(COLOR_HIGHLIGHT);
    }
    dc->FillSolidRect(&r, background);
    if (item->itemState & ODS_FOCUS) {
        dc->DrawFocusRect(&r);
    }
    const bool disabled = item->itemState & ODS_DISABLED;
    if (item->itemID != static_cast<UINT>(-1)) {
        combo.GetLBText(static_cast<int>(item->itemID), text);
        // The name starts in the middle; one that would run past the item's end moves left and
        // takes room from the sample, which keeps at least a quarter of the item.
        int textX = r.left + r.Width() / 2 + 2;
        const int overrun = textX + dc->GetTextExtent(text).cx - (r.right - 1);
        if (overrun > 0) {
            textX = std::max(r.left + r.Width() / 4 + 2, textX - overrun);
        }
        const int textY = r.top + 2;
        CRect box = r;
        box.DeflateRect(2, 2);
        box.right = textX - 2;
        dc->SetTextColor(disabled ? GetSysColor(COLOR_INACTIVECAPTIONTEXT) : textColor);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(textX, textY, text);
        sample(*dc, box, disabled);
    }
}

void ColourSample(CDC& dc, CRect box, bool disabled, const LPDRAWITEMSTRUCT item) {
    dc.FillSolidRect(&box, disabled ? GetSysColor(COLOR_INACTIVECAPTIONTEXT)
                                    : static_cast<COLORREF>(item->itemData));
    dc.FrameRect(&box, CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
}
} // namespace

void BuildNamedColorTables() {
    for (int i = 0; i < 16; ++i) {
        CString name = GbkFromUtf8(StandardColorNames[i].name);
        for (NamedColor* table : {NamedColorTable, NamedColorTable1}) {
            table[i].color = StandardColorNames[i].color;
            std::memset(table[i].name, 0, sizeof table[i].name);
            std::memcpy(table[i].name, name.GetString(), std::min<size_t>(name.GetLength(), 15));
        }
    }
}

// ---- the flat frame

int CFlatComboBox::OnCreate(LPCREATESTRUCT cs) {
    if (CComboBox::OnCreate(cs) == -1) {
        return -1;
    }
    if (GuiFontCreated) {
        SetFont(&GuiFont);
    }
    return 0;
}

void CFlatComboBox::OnMouseMove(UINT flags, CPoint point) {
    SetTimer(HoverTimer, 10);
    CComboBox::OnMouseMove(flags, point);
}

void CFlatComboBox::OnLButtonDown(UINT flags, CPoint point) {
    Pressed = 1;
    CComboBox::OnLButtonDown(flags, point);
}

void CFlatComboBox::OnLButtonUp(UINT flags, CPoint point) {
    Pressed = 0;
    Invalidate();
    CComboBox::OnLButtonUp(flags, point);
}

void CFlatComboBox::OnPaint() {
    Default();
    DrawFlatFrame(1, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
}

void CFlatComboBox::OnTimer(UINT_PTR id) {
    if (id != HoverTimer) {
        CComboBox::OnTimer(id);
        return;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT window{};
    GetWindowRect(&window);
    const bool inside = cursor.x >= window.left && cursor.x < window.right && cursor.y >= window.top &&
                        cursor.y < window.bottom;
    if (!Pressed && inside) {
        if (!HoverShown) {
            HoverShown = 1;
            DrawFlatFrame(2, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            Default();
        }
    } else if (!Pressed) {
        KillTimer(HoverTimer);
        if (HoverShown) {
            DrawFlatFrame(1, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
            HoverShown = 0;
        }
    } else {
        KillTimer(HoverTimer);
        if (HoverShown) {
            DrawFlatFrame(4, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            HoverShown = 0;
        }
    }
}

void CFlatComboBox::DrawFlatFrame(int state, COLORREF topLeft, COLORREF bottomRight) {
    CDC* dc = GetDC();
    if (!dc) {
        return;
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    CRect r;
    GetClientRect(&r);
    dc->Draw3dRect(&r, topLeft, bottomRight);
    r.DeflateRect(1, 1);
    const bool enabled = IsWindowEnabled();
    dc->Draw3dRect(&r, enabled ? face : light, enabled ? face : light);
    r.DeflateRect(1, 1);
    CRect button = r;
    button.left = button.right - GetSystemMetrics(SM_CXHTHUMB);
    dc->Draw3dRect(&button, face, face);
    CRect inner = button;
    inner.DeflateRect(1, 1);
    dc->Draw3dRect(&inner, face, face);
    if (enabled) {
        button.top -= 1;
        button.bottom += 1;
        switch (state) {
        case 1:
            dc->Draw3dRect(&button, light, light);
            button.left -= 1;
            dc->Draw3dRect(&button, light, light);
            break;
        case 2:
            dc->Draw3dRect(&button, light, shadow);
            break;
        case 4:
            button.OffsetRect(1, 1);
            dc->Draw3dRect(&button, shadow, light);
            break;
        default:
            break;
        }
    }
    ReleaseDC(dc);
}

// ---- the three lists of the bar

int CColorComboBox::OnCreate(LPCREATESTRUCT cs) {
    if (CFlatComboBox::OnCreate(cs) == -1 || !AddColors(*this, NamedColorTable)) {
        return -1;
    }
    return 0;
}

void CColorComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = ItemHeight;
}

void CColorComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
    DrawListItem(*this, item, true, Text,
                 [item](CDC& dc, CRect box, bool disabled) { ColourSample(dc, box, disabled, item); });
}

const char* const CLineComboBox::LineStyleNames[7] = {"细实线", "粗实线",   "虚线",    "粗虚线",
                                                      "点划线", "粗点划线", "双点划线"};

int CLineComboBox::OnCreate(LPCREATESTRUCT cs) {
    if (CFlatComboBox::OnCreate(cs) == -1) {
        return -1;
    }
    for (const char* name : LineStyleNames) {
        if (Failed(AddString(GbkFromUtf8(name)))) {
            return -1;
        }
    }
    return 0;
}

void CLineComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = ItemHeight;
}

void CLineComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
    const UINT index = item->itemID;
    DrawListItem(*this, item, false, Text, [index](CDC& dc, CRect box, bool) {
        struct Sample {
            int style;
            int width;
            bool twice;
        };
        constexpr Sample samples[7] = {
            {PS_SOLID, 1, false},   {PS_SOLID, 2, false},  {PS_DASH, 1, false},      {PS_DASH, 1, true},
            {PS_DASHDOT, 1, false}, {PS_DASHDOT, 1, true}, {PS_DASHDOTDOT, 1, false}};
        CPen pen;
        if (index < 7) {
            pen.CreatePen(samples[index].style, samples[index].width, RGB(0, 0, 0));
        } else {
            pen.CreatePen(PS_NULL, 1, RGB(0, 0, 0));
        }
        CPen* old = dc.SelectObject(&pen);
        const int y = box.top + box.Height() / 2;
        dc.MoveTo(box.left, y);
        dc.LineTo(box.right, y);
        if (index < 7 && samples[index].twice) {
            dc.MoveTo(box.left, y + 1);
            dc.LineTo(box.right, y + 1);
        }
        dc.SelectObject(old);
    });
}

const CFillComboBox::FillEntry CFillComboBox::FillEntries[8] = {
    {2, "反斜线"}, {3, "斜线"},   {4, "网格"},     {5, "斜网格"},
    {0, "水平线"}, {1, "垂直线"}, {6, "颜色填充"}, {7, "无填充"},
};

int CFillComboBox::OnCreate(LPCREATESTRUCT cs) {
    if (CFlatComboBox::OnCreate(cs) == -1) {
        return -1;
    }
    for (const FillEntry& entry : FillEntries) {
        int index = AddString(GbkFromUtf8(entry.name));
        if (Failed(index) || Failed(SetItemData(index, entry.value))) {
            return -1;
        }
    }
    return 0;
}

void CFillComboBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = ItemHeight;
}

void CFillComboBox::DrawItem(LPDRAWITEMSTRUCT item) {
    const UINT index = item->itemID;
    const auto value = static_cast<int>(item->itemData);
    DrawListItem(*this, item, false, Text, [index, value](CDC& dc, CRect box, bool) {
        CBrush* black = CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (index <= 5) {
            CBrush hatch;
            hatch.CreateHatchBrush(value, RGB(0, 0, 0));
            CBrush* old = dc.SelectObject(&hatch);
            dc.Rectangle(&box);
            dc.SelectObject(old);
        } else if (index == 6) {
            CGdiObject* old = dc.SelectStockObject(LTGRAY_BRUSH);
            dc.Rectangle(&box);
            dc.SelectObject(old);
        }
        dc.FrameRect(&box, black);
    });
}

// ---- the dialogs' colour list

bool CColorComboBox1::AddNamedColors() {
    return AddColors(*this, NamedColorTable1);
}

void CColorComboBox1::DrawItem(LPDRAWITEMSTRUCT item) {
    DrawListItem(*this, item, true, Text,
                 [item](CDC& dc, CRect box, bool disabled) { ColourSample(dc, box, disabled, item); });
}
