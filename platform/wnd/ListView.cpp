// The report view behind CListCtrl (a QTreeWidget with the platform's header, owner-drawn rows,
// selection notifications and divider drag start) and every member of CListCtrl. Relies on
// Controls.h for the control's window and on GdiInternal.h for owner-drawn rows.
#include "platform/wnd/ListView.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/QtBridge.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr QRgb GridLineColor = qRgb(192, 192, 192);

Qt::Alignment AlignmentOf(int format) {
    switch (format & 0x3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The header of the report view: a press on a divider asks the list before the drag starts.
class ReportHeader : public QHeaderView {
public:
    explicit ReportHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const int divider = e->button() == Qt::LeftButton ? DividerAt(e->position().toPoint().x()) : -1;
        if (divider >= 0 && !BeginTrackAllowed(divider)) {
            e->accept();
            return;
        }
        QHeaderView::mousePressEvent(e);
    }

private:
    // The section whose right divider lies under x, within the grip margin Qt drags it by.
    int DividerAt(int x) const {
        int visual = visualIndexAt(x);
        if (visual < 0) {
            return -1;
        }
        const int logical = logicalIndex(visual);
        const int start = sectionViewportPosition(logical);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        int section = -1;
        if (x < start + grip) {
            while (visual > 0 && section < 0) {
                const int before = logicalIndex(--visual);
                section = isSectionHidden(before) ? -1 : before;
            }
        } else if (x > start + sectionSize(logical) - grip) {
            section = logical;
        }
        return section >= 0 && sectionResizeMode(section) == Interactive ? section : -1;
    }
    bool BeginTrackAllowed(int section) const {
        CWnd* list = WndFromWidget(parentWidget());
        if (!list) {
            return true;
        }
        NMHEADER nm;
        nm.hdr.idFrom = 0;
        nm.hdr.code = HDN_BEGINTRACK;
        nm.iItem = section;
        return list->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)) == 0;
    }
};
} // namespace

