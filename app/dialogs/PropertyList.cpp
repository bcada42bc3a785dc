#include "app/dialogs/PropertyList.h"

#include "app/shell/FontNames.h"
#include "app/shell/velmoraApp.h"
#include "engine/store/ElementRecords.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/base/WholeCharacters.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/DividerDrag.h"
#include "platform/wnd/SystemServices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {
constexpr COLORREF HeaderColor = RGB(200, 200, 200);
constexpr COLORREF LabelColor = RGB(232, 232, 232);

struct NamedStandardColor {
    COLORREF color;
    const char* name;
};
constexpr NamedStandardColor GridColors[16] = {
    {RGB(0, 0, 0), "黑色"},       {RGB(128, 0, 0), "栗色"},   {RGB(0, 128, 0), "绿色"},
    {RGB(128, 128, 0), "橄榄"},   {RGB(0, 0, 128), "深蓝"},   {RGB(128, 0, 128), "紫色"},
    {RGB(0, 128, 128), "青色"},   {RGB(64, 64, 64), "暗灰"},  {RGB(128, 128, 128), "灰色"},
    {RGB(255, 0, 0), "红色"},     {RGB(0, 255, 0), "鲜绿"},   {RGB(255, 255, 0), "黄色"},
    {RGB(0, 0, 255), "蓝色"},     {RGB(255, 0, 255), "紫红"}, {RGB(0, 255, 255), "蓝绿"},
    {RGB(255, 255, 255), "白色"},
};
constexpr const char* LineNames[7] = {"细实线", "粗实线", "虚线", "粗虚线", "点划线", "粗点划线", "双点划线"};
constexpr const char* FillNames[8] = {"反斜线", "斜线",   "网格",     "斜网格",
                                      "水平线", "垂直线", "颜色填充", "无填充"};
constexpr int FillHatches[6] = {HS_FDIAGONAL, HS_BDIAGONAL,  HS_CROSS,
                                HS_DIAGCROSS, HS_HORIZONTAL, HS_VERTICAL};
constexpr const char* FlipNames[4] = {"无", "垂直翻转", "水平翻转", "水平+垂直翻转"};

CString Text(const char* utf8) {
    return GbkFromUtf8(utf8);
}

bool IsTyped(uint32_t kind) {
    return kind >= RowAngle && kind <= RowRayCount;
}

CString Formatted(const char* format, long value) {
    CString text;
    text.Format(format, value);
    return text;
}

// A typed decimal: the whole part before the last point, at most 7 characters, as a number; the
// point and at most 5 digits after it (leading zeros kept).
CString NormalisedDecimal(const CString& text) {
    const int point = text.ReverseFind('.');
    CString whole = point < 0 ? text : text.Left(point);
    CString result = Formatted("%ld", LeadingLong(whole.Left(7).GetString()));
    if (point >= 0) {
        CString digits = text.Mid(point + 1);
        int n = 0;
        while (n < digits.GetLength() && n < 5 && std::isdigit(static_cast<unsigned char>(digits[n]))) {
            ++n;
        }
        result += "." + digits.Left(n);
    }
    return result;
}

void SunkenRightBottom(CDC& dc, const RECT& r, bool right) {
    CPen light;
    light.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    CPen shade;
    shade.CreatePen(PS_SOLID, 1, RGB(227, 227, 227));
    CPen* old = dc.SelectObject(&light);
    if (right) {
        dc.MoveTo(r.right - 1, r.top);
        dc.LineTo(r.right - 1, r.bottom);
    }
    dc.MoveTo(r.left, r.bottom - 1);
    dc.LineTo(r.right, r.bottom - 1);
    dc.SelectObject(&shade);
    if (right) {
        dc.MoveTo(r.right - 2, r.top);
        dc.LineTo(r.right - 2, r.bottom - 1);
    }
    dc.MoveTo(r.left, r.bottom - 2);
    dc.LineTo(r.right - 1, r.bottom - 2);
    dc.SelectObject(old);
}
} // namespace

