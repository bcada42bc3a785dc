// The Qt widgets behind buttons, statics and edits, CreateControlWidget (the widget of each control
// class name), the texts of every control, the owner drawing of every window, and CButton and
// CEdit. Relies on ControlWidgets.h for what the other control sources share, and on Wnd.cpp for
// the window each widget is bound to.
#include "platform/wnd/Controls.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/ControlWidgets.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/ListView.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/ScrollBars.h"
#include "platform/wnd/SystemServices.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <cstdlib>
#include <functional>

CWnd* WndFromWidget(const QWidget* widget) {
    if (!widget) {
        return nullptr;
    }
    auto handle = reinterpret_cast<HWND>(widget->property("velmoraWnd").value<quintptr>());
    CWnd* wnd = CWnd::FromHandle(handle);
    return wnd && wnd->GetWidget() == widget ? wnd : nullptr;
}

// Sends a notification of the control bound to `widget` to its parent.
void Notify(const QWidget* widget, UINT code) {
    CWnd* wnd = WndFromWidget(widget);
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (parent) {
        parent->SendMessage(WM_COMMAND, MakeCommand(static_cast<UINT>(wnd->GetDlgCtrlID()), code),
                            reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
    }
}

namespace {
DWORD StyleOf(const QWidget* widget) {
    CWnd* wnd = WndFromWidget(widget);
    return wnd ? wnd->GetStyle() : 0;
}

QColor QtColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
} // namespace

// The parent's answer to WM_CTLCOLOR for a control about to paint: the palette of the widget
// takes its text colour and, when it gives a brush, the brush's colour as background.
void ApplyParentColors(QWidget* widget, UINT kind) {
    CWnd* wnd = WndFromWidget(widget);
    CWnd* parent = wnd ? wnd->GetParent() : nullptr;
    if (!parent) {
        return;
    }
    QImage scratch(1, 1, QImage::Format_RGB32);
    CDC dc;
    GdiAccess::AttachImage(dc, &scratch);
    HBRUSH brush = parent->OnCtlColor(&dc, wnd, kind);
    if (!brush) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QtColor(dc.GetTextColor()));
    palette.setColor(QPalette::Text, QtColor(dc.GetTextColor()));
    palette.setColor(QPalette::Window, QtColor(brush->color));
    palette.setColor(QPalette::Base, QtColor(brush->color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A control painted through its window's retained surface, so that drawing on a DC of the window
// (a hover frame) stays visible until the control is invalidated: Qt's own painting and the
// owner's drawing go into the surface, then the surface is shown. Qt repaints a control for its
// own reasons (hover effects); those repaint it anew only when what it shows changed (stateKey).
void PaintThroughSurface(QWidget* widget, const QString& stateKey,
                         const std::function<void(QPainter&)>& paintBase,
                         const std::function<void(CDC&, CWnd*)>& ownerDraw) {
    CWnd* wnd = WndFromWidget(widget);
    QImage* surface = wnd ? wnd->GetSurface() : nullptr;
    if (!surface) {
        QPainter painter(widget);
        paintBase(painter);
        return;
    }
    const QVariant pending = widget->property("velmoraSurfaceOnly");
    const QString key = stateKey + QString("/%1x%2").arg(widget->width()).arg(widget->height());
    const bool invalidated = pending.isValid() && !pending.toBool();
    const bool repaint = invalidated || widget->property("velmoraPaintKey").toString() != key;
    widget->setProperty("velmoraSurfaceOnly", QVariant());
    widget->setProperty("velmoraPaintKey", key);
    if (repaint) {
        surface->fill(widget->palette().color(QPalette::Button));
        {
            QPainter painter(surface);
            paintBase(painter);
        }
        if (ownerDraw) {
            CDC dc;
            GdiAccess::AttachImage(dc, surface);
            ownerDraw(dc, wnd);
        }
        wnd->SendMessage(WM_PAINT);
        widget->setProperty("velmoraSurfaceOnly", QVariant());
    }
    QPainter painter(widget);
    painter.drawImage(0, 0, *surface);
}

namespace {
// ---- buttons

class ControlButton : public QPushButton {
public:
    // Windows get every move of the pointer over them, pressed or not.
    explicit ControlButton(QWidget* parent) : QPushButton(parent) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool ownerDrawn = (StyleOf(this) & BS_TYPEMASK) == BS_OWNERDRAW;
        const QString key =
            QString("%1%2%3%4%5").arg(hasFocus()).arg(isDown()).arg(isEnabled()).arg(isChecked()).arg(text());
        PaintThroughSurface(
            this, key,
            [this, ownerDrawn](QPainter& p) {
                if (!ownerDrawn) {
                    QStyleOptionButton option;
                    initStyleOption(&option);
                    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
                }
            },
            [this, ownerDrawn](CDC& dc, CWnd* wnd) {
                if (!ownerDrawn || !wnd->GetParent()) {
                    return;
                }
                DRAWITEMSTRUCT item;
                item.CtlType = ODT_BUTTON;
                item.CtlID = static_cast<UINT>(wnd->GetDlgCtrlID());
                item.itemAction = ODA_DRAWENTIRE;
                item.itemState = (hasFocus() ? UINT(ODS_FOCUS) : 0u) | (isDown() ? UINT(ODS_SELECTED) : 0u) |
                                 (isEnabled() ? 0u : UINT(ODS_DISABLED));
                item.hwndItem = wnd->GetSafeHwnd();
                item.hDC = dc.GetSafeHdc();
                item.rcItem = RECT{0, 0, width(), height()};
                wnd->GetParent()->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            });
    }
};

template <class Base> class ColoredButton : public Base {
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent* e) override {
        ApplyParentColors(this, CTLCOLOR_STATIC);
        Base::paintEvent(e);
    }
};

// The radio buttons from the one before `radio` that starts a group (WS_GROUP) to the next start.
std::vector<QRadioButton*> RadioGroup(QWidget* radio) {
    std::vector<QWidget*> siblings;
    if (!radio || !radio->parentWidget()) {
        return {};
    }
    for (QObject* child : radio->parentWidget()->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && WndFromWidget(w)) {
            siblings.push_back(w);
        }
    }
    auto at = std::find(siblings.begin(), siblings.end(), radio);
    if (at == siblings.end()) {
        return {};
    }
    size_t first = static_cast<size_t>(at - siblings.begin());
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) {
        --first;
    }
    std::vector<QRadioButton*> group;
    for (size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (StyleOf(siblings[i]) & WS_GROUP)) {
            break;
        }
        if (auto* r = qobject_cast<QRadioButton*>(siblings[i])) {
            group.push_back(r);
        }
    }
    return group;
}