// The report view: one selected row at a time, whole rows; only the user's picks (mouse and keys)
// reach the control's row states and its parent, as the platform notifies no programmatic change.
// Client coordinates are those of the whole control, header included, as the platform's list
// control has its header inside its client area.
class ReportView : public QTreeWidget {
public:
    explicit ReportView(QWidget* parent) : QTreeWidget(parent) {
        setHeader(new ReportHeader(this));
        // A click takes the focus only when it reaches the control's own handling (below), as
        // the platform's list takes it in its default procedure.
        setFocusPolicy(Qt::TabFocus);
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setSelectionMode(SingleSelection);
        setSelectionBehavior(SelectRows);
        setAllColumnsShowFocus(true);
        setItemDelegate(new Delegate(this));
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setMinimumSectionSize(0);
        connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (userInput_ == 0) {
                return;
            }
            auto* list = List();
            QList<QTreeWidgetItem*> picked = selectedItems();
            int row = picked.isEmpty() ? -1 : indexOfTopLevelItem(picked.front());
            if (list) {
                // The parent may refill the list in its handler; that is no user input.
                int depth = userInput_;
                userInput_ = 0;
                list->OnUserSelection(row);
                userInput_ = depth;
            }
        });
        connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
                [this](int action) { ScrollRequest(WM_VSCROLL, verticalScrollBar(), action); });
        connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
                [this](int action) { ScrollRequest(WM_HSCROLL, horizontalScrollBar(), action); });
    }

    CListCtrl* List() const { return dynamic_cast<CListCtrl*>(WndFromWidget(this)); }
    bool OwnerDrawn() const {
        const CListCtrl* list = List();
        return list && (list->GetStyle() & LVS_OWNERDRAWFIXED);
    }
    // Where the rows stand in client coordinates.
    QPoint RowsOrigin() const { return viewport()->geometry().topLeft(); }

    // The row's bounds over all columns, in client coordinates; empty for no such row.
    QRect RowBounds(int row) const {
        QTreeWidgetItem* item = topLevelItem(row);
        if (!item) {
            return QRect();
        }
        const QRect cell = visualRect(indexFromItem(item, 0));
        return QRect(-header()->offset(), cell.top(), header()->length(), cell.height())
            .translated(RowsOrigin());
    }
    QRect CellBounds(int row, int column) const {
        const QRect bounds = RowBounds(row);
        if (bounds.isEmpty() || column < 0 || column >= header()->count()) {
            return QRect();
        }
        return QRect(header()->sectionViewportPosition(column) + RowsOrigin().x(), bounds.top(),
                     header()->sectionSize(column), bounds.height());
    }

    // The height of owner-drawn rows, as the parent measures it for the list's font.
    int OwnerRowHeight() const {
        CListCtrl* list = List();
        if (measuredHeight_ < 0 || measuredFor_ != list) {
            measuredFor_ = list;
            MEASUREITEMSTRUCT item;
            item.CtlType = ODT_LISTVIEW;
            item.CtlID = list ? static_cast<UINT>(list->GetDlgCtrlID()) : 0;
            item.itemHeight = static_cast<UINT>(fontMetrics().height() + 2);
            if (list && list->GetParent()) {
                list->GetParent()->SendMessage(WM_MEASUREITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
            }
            measuredHeight_ = std::max(1, static_cast<int>(item.itemHeight));
        }
        return measuredHeight_;
    }

    // The item shows row `row` of the list: its texts, alignments and selection.
    static void Fill(QTreeWidgetItem* item, const CListCtrl& list, int row) {
        const CListCtrl::Row& data = list.rows_[static_cast<size_t>(row)];
        for (size_t i = 0; i < data.texts.size(); ++i) {
            item->setText(static_cast<int>(i), ToQt(data.texts[i]));
            if (i < list.layout_.size()) {
                item->setTextAlignment(static_cast<int>(i), AlignmentOf(list.layout_[i].format));
            }
        }
        item->setSelected(data.state & LVIS_SELECTED);
    }

    void Scroll(int row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // The platform's EnsureVisible scrolls the rows only, never sideways.
        const int across = horizontalScrollBar()->value();
        scrollToItem(item, EnsureVisible);
        horizontalScrollBar()->setValue(across);
    }

protected:
    bool viewportEvent(QEvent* event) override {
        CWnd* wnd = WndFromWidget(this);
        if (!wnd) {
            return QTreeWidget::viewportEvent(event);
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            const UINT message = MouseMessage(e);
            if (!message) {
                break;
            }
            const QPoint p = e->position().toPoint() + RowsOrigin();
            if (!DeliverInputMessage(wnd, message, MouseFlags(e->buttons(), e->modifiers()),
                                     MakePointParam(p.x(), p.y()))) {
                event->accept();
                return true;
            }
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                setFocus(Qt::MouseFocusReason);
            }
            break;
        }
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            const QPoint p = e->globalPosition().toPoint();
            const UINT delta = static_cast<uint16_t>(e->angleDelta().y());
            const UINT flags = MouseFlags(e->buttons(), e->modifiers());
            if (!DeliverInputMessage(wnd, WM_MOUSEWHEEL, (delta << 16) | flags,
                                     MakePointParam(p.x(), p.y()))) {
                event->accept();
                return true;
            }
            // The wheel's own scrolling is no scroll-bar request.
            ++wheeling_;
            const bool handled = QTreeWidget::viewportEvent(event);
            --wheeling_;
            return handled;
        }
        default:
            break;
        }
        return QTreeWidget::viewportEvent(event);
    }
    void mousePressEvent(QMouseEvent* e) override {
        ++userInput_;
        QTreeWidget::mousePressEvent(e);
        --userInput_;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        ++userInput_;
        QTreeWidget::mouseMoveEvent(e);
        --userInput_;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        ++userInput_;
        QTreeWidget::mouseReleaseEvent(e);
        --userInput_;
    }
    void keyPressEvent(QKeyEvent* e) override {
        ++userInput_;
        QTreeWidget::keyPressEvent(e);
        --userInput_;
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) {
            measuredHeight_ = -1;
            scheduleDelayedItemsLayout();
        }
        QTreeWidget::changeEvent(e);
    }
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        CListCtrl* list = List();
        if (!list || !OwnerDrawn() || !list->GetParent()) {
            QTreeWidget::drawRow(painter, option, index);
            return;
        }
        const int row = index.row();
        const QRect client = RowBounds(row);
        if (client.isEmpty() || static_cast<size_t>(row) >= list->rows_.size()) {
            return;
        }
        QImage image(client.size(), QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Base));
        {
            CDC dc;
            GdiAccess::AttachImage(dc, &image);
            dc.SetViewportOrg(-client.left(), -client.top());
            if (list->GetFont()) {
                dc.SelectObject(list->GetFont());
            }
            DRAWITEMSTRUCT item;
            item.CtlType = ODT_LISTVIEW;
            item.CtlID = static_cast<UINT>(list->GetDlgCtrlID());
            item.itemID = static_cast<UINT>(row);
            item.itemAction = ODA_DRAWENTIRE;
            item.itemState =
                (list->rows_[static_cast<size_t>(row)].state & LVIS_SELECTED) ? UINT{ODS_SELECTED} : 0u;
            item.hwndItem = list->GetSafeHwnd();
            item.hDC = dc.GetSafeHdc();
            item.rcItem = RECT{client.left(), client.top(), client.right() + 1, client.bottom() + 1};
            item.itemData = list->rows_[static_cast<size_t>(row)].data;
            list->GetParent()->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        }
        if (list->GetExtendedStyle() & LVS_EX_GRIDLINES) {
            QPainter lines(&image);
            lines.setPen(QColor(GridLineColor));
            for (int column = 0; column < header()->count(); ++column) {
                const int right = header()->sectionViewportPosition(column) + header()->sectionSize(column) -
                                  (client.left() - RowsOrigin().x()) - 1;
                lines.drawLine(right, 0, right, image.height() - 1);
            }
            lines.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);
        }
        painter->drawImage(client.topLeft() - RowsOrigin(), image);
    }

