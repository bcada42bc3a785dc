#include "platform/wnd/Controls.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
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

namespace {
constexpr WPARAM MakeCommand(UINT id, UINT code) {
    return static_cast<WPARAM>((id & 0xFFFF) | (code << 16));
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

DWORD StyleOf(const QWidget* widget) {
    CWnd* wnd = WndFromWidget(widget);
    return wnd ? wnd->GetStyle() : 0;
}

QColor QtColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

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

// ---- combo and list boxes

constexpr int ItemDataRole = Qt::UserRole + 1;

// Asks the parent to measure the items of an owner-drawn list (MeasureItem reflected) once.
UINT MeasuredHeight(const QWidget* control, UINT ctlType, UINT fallback) {
    CWnd* wnd = WndFromWidget(control);
    if (!wnd || !wnd->GetParent()) {
        return fallback;
    }
    MEASUREITEMSTRUCT item;
    item.CtlType = ctlType;
    item.CtlID = static_cast<UINT>(wnd->GetDlgCtrlID());
    item.itemHeight = fallback;
    wnd->GetParent()->SendMessage(WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return item.itemHeight ? item.itemHeight : fallback;
}

// Paints one item of an owner-drawn list through the parent's WM_DRAWITEM.
void OwnerDrawItem(const QWidget* control, UINT ctlType, QPainter* painter, const QRect& rect, int index,
                   UINT state, ULONG_PTR data) {
    CWnd* wnd = WndFromWidget(control);
    if (!wnd || !wnd->GetParent() || rect.isEmpty()) {
        return;
    }
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc;
        GdiAccess::AttachImage(dc, &image);
        // The control's own font is selected, as the platform hands the owner a DC.
        if (CFont* font = wnd->GetFont()) {
            dc.SelectObject(font);
        }
        DRAWITEMSTRUCT item;
        item.CtlType = ctlType;
        item.CtlID = static_cast<UINT>(wnd->GetDlgCtrlID());
        item.itemID = static_cast<UINT>(index);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = wnd->GetSafeHwnd();
        item.hDC = dc.GetSafeHdc();
        item.rcItem = RECT{0, 0, rect.width(), rect.height()};
        item.itemData = data;
        wnd->GetParent()->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
    painter->drawImage(rect.topLeft(), image);
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QWidget* control, UINT ctlType, std::function<int()> height)
        : QStyledItemDelegate(control), control_(control), ctlType_(ctlType), height_(std::move(height)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        UINT state = 0;
        if (option.state & QStyle::State_Selected) {
            state |= ODS_SELECTED;
        }
        if (option.state & QStyle::State_HasFocus) {
            state |= ODS_FOCUS;
        }
        if (!(option.state & QStyle::State_Enabled)) {
            state |= ODS_DISABLED;
        }
        OwnerDrawItem(control_, ctlType_, painter, option.rect, index.row(), state,
                      static_cast<ULONG_PTR>(index.data(ItemDataRole).toULongLong()));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), height_());
    }

private:
    QWidget* control_;
    UINT ctlType_;
    std::function<int()> height_;
};