void CRowEdit::OnKillFocus(CWnd* newWnd) {
    CEdit::OnKillFocus(newWnd);
    if (IsWindowVisible()) {
        ShowWindow(SW_HIDE);
        if (CWnd* grid = GetParent()) {
            grid->Invalidate();
        }
    }
}

BEGIN_MESSAGE_MAP(CPropertyList, CListBox)
ON_EN_CHANGE(IDC_GRID_VALUE, &CPropertyList::OnRowEditChange)
ON_CBN_SELCHANGE(IDC_GRID_CHOICE, &CPropertyList::OnChoiceChanged)
ON_CBN_SELCHANGE(IDC_GRID_FACE, &CPropertyList::OnFaceChanged)
ON_CBN_SELCHANGE(IDC_GRID_SIZE, &CPropertyList::OnSizeChanged)
ON_CBN_SELCHANGE(IDC_GRID_COLOR, &CPropertyList::OnColorChanged)
ON_CBN_SELCHANGE(IDC_GRID_FILL, &CPropertyList::OnFillChanged)
ON_CBN_SELCHANGE(IDC_GRID_LINE, &CPropertyList::OnLineChanged)
END_MESSAGE_MAP()

CPropertyList::CPropertyList() : UnitName("mm") {}

bool CPropertyList::CreateRowEditors() {
    SetItemHeight(0, 20);
    RouteRowsMouse(this);
    ResizeCursor = LoadStandardCursor(IDC_SIZEWE);
    const RECT none{0, 0, 0, 0};
    const DWORD list = DWORD{WS_CHILD} | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD drawn = list | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    bool made = ChoiceCombo.Create(list, RECT{0, 0, 0, 100}, this, IDC_GRID_CHOICE) &&
                FaceCombo.Create(list, RECT{0, 0, 0, 300}, this, IDC_GRID_FACE) &&
                SizeCombo.Create(list, RECT{0, 0, 0, 300}, this, IDC_GRID_SIZE) &&
                ColorCombo.Create(drawn, RECT{0, 0, 0, 300}, this, IDC_GRID_COLOR) &&
                FillCombo.Create(drawn, RECT{0, 0, 0, 300}, this, IDC_GRID_FILL) &&
                LineCombo.Create(drawn, RECT{0, 0, 0, 300}, this, IDC_GRID_LINE) &&
                ValueEdit.Create(DWORD{WS_CHILD} | ES_AUTOHSCROLL, none, this, IDC_GRID_VALUE);
    if (!made) {
        return false;
    }
    if (GuiFontCreated) {
        ValueEdit.SetFont(&GuiFont);
    }
    CDC* dc = GetDC();
    FillFaceList(FaceCombo, dc);
    ReleaseDC(dc);
    for (size_t i = 0; i < std::size(FontSizeTexts); ++i) {
        int at = SizeCombo.AddString(GbkFromUtf8(FontSizeTexts[i]));
        SizeCombo.SetItemData(at, FontSizeList[i]);
    }
    ChoiceCombo.AddString(Text("是"));
    ChoiceCombo.AddString(Text("否"));
    HideEditors();
    return true;
}

void CPropertyList::HideEditors() {
    CWnd* editors[] = {&ChoiceCombo, &FaceCombo, &SizeCombo, &ColorCombo, &FillCombo, &LineCombo, &ValueEdit};
    for (CWnd* editor : editors) {
        if (editor->GetSafeHwnd() && editor->IsWindowVisible()) {
            editor->ShowWindow(SW_HIDE);
        }
    }
    Invalidate();
}

PropertyItem* CPropertyList::RowAt(int index) const {
    if (index < 0 || index >= GetCount()) {
        return nullptr;
    }
    return reinterpret_cast<PropertyItem*>(GetItemData(index));
}