private:
    // Grid lines on the right and bottom of every cell, and the measured height of owner-drawn rows.
    class Delegate : public QStyledItemDelegate {
    public:
        explicit Delegate(ReportView* view) : QStyledItemDelegate(view), view_(view) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override {
            QStyledItemDelegate::paint(painter, option, index);
            const CListCtrl* list = view_->List();
            if (list && (list->GetExtendedStyle() & LVS_EX_GRIDLINES)) {
                painter->save();
                painter->setPen(QColor(GridLineColor));
                const QRect& r = option.rect;
                painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
                painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
                painter->restore();
            }
        }
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
            QSize size = QStyledItemDelegate::sizeHint(option, index);
            if (view_->OwnerDrawn()) {
                size.setHeight(view_->OwnerRowHeight());
            }
            return size;
        }

    private:
        ReportView* view_;
    };

    void ScrollRequest(UINT message, const QScrollBar* bar, int action) {
        CWnd* wnd = WndFromWidget(this);
        if (!wnd || wheeling_ > 0) {
            return;
        }
        const UINT code = ScrollRequestOf(action);
        if (code == NoScrollRequest) {
            return;
        }
        const UINT pos =
            code == SB_THUMBTRACK ? static_cast<UINT>(static_cast<uint16_t>(bar->sliderPosition())) : 0u;
        wnd->SendMessage(message, static_cast<WPARAM>(code | (pos << 16)), 0);
    }

    int userInput_ = 0;
    int wheeling_ = 0;
    mutable int measuredHeight_ = -1;
    mutable const CListCtrl* measuredFor_ = nullptr;
};

QWidget* CreateReportViewWidget(QWidget* parent) {
    return new ReportView(parent);
}

