// The combo boxes and list boxes: their Qt widgets (a QComboBox whose window height includes the
// dropped-down list, a QListWidget), owner-drawn items through the parent's WM_MEASUREITEM and
// WM_DRAWITEM, the caseless sorted insert and search, and CComboBox and CListBox over them. Relies
// on ControlWidgets.h for the notifications, the parent's colours and the painting through the
// retained surface.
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

namespace {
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
} // namespace

QWidget* NewControlCombo(DWORD style, QWidget* parent) {
    return new ControlCombo(style, parent);
}

QWidget* NewControlList(DWORD style, QWidget* parent) {
    return new ControlList(style, parent);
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