bool LessCaseless(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Case-insensitive search of the platform's list controls: from the entry after start on, round
// to the start; prefix or whole-text match.
int FindEntry(int count, const std::function<QString(int)>& textOf, int start, const QString& text,
              bool exact) {
    if (count <= 0) {
        return CB_ERR;
    }
    int from = (start < 0 || start >= count) ? 0 : start + 1;
    for (int n = 0; n < count; ++n) {
        int i = (from + n) % count;
        QString entry = textOf(i);
        bool match = exact ? QString::compare(entry, text, Qt::CaseInsensitive) == 0
                           : entry.startsWith(text, Qt::CaseInsensitive);
        if (match) {
            return i;
        }
    }
    return CB_ERR;
}

class ControlCombo : public QComboBox {
public:
    ControlCombo(DWORD style, QWidget* parent) : QComboBox(parent), style_(style) {
        setMouseTracking(true);
        setEditable((style & 0x3) == CBS_DROPDOWN);
        setInsertPolicy(NoInsert);
        if (isEditable()) {
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Notify(this, CBN_EDITCHANGE); });
        }
        connect(this, qOverload<int>(&QComboBox::activated), this, [this] { Notify(this, CBN_SELCHANGE); });
        if (style & CBS_OWNERDRAWFIXED) {
            setItemDelegate(new OwnerDrawDelegate(this, ODT_COMBOBOX, [this] { return ItemHeight(); }));
        }
    }
    bool OwnerDrawn() const { return style_ & CBS_OWNERDRAWFIXED; }
    int ItemHeight() const {
        if (itemHeight_ < 0) {
            int natural = fontMetrics().height() + 2;
            itemHeight_ =
                OwnerDrawn() ? static_cast<int>(MeasuredHeight(this, ODT_COMBOBOX, UINT(natural))) : natural;
        }
        return itemHeight_;
    }
    void SetItemHeight(int height) { itemHeight_ = height; }
    int FieldHeight() const { return fieldHeight_ > 0 ? fieldHeight_ + 6 : sizeHint().height(); }
    void SetFieldHeight(int height) {
        fieldHeight_ = height;
        Fit();
    }
    int VisibleItems() const {
        return std::max(1, (dropHeight_ - FieldHeight() - 2) / std::max(1, ItemHeight()));
    }
    int dropHeight_ = 0;
    void showPopup() override {
        setMaxVisibleItems(VisibleItems());
        QComboBox::showPopup();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QComboBox::resizeEvent(e);
        if (!fitting_ && height() != FieldHeight()) {
            // The window's height is the height of the field with its dropped-down list.
            dropHeight_ = height();
            Fit();
        }
    }
    void paintEvent(QPaintEvent*) override {
        const QString key =
            QString("%1%2%3%4").arg(hasFocus()).arg(isEnabled()).arg(currentIndex()).arg(currentText());
        PaintThroughSurface(
            this, key,
            [this](QPainter& p) {
                QStyleOptionComboBox option;
                initStyleOption(&option);
                if (OwnerDrawn()) {
                    option.currentText.clear();
                }
                style()->drawComplexControl(QStyle::CC_ComboBox, &option, &p, this);
                if (isEditable()) {
                    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &p, this);
                } else if (!OwnerDrawn()) {
                    // The selection field as the platform lays it out, whose room the bars'
                    // and dialogs' lists were sized for: the style's field is narrower.
                    const QRect field = SelectionField();
                    p.fillRect(field, palette().base());
                    p.setFont(font());
                    p.setPen(
                        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
                    p.setClipRect(field);
                    p.drawText(field.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
                    p.setClipping(false);
                } else if (currentIndex() >= 0) {
                    const QRect field = SelectionField();
                    UINT state = UINT(ODS_COMBOBOXEDIT) | (hasFocus() ? UINT(ODS_SELECTED | ODS_FOCUS) : 0u) |
                                 (isEnabled() ? 0u : UINT(ODS_DISABLED));
                    OwnerDrawItem(
                        this, ODT_COMBOBOX, &p, field, currentIndex(), state,
                        static_cast<ULONG_PTR>(itemData(currentIndex(), ItemDataRole).toULongLong()));
                }
            },
            nullptr);
    }

private:
    // Inside the control's 3-pixel edge, left of its button, which is as wide as a scroll bar.
    QRect SelectionField() const {
        const int edge = 3;
        return QRect(edge, edge, std::max(0, width() - 2 * edge - GetSystemMetrics(SM_CXVSCROLL)),
                     std::max(0, height() - 2 * edge));
    }
    void Fit() {
        fitting_ = true;
        setFixedHeight(FieldHeight());
        fitting_ = false;
        // A combo made hidden hears of its first size only when it shows, and the height it is
        // cut to then comes without a resize event: the edit would keep the dropped height.
        if (QLineEdit* edit = lineEdit()) {
            QStyleOptionComboBox option;
            initStyleOption(&option);
            edit->setGeometry(style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, this));
        }
    }
    DWORD style_;
    mutable int itemHeight_ = -1;
    int fieldHeight_ = -1;
    bool fitting_ = false;
};