namespace {
ReportView* ReportOf(const CListCtrl* list) {
    return dynamic_cast<ReportView*>(list->GetWidget());
}

RECT RectOf(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
} // namespace

void CListCtrl::Refresh() {
    auto* tree = ReportOf(this);
    if (!tree) {
        return;
    }
    tree->clear();
    QStringList headings;
    for (const auto& c : columns_) {
        headings << ToQt(c);
    }
    tree->setColumnCount(std::max<int>(1, static_cast<int>(columns_.size())));
    tree->setHeaderLabels(headings);
    for (size_t i = 0; i < layout_.size() && i < columns_.size(); ++i) {
        const int column = static_cast<int>(i);
        tree->headerItem()->setTextAlignment(column, AlignmentOf(layout_[i].format));
        if (layout_[i].width >= 0) {
            tree->setColumnWidth(column, layout_[i].width);
        }
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        tree->addTopLevelItem(item);
        ReportView::Fill(item, *this, static_cast<int>(i));
    }
}

void CListCtrl::RefreshRow(int row) {
    auto* tree = ReportOf(this);
    QTreeWidgetItem* item = tree ? tree->topLevelItem(row) : nullptr;
    if (!item || tree->topLevelItemCount() != static_cast<int>(rows_.size())) {
        Refresh();
        return;
    }
    ReportView::Fill(item, *this, row);
}

void CListCtrl::RefreshInserted(int row) {
    auto* tree = ReportOf(this);
    if (!tree) {
        return;
    }
    if (tree->topLevelItemCount() + 1 != static_cast<int>(rows_.size())) {
        Refresh();
        return;
    }
    auto* item = new QTreeWidgetItem;
    tree->insertTopLevelItem(row, item);
    ReportView::Fill(item, *this, row);
}

void CListCtrl::RefreshRemoved(int row) {
    auto* tree = ReportOf(this);
    if (!tree) {
        return;
    }
    if (tree->topLevelItemCount() != static_cast<int>(rows_.size()) + 1) {
        Refresh();
        return;
    }
    delete tree->takeTopLevelItem(row);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    DWORD old = extendedStyle_;
    extendedStyle_ = style;
    if (QWidget* widget = GetWidget()) {
        widget->update();
    }
    return old;
}

int CListCtrl::GetColumnWidth(int column) const {
    auto* tree = ReportOf(this);
    if (tree && column >= 0 && column < tree->columnCount()) {
        return tree->columnWidth(column);
    }
    if (column >= 0 && static_cast<size_t>(column) < layout_.size()) {
        return layout_[static_cast<size_t>(column)].width;
    }
    return 0;
}

void CListCtrl::DrawItem(DRAWITEMSTRUCT*) {}
void CListCtrl::MeasureItem(MEASUREITEMSTRUCT*) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT*) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return FALSE;
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
    auto* tree = ReportOf(this);
    const QRect bounds = tree ? tree->RowBounds(item) : QRect();
    if (bounds.isEmpty() || !rect) {
        return FALSE;
    }
    *rect = RectOf(code == LVIR_BOUNDS ? bounds : tree->CellBounds(item, 0));
    return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int area, CRect& rect) const {
    auto* tree = ReportOf(this);
    if (!tree) {
        return FALSE;
    }
    // As on the platform, the bounds of sub-item 0 are those of the whole row.
    const QRect r =
        subItem == 0 && area == LVIR_BOUNDS ? tree->RowBounds(item) : tree->CellBounds(item, subItem);
    if (r.isEmpty()) {
        return FALSE;
    }
    static_cast<RECT&>(rect) = RectOf(r);
    return TRUE;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    if (flags) {
        *flags = LVHT_NOWHERE;
    }
    auto* tree = ReportOf(this);
    if (!tree) {
        return -1;
    }
    const QPoint inRows = QPoint(point.x, point.y) - tree->RowsOrigin();
    if (!tree->viewport()->rect().contains(inRows)) {
        return -1;
    }
    const QModelIndex index = tree->indexAt(inRows);
    const int row = index.isValid() ? index.row() : -1;
    if (row < 0 || !tree->RowBounds(row).contains(QPoint(point.x, point.y))) {
        return -1;
    }
    if (flags) {
        *flags = LVHT_ONITEMLABEL;
    }
    return row;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOK) {
    auto* tree = ReportOf(this);
    const QRect bounds = tree ? tree->RowBounds(item) : QRect();
    if (bounds.isEmpty()) {
        return FALSE;
    }
    const QRect rows(tree->RowsOrigin(), tree->viewport()->size());
    const bool whole = rows.top() <= bounds.top() && bounds.bottom() <= rows.bottom();
    if (!whole && !(partialOK && rows.intersects(bounds))) {
        tree->Scroll(item);
    }
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int first, int last) {
    auto* tree = ReportOf(this);
    if (!tree) {
        return FALSE;
    }
    for (int row = std::max(0, first); row <= last && row < tree->topLevelItemCount(); ++row) {
        const QRect bounds = tree->RowBounds(row).translated(-tree->RowsOrigin());
        tree->viewport()->update(
            bounds.united(QRect(0, bounds.top(), tree->viewport()->width(), bounds.height())));
    }
    return TRUE;
}

BOOL CListCtrl::SetBkColor(COLORREF color) {
    auto* tree = ReportOf(this);
    if (!tree) {
        return FALSE;
    }
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Base, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    tree->setPalette(palette);
    tree->viewport()->update();
    return TRUE;
}

