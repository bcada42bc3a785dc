// The view's side of the attribute bar: the bar's choices set the current style and apply it to the
// selection, the bar shows the single selected element's attributes, and the numbered-point and
// annotation-line tools take their series, label and number from it. The bar is shared by all
// views; each view sets its controls under its echo guard so that its own settings are not taken
// for the user's choices.

#include "app/dialogs/PropertyDialog.h"
#include "app/shell/AttribBar.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "engine/edit/AttributeApplication.h"
#include "platform/base/Numbers.h"
#include "platform/base/WholeCharacters.h"
#include "platform/wnd/WinApp.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {
// Holds the view's echo guard for a scope; an inner scope leaves it set for the outer one.
class EchoScope {
public:
    explicit EchoScope(BYTE& guard) : guard_(guard), saved_(guard) { guard_ = 1; }
    ~EchoScope() { guard_ = saved_; }
    EchoScope(const EchoScope&) = delete;
    EchoScope& operator=(const EchoScope&) = delete;

private:
    BYTE& guard_;
    BYTE saved_;
};

CString WindowText(const CWnd& control) {
    CString text;
    control.GetWindowText(text);
    return text;
}

// The slot of a series of the block, MaxSeries for one outside it.
size_t SlotOf(const DrawingSetBlock* head, const SeriesRecord* series) {
    for (size_t slot = 0; head && slot < MaxSeries; ++slot) {
        if (&head->series[slot] == series) {
            return slot;
        }
    }
    return MaxSeries;
}

// A fixed text field of a record, up to its terminator or its end.
CString FieldText(const char* field, size_t size) {
    return CString(field, static_cast<int>(strnlen(field, size)));
}

// Copies text into a fixed field, terminated, cut behind the last whole character that fits.
void CopyToField(const CString& text, char* field, size_t size) {
    const size_t kept =
        WholeCharacterPrefix(text.GetString(), static_cast<size_t>(text.GetLength()), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, text.GetString(), kept);
}

int WholeDegrees(int degrees) {
    return (degrees % 360 + 360) % 360;
}

// The size entry showing `points`: its text is that number, alone or before the Chinese name. A
// bare prefix search would take an appended "300" for 30.
int FindSizeEntry(const CComboBox& sizes, const CString& points) {
    const int length = points.GetLength();
    for (int i = 0; i < sizes.GetCount(); ++i) {
        CString text;
        sizes.GetLBText(i, text);
        if (text.Left(length) == points && (text.GetLength() == length || text[length] == ' ')) {
            return i;
        }
    }
    return CB_ERR;
}

// The user's choice in one of the bar's lists; -1 for none, and while the view sets the bar itself.
template <class List> int ChosenEntry(CPictAttribBar* bar, List CPictAttribBar::*list, BYTE echoGuard) {
    return bar && !echoGuard ? (bar->*list).GetCurSel() : CB_ERR;
}
} // namespace

CPictAttribBar* CvelmoraView::AttributeBar() const {
    CWinApp* app = AfxGetApp();
    auto* frame = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
    return frame && frame->AttributeBar.GetSafeHwnd() ? &frame->AttributeBar : nullptr;
}

void CvelmoraView::ApplyAttribute(BYTE code) {
    if (!StoreFile) {
        return;
    }
    CommitPendingAction();
    if (State.selectedCount == 0) {
        return;
    }
    void* value = &State.font;
    if (code == AttributeLineStyle || code == AttributeLineColour) {
        value = &State.lineStyle;
    } else if (code == AttributeFillPattern || code == AttributeFillColour) {
        value = &State.fillPattern;
    }
    if (zp7124(code, StoreFile, Journal, value) == 1) {
        GetDocument()->SetModifiedFlag(TRUE);
        Invalidate(FALSE);
    }
}

void CvelmoraView::OnFontFaceChanged() {
    CPictAttribBar* bar = AttributeBar();
    const int chosen = ChosenEntry(bar, &CPictAttribBar::FaceList, EchoGuard);
    if (chosen < 0) {
        return;
    }
    CString face;
    bar->FaceList.GetLBText(chosen, face);
    CopyToField(face, State.font.face, sizeof State.font.face);
    ApplyAttribute(AttributeFontFace);
}

