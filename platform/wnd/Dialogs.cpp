// CDialog: building a dialog from its template in dialog units, its modal run, the dialog keys,
// DDX_Control and DDX_Text, message boxes and the test hooks that answer them.
// Relies on the controls (CreateControlWidget) and on the message loop for modal runs.
#include "platform/wnd/Dialogs.h"

#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace {
MessageBoxHook& TheMessageBoxHook() {
    static MessageBoxHook hook;
    return hook;
}

DialogHook& TheDialogHook() {
    static DialogHook hook;
    return hook;
}

std::map<std::pair<HINSTANCE, UINT>, const DLGTEMPLATE*>& DialogResources() {
    static std::map<std::pair<HINSTANCE, UINT>, const DLGTEMPLATE*> resources;
    return resources;
}

// The dialog font of a Chinese system: 9-point "宋体", which the platform's font substitution
// shows in the installed Song face.
LOGFONT DialogLogFont() {
    LOGFONT lf{};
    lf.lfHeight = -MulDiv(9, ScreenPixelsPerInch(), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    const CString face = GbkFromUtf8("宋体");
    std::strncpy(lf.lfFaceName, face.GetString(), sizeof lf.lfFaceName - 1);
    return lf;
}

// Dialog base units as the platform takes them from the dialog font: the average width of the 52
// Latin letters, rounded, and the character height; a dialog unit is a quarter of the one and an
// eighth of the other. Measured in the face the dialog really shows, so that a template laid out
// for the Song face fits here as it did there.
struct DialogBaseUnits {
    int x = 1, y = 1;
    explicit DialogBaseUnits(const QFontMetrics& m) {
        const int letters =
            m.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        x = std::max(1, (letters / 26 + 1) / 2);
        y = std::max(1, m.height());
    }
    QPoint ToPixels(int dx, int dy) const { return QPoint(dx * x / 4, dy * y / 8); }
};

// The width a text control needs to show its whole text on one line: a static's frame, a check
// box's or radio button's indicator; 0 for controls whose text is not theirs to fit.
int NeededTextWidth(QWidget* control) {
    const QFontMetrics m(control->font());
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (!label->pixmap().isNull() || label->text().isEmpty()) {
            return 0;
        }
        const QMargins frame = label->contentsMargins();
        return m.horizontalAdvance(label->text()) + frame.left() + frame.right() + 2 * label->frameWidth();
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || button->text().isEmpty() ||
        !(qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))) {
        return 0;
    }
    QStyleOptionButton option;
    option.initFrom(button);
    QStyle* style = button->style();
    const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
    const int indicator =
        style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, &option,
                           button) +
        style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                           &option, button);
    QString shown = button->text();
    shown.remove(QRegularExpression(QStringLiteral("&(?=.)")));
    return indicator + m.horizontalAdvance(shown);
}

// A text that the Song face draws wider than its template's designer measured (the full-width
// colon, a run of spaces) gets the free room to its right, up to the next control or the edge of
// its group; a text that still does not fit has its letters set closer. What the template places
// keeps its place, and no control comes to cover another.
void FitTemplateTexts(QWidget* dialog, const std::vector<QWidget*>& controls) {
    for (QWidget* control : controls) {
        const int needed = NeededTextWidth(control);
        const QRect own = control->geometry();
        if (needed <= own.width()) {
            continue;
        }
        int limit = dialog->width() - 1;
        for (QWidget* other : controls) {
            const QRect r = other->geometry();
            if (other == control || r.isEmpty()) {
                continue;
            }
            if (r.contains(own)) {
                if (r.right() > own.right()) {
                    limit = std::min(limit, r.right() - 2);
                }
            } else if (r.top() <= own.bottom() && r.bottom() >= own.top() && r.left() > own.left()) {
                limit = std::min(limit, r.left() - 1);
            }
        }
        const int width = std::max(own.width(), std::min(needed, limit - own.left() + 1));
        control->resize(width, own.height());
        // Closer letters, not a condensed face: the glyphs keep their height and their hinting.
        for (double spacing = -0.5; NeededTextWidth(control) > width && spacing >= -3.0; spacing -= 0.5) {
            QFont closer = control->font();
            closer.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
            control->setFont(closer);
        }
    }
}

// A control of a dialog template: a plain window until the dialog binds a member to it.
class TemplateControl : public CWnd {
public:
    TemplateControl(const char* className, DWORD style)
        : className_(className ? className : ""), style_(style) {}
    void PostNcDestroy() override {}

protected:
    QWidget* CreateWidget(QWidget* parent) override {
        return CreateControlWidget(className_.c_str(), style_, parent);
    }

private:
    std::string className_;
    DWORD style_;
};
} // namespace