class ControlList : public QListWidget {
public:
    ControlList(DWORD style, QWidget* parent) : QListWidget(parent), style_(style) {
        setSelectionMode((style & LBS_MULTIPLESEL) ? MultiSelection : SingleSelection);
        setUniformItemSizes(true);
        if (style & LBS_OWNERDRAWFIXED) {
            setItemDelegate(new OwnerDrawDelegate(this, ODT_LISTBOX, [this] { return ItemHeight(); }));
        }
        connect(this, &QListWidget::itemSelectionChanged, this, [this] {
            if (style_ & LBS_NOTIFY) {
                Notify(this, LBN_SELCHANGE);
            }
        });
    }
    int ItemHeight() const {
        if (itemHeight_ < 0) {
            int natural = fontMetrics().height() + 2;
            itemHeight_ = (style_ & LBS_OWNERDRAWFIXED)
                              ? static_cast<int>(MeasuredHeight(this, ODT_LISTBOX, UINT(natural)))
                              : natural;
        }
        return itemHeight_;
    }
    void SetItemHeight(int height) {
        itemHeight_ = height;
        for (int i = 0; i < count(); ++i) {
            item(i)->setSizeHint(QSize(-1, height));
        }
    }
    DWORD style_;
    int horizontalExtent_ = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ApplyParentColors(viewport(), CTLCOLOR_LISTBOX);
        QListWidget::paintEvent(e);
    }

private:
    mutable int itemHeight_ = -1;
};

// ---- scroll bar

// The control's requests go to its parent, with the control's window in lParam.
ScrollBarWidget* NewControlScroll(DWORD style, QWidget* parent) {
    return new ScrollBarWidget((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent,
                               [](ScrollBarWidget* bar, UINT code, int pos) {
                                   CWnd* wnd = WndFromWidget(bar);
                                   CWnd* owner = wnd ? wnd->GetParent() : nullptr;
                                   if (owner) {
                                       owner->SendMessage(bar->orientation() == Qt::Vertical ? WM_VSCROLL
                                                                                             : WM_HSCROLL,
                                                          MakeCommand(code, static_cast<UINT>(pos)),
                                                          reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
                                   }
                               });
}

// ---- up-down

class ControlUpDown : public QWidget {
public:
    ControlUpDown(DWORD style, QWidget* parent) : QWidget(parent), style_(style) {
        setFocusPolicy(Qt::NoFocus);
    }
    int lower_ = 100;
    int upper_ = 0;
    int pos_ = 0;
    int base_ = 10;
    QPointer<QWidget> buddy_;
    DWORD style_;

    QWidget* Buddy() {
        if (!buddy_ && (style_ & UDS_AUTOBUDDY) && parentWidget()) {
            QWidget* previous = nullptr;
            for (QObject* child : parentWidget()->children()) {
                if (child == this) {
                    break;
                }
                if (auto* w = qobject_cast<QWidget*>(child); w && WndFromWidget(w)) {
                    previous = w;
                }
            }
            SetBuddy(previous);
        }
        return buddy_;
    }
    void SetBuddy(QWidget* buddy) {
        if (buddy_) {
            buddy_->removeEventFilter(this);
        }
        buddy_ = buddy;
        if (buddy_ && (style_ & UDS_ARROWKEYS)) {
            buddy_->installEventFilter(this);
        }
    }
    void SetPos(int pos) {
        pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
        if ((style_ & UDS_SETBUDDYINT) && Buddy()) {
            if (CWnd* buddy = WndFromWidget(buddy_)) {
                CString text;
                text.Format(base_ == 16 ? "0x%04X" : "%d", pos_);
                buddy->SetWindowText(text);
            }
        }
    }
    // One step of the up arrow (+1) or the down arrow (-1); up goes towards the upper bound.
    void Step(int arrow) {
        // The buddy may show any number (a series' next number from a file): it is read and
        // stepped in 64 bits, and the range brings the step back into an int.
        long long from = pos_;
        if ((style_ & UDS_SETBUDDYINT) && Buddy()) {
            CString text;
            if (GetControlText(buddy_, text) && !text.IsEmpty()) {
                from = std::clamp<long long>(ParseIntegerCLocale(text, nullptr, base_ == 16 ? 16 : 10),
                                             INT32_MIN, INT32_MAX);
            }
        }
        const int direction = upper_ >= lower_ ? arrow : -arrow;
        const long long low = std::min(lower_, upper_), high = std::max(lower_, upper_);
        SetPos(static_cast<int>(std::clamp(from + direction, low, high)));
        // Without a buddy the control tells its parent, as a scroll bar does.
        if (!Buddy()) {
            CWnd* wnd = WndFromWidget(this);
            CWnd* parent = wnd ? wnd->GetParent() : nullptr;
            if (parent) {
                const UINT message = (style_ & UdsHorz) ? WM_HSCROLL : WM_VSCROLL;
                parent->SendMessage(message, MakeCommand(SB_THUMBPOSITION, static_cast<UINT>(pos_ & 0xFFFF)),
                                    reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
            }
        }
    }
    static constexpr DWORD UdsHorz = 0x40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            // A horizontal control's right arrow is its up arrow.
            if (style_ & UdsHorz) {
                Step(e->position().x() >= width() / 2.0 ? 1 : -1);
            } else {
                Step(e->position().y() < height() / 2.0 ? 1 : -1);
            }
        }
    }
    // Through the surface, so that a subclass drawing on its window DC after the default painting
    // (a flat frame) stays on the screen.
    void paintEvent(QPaintEvent*) override {
        PaintThroughSurface(
            this, QString::number(isEnabled()),
            [this](QPainter& p) {
                QStyleOptionSpinBox option;
                option.initFrom(this);
                option.rect = rect();
                option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
                option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
                option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
                option.frame = false;
                style()->drawComplexControl(QStyle::CC_SpinBox, &option, &p, this);
            },
            nullptr);
    }
};

template <class W> W* WidgetAs(const CWnd* wnd) {
    return wnd ? dynamic_cast<W*>(wnd->GetWidget()) : nullptr;
}
} // namespace