int CPropertyList::AddRow(PropertyItem& row) {
    int index = AddString("");
    if (index < 0) {
        return index;
    }
    return SetItemData(index, reinterpret_cast<DWORD_PTR>(&row)) < 0 ? LB_ERR : index;
}

void CPropertyList::FormatPropertyRow(PropertyItem& row) {
    CString& shown = row.ShownText;
    switch (row.RowKind) {
    case RowHeader:
        shown = row.Label;
        break;
    case RowText:
    case RowFontFace:
    case RowLabelText:
        shown = row.TextValue;
        break;
    case RowReal:
    case RowRadians:
        shown.Format("%.4f", static_cast<double>(row.RealValue));
        break;
    case RowCount:
    case RowAngle:
    case RowNumber:
        shown = Formatted("%ld", row.IntValue);
        break;
    case RowRayCount:
        shown.Format("%d", row.IntValue);
        break;
    case RowYesNo:
        shown = Text(row.IntValue == 1 ? "是" : "否");
        break;
    case RowColor:
    case RowLineStyle:
    case RowFillPattern:
        shown = row.Label;
        row.ChoiceIndex = static_cast<uint32_t>(row.IntValue);
        break;
    case RowFontSize:
        if (row.IntValue >= 0 && row.IntValue < 23) {
            SizeCombo.GetLBText(row.IntValue, shown);
        } else {
            shown = Formatted("%ld", row.IntValue);
            // A whole point size outside the list joins it once.
            if (SizeCombo.FindString(-1, shown) < 0) {
                int at = SizeCombo.AddString(shown);
                SizeCombo.SetItemData(at, static_cast<DWORD_PTR>(static_cast<uint32_t>(row.IntValue) * 10));
            }
        }
        break;
    case RowFlip:
        if (row.IntValue >= 0 && row.IntValue < 4) {
            shown = Text(FlipNames[row.IntValue]);
        }
        break;
    case RowCoordinate:
    case RowLength: {
        static constexpr const char* formats[] = {"%.0f", "%.1f", "%.2f", "%.2f", "%.3f", "%.5f"};
        shown.Format(formats[std::min<UINT>(UnitKind, 5)], static_cast<double>(row.RealValue));
        break;
    }
    default:
        break;
    }
}

void CPropertyList::ParsePropertyRow(PropertyItem& row) {
    const CString& shown = row.ShownText;
    switch (row.RowKind) {
    case RowYesNo:
        row.IntValue = shown == Text("是") ? 1 : 0;
        break;
    case RowColor:
    case RowLineStyle:
    case RowFillPattern:
        row.IntValue = static_cast<int32_t>(row.ChoiceIndex);
        break;
    case RowFontFace:
    case RowLabelText:
        row.TextValue = shown;
        break;
    case RowFontSize: {
        int sel = SizeCombo.GetCurSel();
        if (sel >= 0) {
            CString text;
            SizeCombo.GetLBText(sel, text);
            row.IntValue = sel < 23 ? sel : static_cast<int32_t>(LeadingLong(text.GetString()));
        }
        break;
    }
    case RowAngle:
    case RowNumber:
    case RowRayCount:
        row.IntValue = static_cast<int32_t>(LeadingLong(shown.GetString()));
        break;
    case RowFlip:
        row.IntValue = shown == Text("无")         ? 0
                       : shown == Text("垂直翻转") ? 1
                       : shown == Text("水平翻转") ? 2
                                                   : 3;
        break;
    case RowCoordinate:
    case RowLength:
    case RowRadians:
        row.RealValue = static_cast<float>(std::atof(shown.GetString()));
        break;
    default:
        break;
    }
}

void CPropertyList::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = 20;
}