int ShowMessageBox(CWnd* owner, const CString& text, const CString& caption, UINT type) {
    if (TheMessageBoxHook()) {
        return TheMessageBoxHook()(text, caption, type);
    }
    AfxWinInit();
    QMessageBox box(owner && owner->GetWidget() ? owner->GetWidget()->window() : nullptr);
    box.setWindowTitle(ToQt(caption));
    box.setText(ToQt(text));
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return (type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
}

void AfxSetMessageBoxHook(MessageBoxHook hook) {
    TheMessageBoxHook() = std::move(hook);
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    CString caption(AfxGetAppName() ? AfxGetAppName() : "");
    // Without an icon of its own the framework's box warns for OK and OK/Cancel and asks with the
    // question icon for Yes/No.
    if ((type & 0xF0) == 0) {
        UINT buttons = type & 0x0F;
        if (buttons == MB_OK || buttons == MB_OKCANCEL) {
            type |= MB_ICONWARNING;
        } else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) {
            type |= MB_ICONQUESTION;
        }
    }
    return ShowMessageBox(AfxGetMainWnd(), CString(text ? text : ""), caption, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
    CString text;
    AfxLoadString(textId, text);
    return AfxMessageBox(text, type, helpId);
}

void AfxRegisterDialogResource(HINSTANCE module, UINT id, const DLGTEMPLATE* dialog) {
    DialogResources()[{module, id}] = dialog;
}

void AfxSetDialogHook(DialogHook hook) {
    TheDialogHook() = std::move(hook);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (!control.GetSafeHwnd()) {
        control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd);
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    dx->PrepareEditCtrl(id);
    CWnd* item = dx->m_pDlgWnd->GetDlgItem(id);
    if (!item) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        item->GetWindowText(value);
    } else {
        item->SetWindowText(value);
    }
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parentWnd_(parent) {}

CDialog::~CDialog() {
    if (GetSafeHwnd()) {
        DestroyWindow();
    }
}

namespace {
class DialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    void MoveFocus(bool forward) { focusNextPrevChild(forward); }
};

bool IsInside(const CWnd* wnd, const CWnd* dialog) {
    for (; wnd; wnd = wnd->GetParent()) {
        if (wnd == dialog) {
            return true;
        }
    }
    return false;
}

bool IsEnabledButton(const QWidget* widget) {
    return widget && widget->isEnabled() && widget->isVisible();
}
} // namespace

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message != WM_KEYDOWN || !IsInside(CWnd::FromHandle(msg->hwnd), this)) {
        return CWnd::PreTranslateMessage(msg);
    }
    auto* dialog = dynamic_cast<DialogWidget*>(GetWidget());
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (msg->wParam) {
    case VK_TAB:
        if (!dialog || control) {
            return FALSE;
        }
        dialog->MoveFocus(GetKeyState(VK_SHIFT) >= 0);
        return TRUE;
    case VK_ESCAPE: {
        // A disabled Cancel button keeps the dialog open, as it does for its click.
        CWnd* cancel = GetDlgItem(IDCANCEL);
        if (!cancel || cancel->IsWindowEnabled()) {
            SendMessage(WM_COMMAND, IDCANCEL, 0);
        }
        return TRUE;
    }
    case VK_RETURN: {
        QPushButton* button = nullptr;
        CWnd* focus = CWnd::GetFocus();
        if (focus && focus->GetWidget() && ControlTakesEnter(focus->GetWidget())) {
            return FALSE;
        }
        if (focus && focus != this && IsInside(focus, this)) {
            button = qobject_cast<QPushButton*>(focus->GetWidget());
        }
        if (button) {
            if (IsEnabledButton(button)) {
                SendMessage(WM_COMMAND, button->property("velmoraId").toUInt(), 0);
            }
            return TRUE;
        }
        CWnd* defaultButton = GetDlgItem(static_cast<int>(defaultId_));
        if (!defaultButton || IsEnabledButton(defaultButton->GetWidget())) {
            SendMessage(WM_COMMAND, defaultId_, 0);
        }
        return TRUE;
    }
    default:
        return CWnd::PreTranslateMessage(msg);
    }
}

void CDialog::OnClose() {
    SendMessage(WM_COMMAND, IDCANCEL, 0);
}