UINT ScrollRequestOf(int sliderAction) {
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return NoScrollRequest;
    }
}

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
        return new ControlCombo(style, parent);
    }
    if (is("LISTBOX")) {
        return new ControlList(style, parent);
    }
    if (is("SCROLLBAR")) {
        return NewControlScroll(style, parent);
    }
    if (is("SysListView32")) {
        return CreateReportViewWidget(parent);
    }
    if (is("msctls_updown32")) {
        return new ControlUpDown(style, parent);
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

// ---- CComboBox

QWidget* CComboBox::CreateWidget(QWidget* parent) {
    return new ControlCombo(createStyle_, parent);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

int CComboBox::AddString(LPCTSTR text) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo) {
        return CB_ERR;
    }
    QString q = ToQt(text ? text : "");
    int index = combo->count();
    if (GetStyle() & CBS_SORT) {
        index = 0;
        while (index < combo->count() && !LessCaseless(q, combo->itemText(index))) {
            ++index;
        }
    }
    return InsertString(index, text);
}

int CComboBox::InsertString(int index, LPCTSTR text) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || index > combo->count()) {
        return CB_ERR;
    }
    if (index < 0) {
        index = combo->count();
    }
    QSignalBlocker quiet(combo);
    combo->insertItem(index, ToQt(text ? text : ""));
    combo->setItemData(index, QVariant::fromValue<qulonglong>(0), ItemDataRole);
    if (combo->count() == 1 && !combo->isEditable()) {
        combo->setCurrentIndex(-1);
    }
    return index;
}

int CComboBox::DeleteString(UINT index) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || static_cast<int>(index) >= combo->count()) {
        return CB_ERR;
    }
    QSignalBlocker quiet(combo);
    combo->removeItem(static_cast<int>(index));
    return combo->count();
}

