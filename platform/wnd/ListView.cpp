#include "platform/wnd/ListView.h"

#include "platform/wnd/QtBridge.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace {
// Grid lines on the right and bottom of every cell.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        auto* view = qobject_cast<const QWidget*>(parent());
        if (view && view->property("velmoraGridLines").toBool()) {
            painter->save();
            painter->setPen(QColor(192, 192, 192));
            const QRect& r = option.rect;
            painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            painter->restore();
        }
    }
};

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
} // namespace

// The report view: one selected row at a time, whole rows; only the user's picks (mouse and keys)
// reach the control's row states and its parent, as the platform notifies no programmatic change.
class ReportView : public QTreeWidget {
public:
    explicit ReportView(QWidget* parent) : QTreeWidget(parent) {
        setRootIsDecorated(false);
        setUniformRowHeights(true);
        setSelectionMode(SingleSelection);
        setSelectionBehavior(SelectRows);
        setAllColumnsShowFocus(true);
        setItemDelegate(new GridDelegate(this));
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setMinimumSectionSize(0);
        connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (userInput_ == 0) {
                return;
            }
            auto* list = dynamic_cast<CListCtrl*>(WndFromWidget(this));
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
    }

protected:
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

private:
    int userInput_ = 0;
};

QWidget* CreateReportViewWidget(QWidget* parent) {
    return new ReportView(parent);
}

void CListCtrl::Refresh() {
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget());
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
    for (const auto& row : rows_) {
        auto* item = new QTreeWidgetItem(tree);
        for (size_t i = 0; i < row.texts.size(); ++i) {
            item->setText(static_cast<int>(i), ToQt(row.texts[i]));
            if (i < layout_.size()) {
                item->setTextAlignment(static_cast<int>(i), AlignmentOf(layout_[i].format));
            }
        }
        item->setSelected(row.state & LVIS_SELECTED);
    }
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    DWORD old = extendedStyle_;
    extendedStyle_ = style;
    if (QWidget* widget = GetWidget()) {
        widget->setProperty("velmoraGridLines", (style & LVS_EX_GRIDLINES) != 0);
        widget->update();
    }
    return old;
}

int CListCtrl::GetColumnWidth(int column) const {
    auto* tree = qobject_cast<QTreeWidget*>(GetWidget());
    if (tree && column >= 0 && column < tree->columnCount()) {
        return tree->columnWidth(column);
    }
    if (column >= 0 && static_cast<size_t>(column) < layout_.size()) {
        return layout_[static_cast<size_t>(column)].width;
    }
    return 0;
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