QWidget* MakeButton(DWORD style, QWidget* parent) {
    QAbstractButton* button = nullptr;
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        button = new ColoredButton<QCheckBox>(parent);
        break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* radio = new ColoredButton<QRadioButton>(parent);
        // Exclusivity follows the dialog's groups, not Qt's per-parent rule.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QRadioButton::clicked, radio, [radio] {
            for (QRadioButton* other : RadioGroup(radio)) {
                other->setChecked(other == radio);
            }
        });
        button = radio;
        break;
    }
    case BS_GROUPBOX:
        return new ColoredButton<QGroupBox>(parent);
    default:
        button = new ControlButton(parent);
        break;
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { Notify(button, BN_CLICKED); });
    return button;
}

// ---- statics

class ControlLabel : public QLabel {
public:
    ControlLabel(DWORD style, QWidget* parent) : QLabel(parent) {
        setWordWrap(!(style & SS_CENTERIMAGE));
        Qt::Alignment horizontal = Qt::AlignLeft;
        if ((style & SS_TYPEMASK) == SS_CENTER) {
            horizontal = Qt::AlignHCenter;
        } else if ((style & SS_TYPEMASK) == SS_RIGHT) {
            horizontal = Qt::AlignRight;
        }
        setAlignment(horizontal | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        if ((style & SS_TYPEMASK) == SS_ETCHEDHORZ) {
            setFrameStyle(QFrame::HLine | QFrame::Sunken);
        } else if (style & SS_SUNKEN) {
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
        } else if ((style & SS_TYPEMASK) == SS_BLACKFRAME || (style & WS_BORDER)) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        ApplyParentColors(this, CTLCOLOR_STATIC);
        QLabel::paintEvent(e);
    }
};

// ---- edits

// Refuses input that would pass the byte limit of the code-page-936 text, or that holds other
// characters than digits in a digits-only edit.
class EditValidator : public QValidator {
public:
    explicit EditValidator(QObject* parent) : QValidator(parent) {}
    int limit = 0;
    bool digitsOnly = false;
    State validate(QString& input, int&) const override {
        if (digitsOnly && std::any_of(input.begin(), input.end(), [](QChar c) { return !c.isDigit(); })) {
            return Invalid;
        }
        if (limit > 0 && FromQt(input).GetLength() > limit) {
            return Invalid;
        }
        return Acceptable;
    }
};

class ControlLine : public QLineEdit {
public:
    ControlLine(DWORD style, QWidget* parent) : QLineEdit(parent), validator_(new EditValidator(this)) {
        validator_->digitsOnly = style & ES_NUMBER;
        setValidator(validator_);
        setReadOnly(style & ES_READONLY);
        if (style & ES_RIGHT) {
            setAlignment(Qt::AlignRight);
        } else if (style & ES_CENTER) {
            setAlignment(Qt::AlignHCenter);
        }
        setFrame(true);
        connect(this, &QLineEdit::textChanged, this, [this] { Notify(this, EN_CHANGE); });
    }
    EditValidator* validator_;

protected:
    void paintEvent(QPaintEvent* e) override {
        ApplyParentColors(this, CTLCOLOR_EDIT);
        QLineEdit::paintEvent(e);
    }
};

class ControlText : public QPlainTextEdit {
public:
    ControlText(DWORD style, QWidget* parent) : QPlainTextEdit(parent), style_(style) {
        setLineWrapMode((style & ES_AUTOHSCROLL) ? NoWrap : WidgetWidth);
        setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        setReadOnly(style & ES_READONLY);
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { Notify(this, EN_CHANGE); });
    }
    DWORD style_;
};