void CComboBox::ResetContent() {
    if (auto* combo = WidgetAs<ControlCombo>(this)) {
        QSignalBlocker quiet(combo);
        combo->clear();
    }
}

int CComboBox::GetCount() const {
    auto* combo = WidgetAs<ControlCombo>(this);
    return combo ? combo->count() : CB_ERR;
}

int CComboBox::GetCurSel() const {
    auto* combo = WidgetAs<ControlCombo>(this);
    return combo && combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo) {
        return CB_ERR;
    }
    QSignalBlocker quiet(combo);
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->lineEdit()->clear();
        }
        return CB_ERR;
    }
    combo->setCurrentIndex(index);
    combo->update();
    return index;
}

int CComboBox::GetLBText(int index, CString& text) const {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    text = FromQt(combo->itemText(index));
    return text.GetLength();
}

int CComboBox::GetLBTextLen(int index) const {
    CString text;
    return GetLBText(index, text);
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || index < 0 || index >= combo->count()) {
        return CB_ERR;
    }
    combo->setItemData(index, QVariant::fromValue<qulonglong>(data), ItemDataRole);
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || index < 0 || index >= combo->count()) {
        return static_cast<DWORD_PTR>(CB_ERR);
    }
    return static_cast<DWORD_PTR>(combo->itemData(index, ItemDataRole).toULongLong());
}

int CComboBox::FindString(int start, LPCTSTR text) const {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo) {
        return CB_ERR;
    }
    return FindEntry(
        combo->count(), [combo](int i) { return combo->itemText(i); }, start, ToQt(text ? text : ""), false);
}

int CComboBox::FindStringExact(int start, LPCTSTR text) const {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo) {
        return CB_ERR;
    }
    return FindEntry(
        combo->count(), [combo](int i) { return combo->itemText(i); }, start, ToQt(text ? text : ""), true);
}

int CComboBox::SelectString(int start, LPCTSTR text) {
    int found = FindString(start, text);
    if (found == CB_ERR) {
        return CB_ERR;
    }
    return SetCurSel(found);
}

int CComboBox::SetItemHeight(int index, UINT height) {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo || height == 0 || height > 255) {
        return CB_ERR;
    }
    if (index < 0) {
        combo->SetFieldHeight(static_cast<int>(height));
    } else {
        combo->SetItemHeight(static_cast<int>(height));
    }
    return 0;
}

int CComboBox::GetItemHeight(int index) const {
    auto* combo = WidgetAs<ControlCombo>(this);
    if (!combo) {
        return CB_ERR;
    }
    return index < 0 ? combo->FieldHeight() - 6 : combo->ItemHeight();
}

void CComboBox::ShowDropDown(BOOL show) {
    if (auto* combo = WidgetAs<ControlCombo>(this)) {
        show ? combo->showPopup() : combo->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const {
    auto* combo = WidgetAs<ControlCombo>(this);
    return combo && combo->view()->isVisible();
}

void CComboBox::GetDroppedControlRect(LPRECT rect) const {
    GetWindowRect(rect);
    if (auto* combo = WidgetAs<ControlCombo>(this)) {
        rect->bottom = rect->top + std::max(combo->dropHeight_, combo->height());
    }
}

int CComboBox::GetVisibleItemCount() const {
    auto* combo = WidgetAs<ControlCombo>(this);
    return combo ? combo->VisibleItems() : 0;
}

// The owner-draw messages the parent reflects back to its owner-drawn combo or list box.
template <class Control> BOOL ReflectOwnerDraw(Control* control, UINT message, LPARAM lParam) {
    if (message == WM_DRAWITEM) {
        control->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        control->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return FALSE;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    return ReflectOwnerDraw(this, message, lParam);
}

// ---- CListBox

QWidget* CListBox::CreateWidget(QWidget* parent) {
    return new ControlList(createStyle_, parent);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create("LISTBOX", nullptr, style, rect, parent, id)) {
        return FALSE;
    }
    // The items stand in the viewport; their mouse input is the list's.
    if (auto* list = WidgetAs<ControlList>(this)) {
        InstallViewportMessageFilter(list->viewport(), this);
    }
    return TRUE;
}

int CListBox::AddString(LPCTSTR text) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    QString q = ToQt(text ? text : "");
    int index = list->count();
    if (list->style_ & LBS_SORT) {
        index = 0;
        while (index < list->count() && !LessCaseless(q, list->item(index)->text())) {
            ++index;
        }
    }
    return InsertString(index, text);
}

int CListBox::InsertString(int index, LPCTSTR text) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index > list->count()) {
        return LB_ERR;
    }
    if (index < 0) {
        index = list->count();
    }
    QSignalBlocker quiet(list);
    auto* item = new QListWidgetItem(ToQt(text ? text : ""));
    item->setData(ItemDataRole, QVariant::fromValue<qulonglong>(0));
    item->setSizeHint(QSize(-1, list->ItemHeight()));
    list->insertItem(index, item);
    return index;
}