void CvelmoraView::OnFontSizeChanged() {
    CPictAttribBar* bar = AttributeBar();
    const int chosen = ChosenEntry(bar, &CPictAttribBar::SizeList, EchoGuard);
    if (chosen < 0) {
        return;
    }
    if (chosen <= 22) {
        State.font.size = static_cast<uint32_t>(chosen);
    } else {
        // An entry appended for an element's size holds whole points.
        CString text;
        bar->SizeList.GetLBText(chosen, text);
        State.font.size = static_cast<uint32_t>(std::atoi(text));
    }
    ApplyAttribute(AttributeFontSize);
}

void CvelmoraView::OnTextAngleChanged() {
    CPictAttribBar* bar = AttributeBar();
    if (EchoGuard || !bar) {
        return;
    }
    // Every keystroke arrives here: typing 370 applies 3, 37 and then 10 degrees.
    State.font.angle = 10 * WholeDegrees(std::atoi(WindowText(bar->AngleEdit)));
    ApplyAttribute(AttributeTextAngle);
}

// The colour, line style and fill lists: the entry's index is the value itself.
void CvelmoraView::OnTextColourChanged() {
    const int chosen = ChosenEntry(AttributeBar(), &CPictAttribBar::TextColourList, EchoGuard);
    if (chosen >= 0) {
        State.font.colour = static_cast<uint32_t>(chosen);
        ApplyAttribute(AttributeTextColour);
    }
}

void CvelmoraView::OnLineStyleChanged() {
    const int chosen = ChosenEntry(AttributeBar(), &CPictAttribBar::LineStyleList, EchoGuard);
    if (chosen >= 0) {
        State.lineStyle = static_cast<uint8_t>(chosen);
        ApplyAttribute(AttributeLineStyle);
    }
}

void CvelmoraView::OnLineColourChanged() {
    const int chosen = ChosenEntry(AttributeBar(), &CPictAttribBar::LineColourList, EchoGuard);
    if (chosen >= 0) {
        State.lineColour = static_cast<uint8_t>(chosen);
        ApplyAttribute(AttributeLineColour);
    }
}

void CvelmoraView::OnFillPatternChanged() {
    const int chosen = ChosenEntry(AttributeBar(), &CPictAttribBar::FillList, EchoGuard);
    if (chosen >= 0) {
        State.fillPattern = static_cast<uint8_t>(chosen);
        ApplyAttribute(AttributeFillPattern);
    }
}

void CvelmoraView::OnFillColourChanged() {
    const int chosen = ChosenEntry(AttributeBar(), &CPictAttribBar::FillColourList, EchoGuard);
    if (chosen >= 0) {
        State.fillColour = static_cast<uint8_t>(chosen);
        ApplyAttribute(AttributeFillColour);
    }
}

void CvelmoraView::OnFontStyleCommand(UINT id) {
    if (EchoGuard) {
        return;
    }
    auto toggle = [](uint8_t& flag) { flag = flag == 0 ? 1 : 0; };
    switch (id) {
    case 32791:
        toggle(State.font.bold);
        ApplyAttribute(AttributeBold);
        break;
    case 32792:
        toggle(State.font.italic);
        ApplyAttribute(AttributeItalic);
        break;
    case 32793:
        toggle(State.font.underline);
        ApplyAttribute(AttributeUnderline);
        break;
    default:
        break;
    }
}

void CvelmoraView::RefreshAttributeBar(BYTE group) {
    CPictAttribBar* bar = AttributeBar();
    if (!bar) {
        return;
    }
    EchoScope echo(EchoGuard);
    switch (group) {
    case 0:
        bar->LineStyleList.SetCurSel(State.lineStyle);
        bar->LineColourList.SetCurSel(State.lineColour);
        break;
    case 1:
        bar->FillList.SetCurSel(State.fillPattern);
        bar->FillColourList.SetCurSel(State.fillColour);
        break;
    case 2: {
        const FontBlock& font = State.font;
        bar->FaceList.SetCurSel(bar->FaceList.FindString(-1, FieldText(font.face, sizeof font.face)));
        bar->TextColourList.SetCurSel(static_cast<int>(font.colour));
        CString degrees;
        degrees.Format("%d", WholeDegrees(TruncateToInt(font.angle * 0.1)));
        bar->AngleEdit.SetWindowText(degrees);
        if (font.size < 23) {
            bar->SizeList.SetCurSel(static_cast<int>(font.size));
            break;
        }
        CString points;
        points.Format("%d", static_cast<int>(font.size));
        int entry = FindSizeEntry(bar->SizeList, points);
        if (entry < 0) {
            entry = bar->SizeList.AddString(points);
        }
        bar->SizeList.SetCurSel(entry);
        break;
    }
    default:
        break;
    }
}