void CListCtrl::OnUserSelection(int row) {
    std::vector<std::pair<int, UINT>> changes;
    for (size_t i = 0; i < rows_.size(); ++i) {
        UINT old = rows_[i].state;
        UINT now = static_cast<int>(i) == row ? (old | LVIS_SELECTED | LVIS_FOCUSED) : (old & ~LVIS_SELECTED);
        if (now != old) {
            rows_[i].state = now;
            changes.emplace_back(static_cast<int>(i), old);
        }
    }
    CWnd* parent = GetParent();
    if (!parent) {
        return;
    }
    // The row losing the selection is reported before the row taking it, as the platform does.
    std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return (a.second & LVIS_SELECTED) > (b.second & LVIS_SELECTED);
    });
    std::vector<NMLISTVIEW> notes;
    for (const auto& [item, old] : changes) {
        NMLISTVIEW nm;
        nm.hdr.hwndFrom = GetSafeHwnd();
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        nm.hdr.code = LVN_ITEMCHANGED;
        nm.iItem = item;
        nm.uOldState = old;
        nm.uNewState = rows_[static_cast<size_t>(item)].state;
        nm.uChanged = LVIF_STATE;
        nm.lParam = static_cast<LPARAM>(rows_[static_cast<size_t>(item)].data);
        notes.push_back(nm);
    }
    // Built first: a handler may refill the rows.
    for (NMLISTVIEW& nm : notes) {
        parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
    }
}

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("SysListView32", nullptr, style, rect, parent, id);
}

QWidget* CListCtrl::CreateWidget(QWidget* parent) {
    return CreateReportViewWidget(parent);
}

int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int) {
    if (column < 0) {
        return -1;
    }
    size_t at = std::min(static_cast<size_t>(column), columns_.size());
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), CString(heading ? heading : ""));
    layout_.insert(layout_.begin() + static_cast<std::ptrdiff_t>(std::min(at, layout_.size())),
                   ColumnLayout{format, width});
    Refresh();
    return static_cast<int>(at);
}

BOOL CListCtrl::DeleteColumn(int column) {
    if (column < 0 || static_cast<size_t>(column) >= columns_.size()) {
        return FALSE;
    }
    columns_.erase(columns_.begin() + column);
    if (static_cast<size_t>(column) < layout_.size()) {
        layout_.erase(layout_.begin() + column);
    }
    for (auto& row : rows_) {
        if (static_cast<size_t>(column) < row.texts.size()) {
            row.texts.erase(row.texts.begin() + column);
        }
    }
    Refresh();
    return TRUE;
}

int CListCtrl::GetColumnCount() const {
    return static_cast<int>(columns_.size());
}

int CListCtrl::InsertItem(int item, LPCTSTR text) {
    if (item < 0) {
        return -1;
    }
    size_t at = std::min(static_cast<size_t>(item), rows_.size());
    Row row;
    row.texts.push_back(CString(text ? text : ""));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
    RefreshInserted(static_cast<int>(at));
    return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCTSTR text) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size() || subItem < 0) {
        return FALSE;
    }
    auto& texts = rows_[static_cast<size_t>(item)].texts;
    if (static_cast<size_t>(subItem) >= texts.size()) {
        texts.resize(static_cast<size_t>(subItem) + 1);
    }
    texts[static_cast<size_t>(subItem)] = text ? text : "";
    RefreshRow(item);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size() || subItem < 0) {
        return CString();
    }
    const auto& texts = rows_[static_cast<size_t>(item)].texts;
    return static_cast<size_t>(subItem) < texts.size() ? texts[static_cast<size_t>(subItem)] : CString();
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    rows_[static_cast<size_t>(item)].data = data;
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return 0;
    }
    return rows_[static_cast<size_t>(item)].data;
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(rows_.size());
}

BOOL CListCtrl::DeleteItem(int item) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    rows_.erase(rows_.begin() + item);
    RefreshRemoved(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    rows_.clear();
    Refresh();
    return TRUE;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return FALSE;
    }
    UINT& s = rows_[static_cast<size_t>(item)].state;
    s = (s & ~mask) | (state & mask);
    RefreshRow(item);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    if (item < 0 || static_cast<size_t>(item) >= rows_.size()) {
        return 0;
    }
    return rows_[static_cast<size_t>(item)].state & mask;
}

int CListCtrl::GetNextItem(int item, UINT flags) const {
    for (size_t i = static_cast<size_t>(std::max(item + 1, 0)); i < rows_.size(); ++i) {
        if (flags == LVNI_ALL || (rows_[i].state & flags)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CListCtrl::GetSelectionMark() const {
    return GetNextItem(-1, LVNI_SELECTED);
}