void CPropertyList::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    PropertyItem* row = RowAt(static_cast<int>(item->itemID));
    if (!dc || !row) {
        return;
    }
    const RECT r = item->rcItem;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    if (row->RowKind == RowHeader) {
        dc->FillSolidRect(&r, HeaderColor);
        RECT text{r.left + 5, r.top + 3, r.right, r.bottom};
        dc->DrawText(row->Label, &text, DT_LEFT | DT_SINGLELINE);
        return;
    }
    if (LabelWidth == 0) {
        LabelWidth = static_cast<int>((r.right - r.left) / 2.15);
    }
    const RECT label{r.left, r.top, r.left + LabelWidth - 1, r.bottom};
    dc->FillSolidRect(&label, LabelColor);
    SunkenRightBottom(*dc, label, true);
    RECT value{r.left + LabelWidth - 1, r.top, r.right, r.bottom};
    SunkenRightBottom(*dc, value, false);
    CString labelText = row->Label;
    if (row->RowKind == RowCoordinate || row->RowKind == RowLength) {
        labelText.Format("%s(%s)", row->Label.GetString(), UnitName.GetString());
    }
    RECT labelBox{label.left + 3, label.top + 3, label.right - 2, label.bottom};
    dc->DrawText(labelText, &labelBox, DT_LEFT | DT_SINGLELINE);

    RECT cell{r.left + LabelWidth, r.top, r.right, r.bottom - 2};
    RECT textBox{cell.left + 3, cell.top + 3, cell.right, cell.bottom};
    const int middle = (cell.left + cell.right) / 2;
    RECT rightHalf{middle + 3, cell.top + 3, cell.right, cell.bottom};
    const uint32_t kind = row->RowKind;
    const int index = static_cast<int>(row->ChoiceIndex);
    if (kind >= RowText && kind <= RowCount) {
        dc->FillSolidRect(&cell, LabelColor);
        dc->DrawText(row->ShownText, &textBox, DT_LEFT | DT_SINGLELINE);
    } else if (kind == RowYesNo || kind == RowFontFace || kind == RowFontSize || kind == RowFlip ||
               IsTyped(kind)) {
        dc->DrawText(row->ShownText, &textBox, DT_LEFT | DT_SINGLELINE);
    } else if (kind == RowColor && index >= 0 && index < 16) {
        dc->DrawText(Text(GridColors[index].name), &rightHalf, DT_LEFT | DT_SINGLELINE);
        dc->FillSolidRect(cell.left + 3, cell.top + 4, middle - cell.left - 6, cell.bottom - cell.top - 9,
                          GridColors[index].color);
    } else if (kind == RowLineStyle && index >= 0 && index < 7) {
        dc->DrawText(Text(LineNames[index]), &rightHalf, DT_LEFT | DT_SINGLELINE);
        static constexpr int styles[7] = {PS_SOLID,   PS_SOLID,   PS_DASH,      PS_DASH,
                                          PS_DASHDOT, PS_DASHDOT, PS_DASHDOTDOT};
        CPen pen;
        pen.CreatePen(styles[index], index == 1 ? 2 : 1, RGB(0, 0, 0));
        CPen* old = dc->SelectObject(&pen);
        const int y = (cell.top + cell.bottom) / 2;
        dc->MoveTo(cell.left + 3, y);
        dc->LineTo(middle - 3, y);
        if (index == 3 || index == 5) {
            dc->MoveTo(cell.left + 3, y + 1);
            dc->LineTo(middle - 3, y + 1);
        }
        dc->SelectObject(old);
    } else if (kind == RowFillPattern && index >= 0 && index < 8) {
        dc->DrawText(Text(FillNames[index]), &rightHalf, DT_LEFT | DT_SINGLELINE);
        CBrush hatch;
        CBrush* brush = nullptr;
        if (index < 6) {
            hatch.CreateHatchBrush(FillHatches[index], RGB(0, 0, 0));
            brush = &hatch;
        } else {
            brush = CBrush::FromHandle(
                static_cast<HBRUSH>(GetStockObject(index == 6 ? LTGRAY_BRUSH : WHITE_BRUSH)));
        }
        RECT sample{cell.left + 3, cell.top + 4, middle - 3, cell.bottom - 5};
        dc->FillRect(&sample, brush);
    }
}