void CvelmoraView::OnUpdateAttributeButtons(CCmdUI* ui) {
    ui->Enable(TRUE);
    switch (ui->m_nID) {
    case 32791:
        ui->SetCheck(State.font.bold ? 1 : 0);
        break;
    case 32792:
        ui->SetCheck(State.font.italic ? 1 : 0);
        break;
    case 32793:
        ui->SetCheck(State.font.underline ? 1 : 0);
        break;
    default:
        break;
    }
    CPictAttribBar* bar = AttributeBar();
    if (!bar) {
        return;
    }
    if (State.selectedCount != State.shownCount) {
        State.shownCount = State.selectedCount;
        // The engine copied the single selected element's attributes into the tool state.
        if (State.selectedCount == 1) {
            for (BYTE group = 0; group < 3; ++group) {
                if (State.attrValid[group] == 1) {
                    RefreshAttributeBar(group);
                }
            }
        }
    }
    const BOOL seriesTool = ToolButtonId == ElementNumberedPoint || ToolButtonId == ElementAnnotation;
    for (CWnd* control : std::initializer_list<CWnd*>{&bar->SeriesList, &bar->LabelEdit, &bar->NumberEdit,
                                                      &bar->NumberSpin}) {
        if (bool(control->IsWindowEnabled()) != bool(seriesTool)) {
            control->EnableWindow(seriesTool);
        }
    }
}

void CvelmoraView::ShowToolSeries(UINT tool) {
    CPictAttribBar* bar = AttributeBar();
    DrawingSetBlock* head = Head();
    if (!bar || !head) {
        return;
    }
    EchoScope echo(EchoGuard);
    const bool points = tool == ElementNumberedPoint;
    const SeriesRecord* current = points ? State.pointSeries : State.annotationSeries;
    if (current) {
        CString number;
        number.Format("%lu", static_cast<unsigned long>(current->nextDisplayNumber));
        bar->NumberEdit.SetWindowText(number);
        bar->LabelEdit.SetWindowText(FieldText(current->labelTemplate, sizeof current->labelTemplate));
    }
    bar->SeriesList.ResetContent();
    const uint32_t ownBit = head->drawings[head->currentDrawing % MaxDrawings].ownBit;
    const uint32_t kind = points ? SeriesNumberedPoints : SeriesAnnotations;
    for (int i = 0; i < MaxSeries; ++i) {
        const SeriesRecord& series = head->series[i];
        if (series.ownerBit != ownBit || series.seriesKind != kind) {
            continue;
        }
        const int entry = bar->SeriesList.AddString(FieldText(series.name, sizeof series.name));
        if (entry < 0) {
            break;
        }
        bar->SeriesList.SetItemData(entry, static_cast<DWORD_PTR>(i));
    }
    if (!current) {
        return;
    }
    // The entry named like the tool's series: a prefix search from the top would show "测点A" for
    // the series "测点" when "测点A" comes first, while the points go to "测点".
    const CString name = FieldText(current->name, sizeof current->name);
    for (int i = 0; i < bar->SeriesList.GetCount(); ++i) {
        CString text;
        bar->SeriesList.GetLBText(i, text);
        if (text == name) {
            bar->SeriesList.SetCurSel(i);
            return;
        }
    }
    bar->SeriesList.SelectString(-1, name);
}

void CvelmoraView::TakeBarSeries() {
    SeriesRecord* series =
        State.armedTool == ElementNumberedPoint ? State.pointSeries : State.annotationSeries;
    if (!series) {
        return;
    }
    if (CPictAttribBar* bar = AttributeBar()) {
        // The label edit has no limit: the template keeps what fits in 99 bytes without splitting a
        // double-byte character.
        CopyToField(WindowText(bar->LabelEdit), series->labelTemplate, sizeof series->labelTemplate);
        // The box shows whatever number the series holds, from a file or the series manager; read
        // as the platform's atoi would, saturated, it is at most the largest 32-bit number.
        const int32_t number = LeadingLong(WindowText(bar->NumberEdit));
        series->nextDisplayNumber = static_cast<uint32_t>(number);
        if (number < INT32_MAX) {
            if (const size_t slot = SlotOf(Head(), series); slot < MaxSeries) {
                FullSeriesTold_.reset(slot);
            }
            EchoScope echo(EchoGuard);
            bar->NumberSpin.SetPos(number + 1);
        } else {
            // This element takes the largest number; the box shows it for the next ones.
            FullSeries_ = series;
            CString largest;
            largest.Format("%d", number);
            if (WindowText(bar->NumberEdit) != largest) {
                EchoScope echo(EchoGuard);
                bar->NumberEdit.SetWindowText(largest);
            }
        }
    }
    State.blockChanged = 1;
    BlockChanged = 1;
}