int CListBox::DeleteString(UINT index) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || static_cast<int>(index) >= list->count()) {
        return LB_ERR;
    }
    QSignalBlocker quiet(list);
    delete list->takeItem(static_cast<int>(index));
    return list->count();
}

void CListBox::ResetContent() {
    if (auto* list = WidgetAs<ControlList>(this)) {
        QSignalBlocker quiet(list);
        list->clear();
    }
}

int CListBox::GetCount() const {
    auto* list = WidgetAs<ControlList>(this);
    return list ? list->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    if (list->style_ & LBS_MULTIPLESEL) {
        return list->currentRow() >= 0 ? list->currentRow() : LB_ERR;
    }
    auto selected = list->selectedItems();
    return selected.isEmpty() ? LB_ERR : list->row(selected.front());
}

int CListBox::SetCurSel(int index) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    QSignalBlocker quiet(list);
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        return index == -1 ? LB_ERR : LB_ERR;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    list->viewport()->update();
    return index;
}

int CListBox::GetText(int index, CString& text) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index < 0 || index >= list->count()) {
        return LB_ERR;
    }
    text = FromQt(list->item(index)->text());
    return text.GetLength();
}

int CListBox::GetTextLen(int index) const {
    CString text;
    return GetText(index, text);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index < 0 || index >= list->count()) {
        return LB_ERR;
    }
    list->item(index)->setData(ItemDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index < 0 || index >= list->count()) {
        return static_cast<DWORD_PTR>(LB_ERR);
    }
    return static_cast<DWORD_PTR>(list->item(index)->data(ItemDataRole).toULongLong());
}

int CListBox::FindString(int start, LPCTSTR text) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    return FindEntry(
        list->count(), [list](int i) { return list->item(i)->text(); }, start, ToQt(text ? text : ""), false);
}

int CListBox::FindStringExact(int start, LPCTSTR text) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    return FindEntry(
        list->count(), [list](int i) { return list->item(i)->text(); }, start, ToQt(text ? text : ""), true);
}

int CListBox::GetItemRect(int index, LPRECT rect) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index < 0 || index >= list->count()) {
        return LB_ERR;
    }
    QRect r = list->visualItemRect(list->item(index));
    r.translate(list->viewport()->mapTo(list, QPoint(0, 0)));
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return 0;
}

int CListBox::SetItemHeight(int, UINT height) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || height == 0 || height > 255) {
        return LB_ERR;
    }
    list->SetItemHeight(static_cast<int>(height));
    return 0;
}

int CListBox::GetItemHeight(int) const {
    auto* list = WidgetAs<ControlList>(this);
    return list ? list->ItemHeight() : LB_ERR;
}

void CListBox::SetHorizontalExtent(int extent) {
    if (auto* list = WidgetAs<ControlList>(this)) {
        list->horizontalExtent_ = std::max(0, extent);
        list->setHorizontalScrollBarPolicy(extent > list->viewport()->width() ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAsNeeded);
    }
}

int CListBox::GetHorizontalExtent() const {
    auto* list = WidgetAs<ControlList>(this);
    return list ? list->horizontalExtent_ : 0;
}