void CDialog::BuildFromTemplate() {
    auto it = DialogResources().find({AfxGetResourceHandle(), templateId_});
    const DLGTEMPLATE* t = it == DialogResources().end() ? nullptr : it->second;
    auto* widget =
        new DialogWidget(parentWnd_ && parentWnd_->GetWidget() ? parentWnd_->GetWidget()->window() : nullptr);
    AttachWidget(widget, nullptr, templateId_, WS_POPUP | WS_CAPTION);
    defaultId_ = IDOK;
    if (!t) {
        return;
    }
    SetWindowText(GbkFromUtf8(t->caption ? t->caption : ""));
    widget->setWindowTitle(QString::fromUtf8(t->caption ? t->caption : ""));
    // The controls take the dialog's font, as the template's font reaches every control.
    const LOGFONT lf = DialogLogFont();
    dialogFont_.DeleteObject();
    dialogFont_.CreateFontIndirect(&lf);
    SetFont(&dialogFont_, FALSE);
    const DialogBaseUnits units(QFontMetrics(widget->font()));
    QPoint size = units.ToPixels(t->cx, t->cy);
    widget->setFixedSize(size.x(), size.y());
    std::vector<QWidget*> placed;
    for (size_t i = 0; i < t->count; ++i) {
        const DLGITEMTEMPLATE& item = t->items[i];
        auto control = std::make_unique<TemplateControl>(item.className, item.style);
        QPoint at = units.ToPixels(item.x, item.y);
        QPoint extent = units.ToPixels(item.cx, item.cy);
        const bool iconStatic =
            std::string_view(item.className) == "STATIC" && (item.style & SS_TYPEMASK) == SS_ICON;
        // An icon static names its icon resource as "#id" where others have their text.
        control->Create(item.className, iconStatic ? "" : GbkFromUtf8(item.text ? item.text : "").GetString(),
                        WS_CHILD | WS_VISIBLE | item.style,
                        RECT{at.x(), at.y(), at.x() + extent.x(), at.y() + extent.y()}, this, item.id);
        control->SetFont(&dialogFont_, FALSE);
        if (auto* label = qobject_cast<QLabel*>(control->GetWidget());
            iconStatic && label && item.text && item.text[0] == '#') {
            if (HICON icon = AfxLoadIcon(static_cast<UINT>(std::strtoul(item.text + 1, nullptr, 10)))) {
                label->setPixmap(QPixmap::fromImage(IconImage(icon)));
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(control->GetWidget())) {
            if ((item.style & 0xF) == BS_DEFPUSHBUTTON) {
                button->setDefault(true);
                defaultId_ = item.id;
            }
        }
        if (QWidget* shown = control->GetWidget()) {
            placed.push_back(shown);
        }
        ownedControls_.push_back(std::move(control));
    }
    FitTemplateTexts(widget, placed);
}

INT_PTR CDialog::DoModal() {
    AfxWinInit();
    BuildFromTemplate();
    result_ = IDCANCEL;
    running_ = true;
    if (!OnInitDialog()) {
        running_ = false;
    }
    INT_PTR result;
    if (TheDialogHook()) {
        result = running_ ? TheDialogHook()(*this) : result_;
    } else {
        auto* dialog = qobject_cast<QDialog*>(GetWidget());
        if (running_ && dialog) {
            dialog->exec();
        }
        result = result_;
    }
    running_ = false;
    DestroyWindow();
    ownedControls_.clear();
    return result;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = static_cast<UINT>(id);
    m_bEditLastControl = FALSE;
    CWnd* item = m_pDlgWnd->GetDlgItem(id);
    return item ? item->GetSafeHwnd() : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND hwnd = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return hwnd;
}

void CDataExchange::Fail() {
    // The refused field takes the focus, its text selected, so the user types over it.
    if (m_bSaveAndValidate) {
        if (CWnd* item = m_pDlgWnd->GetDlgItem(static_cast<int>(m_idLastControl))) {
            item->SetFocus();
            if (m_bEditLastControl) {
                SelectAllText(item->GetWidget());
            }
        }
    }
    throw Failure{};
}

void CDialog::EndDialog(int result) {
    result_ = result;
    running_ = false;
    if (auto* dialog = qobject_cast<QDialog*>(GetWidget())) {
        dialog->done(result);
    }
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(static_cast<uint32_t>(wParam));
    if (CWnd::OnCommand(wParam, lParam)) {
        return TRUE;
    }
    // Only a click of OK or Cancel ends the dialog, not another notification of those ids.
    if (HIWORD(static_cast<uint32_t>(wParam)) != 0) {
        return FALSE;
    }
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}