void CvelmoraView::HoldFullSeries() {
    SeriesRecord* series = FullSeries_;
    FullSeries_ = nullptr;
    // Unchanged, the engine wrote no element: nothing was numbered.
    if (!series || series->nextDisplayNumber == static_cast<uint32_t>(INT32_MAX)) {
        return;
    }
    series->nextDisplayNumber = static_cast<uint32_t>(INT32_MAX);
    const size_t slot = SlotOf(Head(), series);
    if (slot >= MaxSeries || FullSeriesTold_.test(slot)) {
        return;
    }
    FullSeriesTold_.set(slot);
    CString text;
    text.Format(GbkFromUtf8("序列 %s 已满,序号停在最大值 %d."),
                FieldText(series->name, sizeof series->name).GetString(), INT32_MAX);
    MessageBox(text, nullptr, MB_OK | MB_ICONINFORMATION);
}

void CvelmoraView::KeepAdvancedCounters(const SeriesCounters& before) {
    if (!StoreFile || CopiedSeriesCounters() == before || StoreFile->GetLength() < sizeof(DrawingSetBlock)) {
        return;
    }
    WriteDrawingSetBlock(*StoreFile);
    BlockChanged = 0;
    State.blockChanged = 0;
    const SeriesRecord* shown = ToolButtonId == ElementNumberedPoint ? State.pointSeries
                                : ToolButtonId == ElementAnnotation  ? State.annotationSeries
                                                                     : nullptr;
    CPictAttribBar* bar = AttributeBar();
    if (shown && bar) {
        EchoScope echo(EchoGuard);
        CString number;
        number.Format("%lu", static_cast<unsigned long>(shown->nextDisplayNumber));
        bar->NumberEdit.SetWindowText(number);
    }
}

void CvelmoraView::OnCurrentSeriesChanged() {
    CPictAttribBar* bar = AttributeBar();
    DrawingSetBlock* head = Head();
    const int chosen = bar ? bar->SeriesList.GetCurSel() : CB_ERR;
    if (EchoGuard || !head || chosen < 0) {
        return;
    }
    const DWORD_PTR index = bar->SeriesList.GetItemData(chosen);
    if (index >= MaxSeries) {
        return;
    }
    SeriesRecord& series = head->series[index];
    DrawingRecord& drawing = head->drawings[head->currentDrawing % MaxDrawings];
    if (series.seriesKind == SeriesNumberedPoints) {
        drawing.pointSeriesIndex = static_cast<uint8_t>(index);
        State.pointSeries = &series;
    } else {
        drawing.annotationSeriesIndex = static_cast<uint8_t>(index);
        State.annotationSeries = &series;
    }
    {
        EchoScope echo(EchoGuard);
        CString number;
        number.Format("%lu", static_cast<unsigned long>(series.nextDisplayNumber));
        bar->NumberEdit.SetWindowText(number);
        bar->LabelEdit.SetWindowText(FieldText(series.labelTemplate, sizeof series.labelTemplate));
    }
    State.seriesIndices = UINT(drawing.annotationSeriesIndex) * 256 + drawing.pointSeriesIndex;
    State.blockChanged = 1;
}

void CvelmoraView::ShowElementProperties() {
    // The dialog only shows the element: its rows reach no document, whatever it answers.
    CZpPropertyDlg dialog(nullptr);
    CPropertyList& grid = dialog.Grid;
    grid.UnitKind = ScaleUnits.unitKind;
    grid.OriginX = ScaleUnits.originX;
    grid.OriginY = ScaleUnits.originY;
    grid.FactorX = ScaleUnits.factorX;
    grid.FactorY = ScaleUnits.factorY;
    grid.UnitName = ScaleUnits.unitName;
    grid.TenthsPerPixelX = PageGeometry.tenthsMmPerPixelX;
    grid.TenthsPerPixelY = PageGeometry.tenthsMmPerPixelY;
    dialog.Store = StoreFile;
    dialog.DoModal();
}