int CListBox::GetTopIndex() const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || list->count() == 0) {
        return 0;
    }
    QListWidgetItem* top = list->itemAt(QPoint(1, 1));
    return top ? list->row(top) : 0;
}

int CListBox::GetSel(int index) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index < 0 || index >= list->count()) {
        return LB_ERR;
    }
    return list->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select) {
    auto* list = WidgetAs<ControlList>(this);
    if (!list || index >= list->count()) {
        return LB_ERR;
    }
    QSignalBlocker quiet(list);
    if (index < 0) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setSelected(select);
        }
    } else {
        list->item(index)->setSelected(select);
    }
    return 0;
}

int CListBox::GetSelCount() const {
    auto* list = WidgetAs<ControlList>(this);
    return list ? static_cast<int>(list->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int maxItems, LPINT items) const {
    auto* list = WidgetAs<ControlList>(this);
    if (!list) {
        return LB_ERR;
    }
    int n = 0;
    for (int i = 0; i < list->count() && n < maxItems; ++i) {
        if (list->item(i)->isSelected()) {
            items[n++] = i;
        }
    }
    return n;
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    return ReflectOwnerDraw(this, message, lParam);
}

// ---- CScrollBar

QWidget* CScrollBar::CreateWidget(QWidget* parent) {
    return NewControlScroll(createStyle_, parent);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO info, BOOL) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    if (!bar || !info) {
        return FALSE;
    }
    bar->SetInfo(*info);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    if (!bar || !info) {
        return FALSE;
    }
    info->fMask = mask;
    bar->GetInfo(*info);
    return TRUE;
}

void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minPos;
    info.nMax = maxPos;
    SetScrollInfo(&info, redraw);
}

void CScrollBar::GetScrollRange(LPINT minPos, LPINT maxPos) const {
    SCROLLINFO info;
    if (auto* bar = WidgetAs<ScrollBarWidget>(this)) {
        bar->GetInfo(info);
    }
    *minPos = info.nMin;
    *maxPos = info.nMax;
}

int CScrollBar::SetScrollPos(int pos, BOOL) {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->SetPos(pos) : 0;
}

int CScrollBar::GetScrollPos() const {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->Pos() : 0;
}

int CScrollBar::GetScrollLimit() const {
    auto* bar = WidgetAs<ScrollBarWidget>(this);
    return bar ? bar->Limit() : 0;
}

// ---- CSpinButtonCtrl

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent) {
    return new ControlUpDown(createStyle_, parent);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create("msctls_updown32", nullptr, style, rect, parent, id)) {
        return FALSE;
    }
    // The automatic buddy is the window made just before, taken now so that its arrow keys step.
    GetBuddy();
    return TRUE;
}

void CSpinButtonCtrl::SetRange(short lower, short upper) {
    SetRange32(lower, upper);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    if (auto* updown = WidgetAs<ControlUpDown>(this)) {
        updown->lower_ = lower;
        updown->upper_ = upper;
    }
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    lower = updown ? updown->lower_ : 0;
    upper = updown ? updown->upper_ : 0;
}

int CSpinButtonCtrl::SetPos(int pos) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown) {
        return 0;
    }
    int old = updown->pos_;
    updown->SetPos(pos);
    return old;
}

int CSpinButtonCtrl::GetPos() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? updown->pos_ : 0;
}

int CSpinButtonCtrl::SetBase(int base) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown || (base != 10 && base != 16)) {
        return 0;
    }
    int old = updown->base_;
    updown->base_ = base;
    return old;
}

int CSpinButtonCtrl::GetBase() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? updown->base_ : 10;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    auto* updown = WidgetAs<ControlUpDown>(this);
    if (!updown) {
        return nullptr;
    }
    CWnd* old = WndFromWidget(updown->buddy_);
    updown->SetBuddy(buddy ? buddy->GetWidget() : nullptr);
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    auto* updown = WidgetAs<ControlUpDown>(this);
    return updown ? WndFromWidget(updown->Buddy()) : nullptr;
}