CString CrLfFromLf(const QString& text) {
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQt(crlf);
}

QString LfFromCrLf(const CString& text) {
    QString lf = ToQt(text);
    lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return lf;
}

// Byte offsets of the code-page-936 text (CR LF two bytes) to Qt character positions and back.
int QtPositionFromByte(const CString& text, int byte) {
    int position = 0;
    for (int i = 0; i < text.GetLength() && i < byte;) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.GetLength() && text[i + 1] == '\n') {
            i += 2;
        } else if (IsGbkLeadByte(c) && i + 1 < text.GetLength()) {
            i += 2;
        } else {
            i += 1;
        }
        ++position;
    }
    return position;
}

int ByteFromQtPosition(const QString& text, int position) {
    return FromQt(text.left(position)).GetLength() + static_cast<int>(text.left(position).count('\n'));
}
} // namespace

QWidget* CreateControlWidget(const char* className, DWORD style, QWidget* parent) {
    const std::string name = className ? className : "";
    auto is = [&name](const char* other) {
        return QString::fromStdString(name).compare(other, Qt::CaseInsensitive) == 0;
    };
    if (is("BUTTON")) {
        return MakeButton(style, parent);
    }
    if (is("EDIT")) {
        if (style & ES_MULTILINE) {
            return new ControlText(style, parent);
        }
        return new ControlLine(style, parent);
    }
    if (is("COMBOBOX")) {
        return NewControlCombo(style, parent);
    }
    if (is("LISTBOX")) {
        return NewControlList(style, parent);
    }
    if (is("SCROLLBAR")) {
        return NewControlScroll(style, parent);
    }
    if (is("SysListView32")) {
        return CreateReportViewWidget(parent);
    }
    if (is("msctls_updown32")) {
        return NewControlUpDown(style, parent);
    }
    return new ControlLabel(style, parent);
}

bool SetControlText(QWidget* widget, const CString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QString q = ToQt(text);
        // The platform's edits notify every text set, even an unchanged one.
        if (line->text() == q) {
            Notify(line, EN_CHANGE);
        } else {
            line->setText(q);
        }
        return true;
    }
    if (auto* edit = dynamic_cast<QPlainTextEdit*>(widget)) {
        QString q = LfFromCrLf(text);
        if (edit->toPlainText() == q) {
            Notify(edit, EN_CHANGE);
        } else {
            edit->setPlainText(q);
        }
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            combo->lineEdit()->setText(ToQt(text));
        }
        return true;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(ToQt(text));
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQt(text));
        return true;
    }
    return false;
}

bool GetControlText(const QWidget* widget, CString& text) {
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) {
        text = FromQt(line->text());
        return true;
    }
    if (auto* edit = dynamic_cast<const QPlainTextEdit*>(widget)) {
        text = CrLfFromLf(edit->toPlainText());
        return true;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        text = FromQt(combo->isEditable() ? combo->lineEdit()->text() : combo->currentText());
        return true;
    }
    if (auto* box = qobject_cast<const QGroupBox*>(widget)) {
        text = FromQt(box->title());
        return true;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = FromQt(button->text());
        return true;
    }
    return false;
}

bool ControlTakesEnter(const QWidget* widget) {
    auto* edit = dynamic_cast<const ControlText*>(widget);
    return edit && (edit->style_ & ES_WANTRETURN);
}