void CPropertyList::OnSelectionChanged() {
    ActiveRow = GetCurSel();
    ShowRowEditor(ActiveRow);
}

void CPropertyList::ShowRowEditor(int index) {
    PropertyItem* row = RowAt(index);
    HideEditors();
    if (!row) {
        return;
    }
    RECT rect;
    GetItemRect(index, &rect);
    rect.left += LabelWidth;
    CComboBox* combo = nullptr;
    auto selectShown = [&](CComboBox& box) {
        int at = box.FindStringExact(-1, row->ShownText);
        box.SetCurSel(at < 0 ? 0 : at);
        combo = &box;
    };
    switch (row->RowKind) {
    case RowYesNo:
    case RowFlip:
        ChoiceCombo.ResetContent();
        if (row->RowKind == RowYesNo) {
            ChoiceCombo.AddString(Text("是"));
            ChoiceCombo.AddString(Text("否"));
        } else {
            for (const char* name : {"无", "水平翻转", "垂直翻转", "水平+垂直翻转"}) {
                ChoiceCombo.AddString(Text(name));
            }
        }
        selectShown(ChoiceCombo);
        break;
    case RowColor:
    case RowLineStyle:
    case RowFillPattern: {
        CComboBox& box = row->RowKind == RowColor       ? static_cast<CComboBox&>(ColorCombo)
                         : row->RowKind == RowLineStyle ? static_cast<CComboBox&>(LineCombo)
                                                        : static_cast<CComboBox&>(FillCombo);
        const int limit = row->RowKind == RowColor ? 16 : row->RowKind == RowLineStyle ? 7 : 8;
        if (row->IntValue < 0 || row->IntValue >= limit) {
            return;
        }
        box.SetCurSel(row->IntValue);
        combo = &box;
        break;
    }
    case RowFontFace:
        selectShown(FaceCombo);
        break;
    case RowFontSize:
        selectShown(SizeCombo);
        break;
    default:
        if (IsTyped(row->RowKind)) {
            Updating = 1;
            ValueEdit.SetWindowText(row->ShownText);
            ValueEdit.MoveWindow(rect.left + 3, rect.top + 3, rect.right - rect.left - 3,
                                 rect.bottom - rect.top - 3);
            ValueEdit.ShowWindow(SW_SHOW);
            ValueEdit.SetFocus();
            ValueEdit.SetSel(-1, -1);
            ValueEdit.SetSel(row->ShownText.GetLength(), row->ShownText.GetLength());
            Updating = 0;
        }
        return;
    }
    combo->MoveWindow(&rect);
    combo->ShowWindow(SW_SHOW);
    combo->SetFocus();
}

void CPropertyList::OnRowEditChange() {
    if (Updating) {
        return;
    }
    PropertyItem* row = RowAt(ActiveRow);
    if (!row) {
        return;
    }
    Updating = 1;
    CString text;
    ValueEdit.GetWindowText(text);
    row->ShownText = text;
    CString fixed = text;
    if (!text.IsEmpty()) {
        switch (row->RowKind) {
        case RowAngle: {
            long angle = std::max<long>(0, LeadingLong(text.GetString()));
            fixed = Formatted("%ld", angle > 360 ? angle / 10 : angle);
            break;
        }
        case RowLabelText:
            if (text.GetLength() > 99) {
                fixed =
                    text.Left(static_cast<int>(WholeCharacterPrefix(text.GetString(), text.GetLength(), 99)));
            }
            break;
        case RowNumber:
            fixed = Formatted("%ld", std::labs(LeadingLong(text.Left(7).GetString())));
            break;
        case RowRayCount:
            fixed = Formatted("%ld", std::clamp<long>(LeadingLong(text.GetString()), 3, 254));
            break;
        case RowCoordinate:
        case RowLength:
        case RowRadians: {
            const char last = text[text.GetLength() - 1];
            if (text[0] == '-') {
                if (row->RowKind == RowLength) {
                    fixed = text.Mid(1);
                }
            } else if (!std::isdigit(static_cast<unsigned char>(last)) && last != '.') {
                fixed = text.Left(text.GetLength() - 1);
            } else {
                fixed = NormalisedDecimal(text);
            }
            break;
        }
        default:
            break;
        }
    }
    if (fixed != text || (row->RowKind == RowLabelText && text.GetLength() > 99)) {
        row->ShownText = fixed;
        ValueEdit.SetSel(0, -1);
        ValueEdit.ReplaceSel(fixed);
    }
    Updating = 0;
}

void CPropertyList::OnChoiceChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && ChoiceCombo.GetCurSel() >= 0) {
        ChoiceCombo.GetLBText(ChoiceCombo.GetCurSel(), row->ShownText);
    }
}

void CPropertyList::OnFaceChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && FaceCombo.GetCurSel() >= 0) {
        FaceCombo.GetLBText(FaceCombo.GetCurSel(), row->ShownText);
    }
}

void CPropertyList::OnSizeChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && SizeCombo.GetCurSel() >= 0) {
        SizeCombo.GetLBText(SizeCombo.GetCurSel(), row->ShownText);
    }
}

void CPropertyList::OnColorChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && ColorCombo.GetCurSel() >= 0) {
        row->ChoiceIndex = static_cast<uint32_t>(ColorCombo.GetCurSel());
    }
}

void CPropertyList::OnFillChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && FillCombo.GetCurSel() >= 0) {
        row->ChoiceIndex = static_cast<uint32_t>(FillCombo.GetCurSel());
    }
}

void CPropertyList::OnLineChanged() {
    if (PropertyItem* row = RowAt(ActiveRow); row && LineCombo.GetCurSel() >= 0) {
        row->ChoiceIndex = static_cast<uint32_t>(LineCombo.GetCurSel());
    }
}

bool CPropertyList::NearDivider(CPoint point) const {
    return LabelWidth > 0 && std::abs(point.x - LabelWidth) <= 5;
}

void CPropertyList::OnMouseMove(UINT flags, CPoint point) {
    if (Dragging) {
        RECT client;
        GetClientRect(&client);
        // The cursor cannot be confined here; the line stays within the same bounds instead.
        DragX = std::clamp(static_cast<int>(point.x), client.left + 10, client.right - 20);
        ShowInvertedLine(this, DragX, DragTop, DragBottom);
        return;
    }
    SetRowsCursor(this, NearDivider(point) ? ResizeCursor : nullptr);
    CListBox::OnMouseMove(flags, point);
}

void CPropertyList::OnLButtonDown(UINT flags, CPoint point) {
    if (!NearDivider(point)) {
        CListBox::OnLButtonDown(flags, point);
        return;
    }
    HideEditors();
    RECT client;
    GetClientRect(&client);
    DragTop = client.top;
    DragBottom = client.bottom;
    DragX = std::clamp(static_cast<int>(point.x), client.left + 10, client.right - 20);
    Dragging = true;
    SetCapture();
    ShowInvertedLine(this, DragX, DragTop, DragBottom);
}

void CPropertyList::OnLButtonUp(UINT flags, CPoint point) {
    if (!Dragging) {
        int index = (point.y >= 0 && GetItemHeight(0) > 0) ? GetTopIndex() + point.y / GetItemHeight(0) : -1;
        if (index >= 0 && index < GetCount()) {
            ActiveRow = index;
        }
        CListBox::OnLButtonUp(flags, point);
        return;
    }
    Dragging = false;
    HideInvertedLine(this);
    ReleaseCapture();
    LabelWidth = DragX;
    Invalidate();
}