void SelectAllText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->selectAll();
    } else if (auto* edit = dynamic_cast<QPlainTextEdit*>(widget)) {
        edit->selectAll();
    }
}

// ---- owner drawing and colours of every window

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item) {
    if (CWnd* control = item ? FromHandle(item->hwndItem) : nullptr) {
        control->OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(item), nullptr);
    }
}

void CWnd::OnMeasureItem(int id, MEASUREITEMSTRUCT* item) {
    if (CWnd* control = item ? GetDlgItem(id) : nullptr) {
        control->OnChildNotify(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(item), nullptr);
    }
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    return nullptr;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// ---- CButton

QWidget* CButton::CreateWidget(QWidget* parent) {
    return MakeButton(createStyle_, parent);
}

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

int CButton::GetCheck() const {
    auto* button = WidgetAs<QAbstractButton>(this);
    return button && button->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int check) {
    if (auto* button = WidgetAs<QAbstractButton>(this)) {
        button->setCheckable(true);
        button->setChecked(check != 0);
    }
}

UINT CButton::GetState() const {
    auto* button = WidgetAs<QAbstractButton>(this);
    if (!button) {
        return 0;
    }
    return (button->isChecked() ? 1u : 0u) | (button->isDown() ? 4u : 0u) | (button->hasFocus() ? 8u : 0u);
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    ModifyStyle(BS_TYPEMASK, style & BS_TYPEMASK);
    if (redraw) {
        Invalidate();
    }
}

UINT CButton::GetButtonStyle() const {
    return GetStyle() & BS_TYPEMASK;
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return FALSE;
}

// ---- CEdit

QWidget* CEdit::CreateWidget(QWidget* parent) {
    return CreateControlWidget("EDIT", createStyle_, parent);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void LimitEditText(QWidget* widget, int bytes) {
    if (auto* line = dynamic_cast<ControlLine*>(widget)) {
        line->validator_->limit = std::max(0, bytes);
    }
}

void CEdit::LimitText(int bytes) {
    LimitEditText(GetWidget(), bytes);
}

UINT CEdit::GetLimitText() const {
    auto* line = WidgetAs<ControlLine>(this);
    return line && line->validator_->limit > 0 ? static_cast<UINT>(line->validator_->limit) : 30000u;
}

void CEdit::SetSel(int start, int end, BOOL) {
    CString text;
    GetWindowText(text);
    if (start < 0) {
        start = end = QtPositionFromByte(text, 0);
        if (auto* line = WidgetAs<QLineEdit>(this)) {
            line->deselect();
        } else if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
            QTextCursor cursor = edit->textCursor();
            cursor.clearSelection();
            edit->setTextCursor(cursor);
        }
        return;
    }
    int from = QtPositionFromByte(text, start);
    int to = end < 0 ? QtPositionFromByte(text, text.GetLength()) : QtPositionFromByte(text, end);
    if (auto* line = WidgetAs<QLineEdit>(this)) {
        line->setSelection(from, to - from);
    } else if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* line = WidgetAs<QLineEdit>(this)) {
        int from = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        int to = line->hasSelectedText() ? line->selectionEnd() : from;
        start = ByteFromQtPosition(line->text(), from);
        end = ByteFromQtPosition(line->text(), to);
    } else if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
        QTextCursor cursor = edit->textCursor();
        start = ByteFromQtPosition(edit->toPlainText(), cursor.selectionStart());
        end = ByteFromQtPosition(edit->toPlainText(), cursor.selectionEnd());
    }
}

void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
    CString replacement(text ? text : "");
    if (auto* line = WidgetAs<QLineEdit>(this)) {
        line->insert(ToQt(replacement));
    } else if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
        edit->textCursor().insertText(LfFromCrLf(replacement));
    }
}

int CEdit::GetLineCount() const {
    auto* edit = WidgetAs<QPlainTextEdit>(this);
    if (!edit) {
        return 1;
    }
    int lines = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        lines += block.layout() ? std::max(1, block.layout()->lineCount()) : 1;
    }
    return std::max(1, lines);
}

void CEdit::LineScroll(int lines, int) {
    if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
        QScrollBar* bar = edit->verticalScrollBar();
        bar->setValue(bar->value() + lines);
    }
}

int CEdit::GetFirstVisibleLine() const {
    auto* edit = WidgetAs<QPlainTextEdit>(this);
    return edit ? edit->verticalScrollBar()->value() : 0;
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* line = WidgetAs<QLineEdit>(this)) {
        line->setReadOnly(readOnly);
    } else if (auto* edit = WidgetAs<QPlainTextEdit>(this)) {
        edit->setReadOnly(readOnly);
    }
}
