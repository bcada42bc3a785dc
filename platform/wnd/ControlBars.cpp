// The control bars: the bar base with its routing to the frame, tool bars (buttons from a
// registered image strip, drop-down arrows, idle updates), dialog bars, the status bar and its
// panes, and the dock bars. Relies on CFrameWnd (Frames.cpp) to place the bars and route their
// commands, and on CCmdUI for the idle updates.
#include "platform/wnd/Frames.h"

#include "platform/wnd/DocView.h"
#include "platform/wnd/MessageLoop.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include <functional>
#include <map>

namespace {

struct ToolBarResource {
    int width = 16;
    int height = 15;
    std::vector<UINT> ids;
    ToolBarImagePainter draw = nullptr;
};

std::map<std::pair<HINSTANCE, UINT>, ToolBarResource>& ToolBarResources() {
    static std::map<std::pair<HINSTANCE, UINT>, ToolBarResource> resources;
    return resources;
}
} // namespace

// ---- control bars ----------------------------------------------------------------------------------

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
    if (CFrameWnd* frame = GetParentFrame(); frame && CWnd::FromHandle(frame->GetSafeHwnd()) == frame) {
        frame->RemoveControlBar(this);
    }
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT result = 0;
        if (message == WM_COMMAND ? OnCommand(wParam, lParam) : OnNotify(wParam, lParam, &result)) {
            return result;
        }
        CFrameWnd* frame = GetParentFrame();
        while (frame && frame->GetParentFrame()) {
            frame = frame->GetParentFrame();
        }
        return frame ? frame->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CControlBar::DestroyWindow() {
    if (CFrameWnd* frame = GetParentFrame()) {
        frame->RemoveControlBar(this);
    }
    return CWnd::DestroyWindow();
}

struct CToolBar::Button {
    UINT id = 0;
    UINT style = TBBS_BUTTON;
    int separatorWidth = 0;
    BOOL enabled = TRUE;
    BOOL checked = FALSE;
    QAction* action = nullptr;
    QToolButton* dropDown = nullptr; // the button's widget when it has an arrow
};

namespace {
class ToolBarCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        *enabled = on;
    }
    void SetCheck(int check) override { *checked = check != 0; }
    BOOL* enabled = nullptr;
    BOOL* checked = nullptr;
};
} // namespace

namespace {
// A tool button with an arrow at its right: a click on the arrow reports the drop-down instead of
// running the command.
class DropDownToolButton : public QToolButton {
public:
    DropDownToolButton(QWidget* parent, std::function<void()> dropDown)
        : QToolButton(parent), dropDown_(std::move(dropDown)) {
        setPopupMode(QToolButton::MenuButtonPopup);
        // The arrow is drawn only for a button with a menu; the menu itself never opens.
        setMenu(new QMenu(this));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && OnArrow(event->position().toPoint())) {
            event->accept();
            if (isEnabled()) {
                dropDown_();
            }
            return;
        }
        QToolButton::mousePressEvent(event);
    }

private:
    bool OnArrow(QPoint p) const {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this)
            .contains(p);
    }
    std::function<void()> dropDown_;
};
} // namespace

CToolBar::CToolBar() = default;
CToolBar::~CToolBar() = default;

QWidget* CToolBar::CreateWidget(QWidget* parent) {
    auto* bar = new QToolBar(parent);
    bar->setFloatable(false);
    return bar;
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, RECT, UINT id) {
    barStyle_ = style & CBRS_ALIGN_ANY;
    if (!CWnd::Create("ToolbarWindow32", nullptr, style, RECT{}, parent, id)) {
        return FALSE;
    }
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        frame->AddControlBar(this);
        if (QMainWindow* window = MainWindowOf(frame)) {
            window->addToolBar(AreaFor(barStyle_), qobject_cast<QToolBar*>(GetWidget()));
        }
    }
    return TRUE;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, TBSTYLE_FLAT, style, RECT{}, id);
}

void AfxRegisterToolBarResource(HINSTANCE module, UINT id, int imageWidth, int imageHeight, const UINT* ids,
                                size_t count, ToolBarImagePainter draw) {
    ToolBarResource& r = ToolBarResources()[{module, id}];
    r.width = imageWidth;
    r.height = imageHeight;
    r.ids.assign(ids, ids + count);
    r.draw = draw;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    auto it = ToolBarResources().find({AfxGetResourceHandle(), id});
    if (it == ToolBarResources().end()) {
        return FALSE;
    }
    resourceId_ = id;
    resourceModule_ = AfxGetResourceHandle();
    buttonSize_ = SIZE{it->second.width + 7, it->second.height + 7};
    return SetButtons(it->second.ids.data(), static_cast<int>(it->second.ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    buttons_.clear();
    for (int i = 0; i < count; ++i) {
        auto button = std::make_unique<Button>();
        button->id = ids ? ids[i] : 0;
        button->style = button->id == 0 ? TBBS_SEPARATOR : TBBS_BUTTON;
        buttons_.push_back(std::move(button));
    }
    Rebuild();
    return TRUE;
}

void CToolBar::Rebuild() {
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    if (!bar) {
        return;
    }
    bar->clear();
    const ToolBarResource* resource = nullptr;
    auto it = ToolBarResources().find({resourceModule_, resourceId_});
    if (it != ToolBarResources().end()) {
        resource = &it->second;
        bar->setIconSize(QSize(resource->width, resource->height));
    }
    CToolBar* self = this;
    for (auto& button : buttons_) {
        if ((button->style & TBBS_SEPARATOR) && button->separatorWidth > 0) {
            // The slot of a control: an empty widget of that width, under the control that the
            // program creates with the bar as parent.
            auto* slot = new QWidget(bar);
            slot->setFixedWidth(button->separatorWidth);
            slot->setMinimumHeight(buttonSize_.cy);
            button->action = bar->addWidget(slot);
            slot->lower();
            continue;
        }
        if (button->style & TBBS_SEPARATOR) {
            button->action = bar->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        QToolButton* dropDown = nullptr;
        if (button->style & TBBS_DROPDOWN) {
            dropDown = new DropDownToolButton(bar, [self, id = button->id] { self->SendDropDown(id); });
            dropDown->setAutoRaise(true);
            dropDown->setIconSize(bar->iconSize());
            action = new QAction(dropDown);
            dropDown->setDefaultAction(action);
            bar->addWidget(dropDown);
            button->dropDown = dropDown;
        } else {
            button->dropDown = nullptr;
            action = bar->addAction(QString());
        }
        if (resource && resource->draw) {
            QImage image(resource->width, resource->height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            resource->draw(button->id, reinterpret_cast<uint32_t*>(image.bits()), resource->width,
                           resource->height);
            action->setIcon(QIcon(QPixmap::fromImage(image)));
        }
        CString tip;
        if (AfxLoadString(button->id, tip)) {
            int newline = tip.Find('\n');
            action->setToolTip(ToQt(newline >= 0 ? tip.Mid(newline + 1) : tip));
        }
        UINT id = button->id;
        QObject::connect(action, &QAction::triggered, [self, id] { self->PressButton(id); });
        QObject::connect(action, &QAction::hovered, [self, id] {
            if (CFrameWnd* frame = self->GetParentFrame()) {
                frame->SetMessageText(id);
            }
        });
        button->action = action;
    }
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[static_cast<size_t>(index)]->id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (buttons_[static_cast<size_t>(i)]->id == id && id != 0) {
            return i;
        }
    }
    return -1;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const {
    *rect = RECT{};
    auto* bar = qobject_cast<QToolBar*>(GetWidget());
    if (!bar || index < 0 || index >= GetCount()) {
        return;
    }
    // A bar that has not been shown yet has no layout; the program places its controls on the
    // slots right after loading the bar, so lay it out at its natural size now.
    if (!bar->isVisible() && bar->layout()) {
        bar->resize(bar->sizeHint().expandedTo(bar->size()));
        bar->layout()->setGeometry(QRect(QPoint(0, 0), bar->size()));
    } else if (bar->layout()) {
        // Changed slots take their places at once, not at the next event.
        bar->layout()->activate();
    }
    QAction* action = buttons_[static_cast<size_t>(index)]->action;
    QToolButton* dropDown = buttons_[static_cast<size_t>(index)]->dropDown;
    QRect r = dropDown ? dropDown->geometry() : action ? bar->actionGeometry(action) : QRect();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Button& button = *buttons_[static_cast<size_t>(index)];
    button.id = id;
    button.style = style;
    button.separatorWidth = (style & TBBS_SEPARATOR) ? std::max(image, 0) : 0;
    Rebuild();
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    buttons_[static_cast<size_t>(index)]->style = style;
    Rebuild();
}

void CToolBar::SendDropDown(UINT id) {
    CWnd* frame = GetParentFrame();
    if (!frame) {
        return;
    }
    NMTOOLBAR note;
    note.hdr.hwndFrom = GetSafeHwnd();
    note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    note.hdr.code = TBN_DROPDOWN;
    note.iItem = static_cast<int>(id);
    GetItemRect(CommandToIndex(id), &note.rcButton);
    frame->SendMessage(WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

LRESULT CToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TB_GETRECT) {
        const int index = CommandToIndex(static_cast<UINT>(wParam));
        if (index < 0 || lParam == 0) {
            return FALSE;
        }
        GetItemRect(index, reinterpret_cast<RECT*>(lParam));
        return TRUE;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

UINT CToolBar::GetButtonStyle(int index) const {
    return index >= 0 && index < GetCount() ? buttons_[static_cast<size_t>(index)]->style : 0;
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    int i = CommandToIndex(id);
    return i >= 0 && buttons_[static_cast<size_t>(i)]->enabled;
}

BOOL CToolBar::IsButtonChecked(UINT id) const {
    int i = CommandToIndex(id);
    return i >= 0 && buttons_[static_cast<size_t>(i)]->checked;
}

void CToolBar::PressButton(UINT id) {
    CWnd* owner = GetParentFrame();
    if (owner && IsButtonEnabled(id)) {
        owner->SendMessage(WM_COMMAND, id, 0);
    }
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Button& b = *buttons_[i];
        if (b.style & TBBS_SEPARATOR) {
            continue;
        }
        ToolBarCmdUI ui;
        ui.m_nID = b.id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.enabled = &b.enabled;
        ui.checked = &b.checked;
        ui.DoUpdate(target, disableIfNoHandler);
        if (b.action) {
            b.action->setEnabled(b.enabled);
            b.action->setCheckable(b.checked);
            b.action->setChecked(b.checked);
        }
    }
    UpdateBarControls(target);
}

namespace {
class ControlCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        if (m_pOther && bool(m_pOther->IsWindowEnabled()) != bool(on)) {
            m_pOther->EnableWindow(on);
        }
    }
};
} // namespace

void CControlBar::UpdateBarControls(CFrameWnd* target) {
    QWidget* widget = GetWidget();
    if (!widget) {
        return;
    }
    std::vector<CWnd*> controls;
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        CWnd* wnd = w ? WndFromWidget(w) : nullptr;
        if (wnd && wnd->GetParent() == this && wnd->GetDlgCtrlID() != 0) {
            controls.push_back(wnd);
        }
    }
    // Controls are never disabled for want of a handler, as the framework spares all but buttons.
    for (CWnd* control : controls) {
        ControlCmdUI ui;
        ui.m_nID = static_cast<UINT>(control->GetDlgCtrlID());
        ui.m_pOther = control;
        ui.DoUpdate(target, FALSE);
    }
}

struct CStatusBar::Pane {
    UINT id = 0;
    UINT style = SBPS_NORMAL;
    int width = 0;
    CString text;
    BOOL enabled = TRUE;
    QLabel* label = nullptr;
};

namespace {
class StatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        bar->SetPaneEnabled(static_cast<int>(m_nIndex), on);
    }
    void SetText(LPCTSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
    CStatusBar* bar = nullptr;
};
} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

QWidget* CStatusBar::CreateWidget(QWidget* parent) {
    auto* bar = new QStatusBar(parent);
    // A frame narrower than its panes cuts them off at its edge, as on the platform; the panes'
    // widths never set the frame's smallest width, which Qt would impose at its next layout.
    bar->setSizePolicy(QSizePolicy::Ignored, bar->sizePolicy().verticalPolicy());
    return bar;
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    barStyle_ = CBRS_ALIGN_BOTTOM;
    if (!CWnd::Create("msctls_statusbar32", nullptr, style, RECT{}, parent, id)) {
        return FALSE;
    }
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
        frame->AddControlBar(this);
        if (QMainWindow* window = MainWindowOf(frame)) {
            window->setStatusBar(qobject_cast<QStatusBar*>(GetWidget()));
        }
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    QFontMetrics metrics(GetWidget() ? GetWidget()->font() : QFont());
    for (int i = 0; i < count; ++i) {
        auto pane = std::make_unique<Pane>();
        pane->id = ids ? ids[i] : 0;
        if (pane->id == ID_SEPARATOR) {
            pane->style = SBPS_STRETCH | SBPS_NOBORDERS;
            // The message pane rests on the idle prompt, as the framework's does.
            if (i == 0) {
                AfxLoadString(AFX_IDS_IDLEMESSAGE, pane->text);
            }
        } else {
            AfxLoadString(pane->id, pane->text);
            pane->width = metrics.horizontalAdvance(ToQt(pane->text)) + 6;
        }
        panes_.push_back(std::move(pane));
    }
    Rebuild();
    return TRUE;
}

namespace {
// A click on a pane tells the bar's parent, with the pane's index (NM_CLICK, as the common
// control sends it when the button comes up).
class PaneClickFilter : public QObject {
public:
    PaneClickFilter(CStatusBar* bar, int index, QObject* parent)
        : QObject(parent), bar_(bar), index_(index) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return false;
        }
        CWnd* parent = bar_->GetParent();
        if (!parent) {
            return false;
        }
        auto* label = static_cast<QWidget*>(watched);
        const QPoint p =
            label->mapTo(bar_->GetWidget(), static_cast<QMouseEvent*>(event)->position().toPoint());
        NMMOUSE click;
        click.hdr.hwndFrom = bar_->GetSafeHwnd();
        click.hdr.idFrom = static_cast<UINT_PTR>(bar_->GetDlgCtrlID());
        click.hdr.code = NM_CLICK;
        click.dwItemSpec = static_cast<DWORD_PTR>(index_);
        click.pt = POINT{p.x(), p.y()};
        parent->SendMessage(WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
        return false;
    }

private:
    CStatusBar* bar_;
    int index_;
};
} // namespace

void CStatusBar::Rebuild() {
    auto* bar = qobject_cast<QStatusBar*>(GetWidget());
    if (!bar) {
        return;
    }
    for (auto& pane : panes_) {
        auto* label = new QLabel(bar);
        label->installEventFilter(new PaneClickFilter(this, static_cast<int>(&pane - panes_.data()), label));
        label->setText(ToQt(pane->text));
        label->setContentsMargins(3, 0, 3, 0);
        pane->label = label;
        if (pane->style & SBPS_STRETCH) {
            // The message pane takes the width the others leave and cuts its text off, as the
            // common control does: a long prompt never widens the bar.
            label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
            bar->addWidget(label, 1);
        } else {
            label->setFixedWidth(pane->width + 8);
            bar->addPermanentWidget(label);
        }
        ApplyPaneStyle(*pane);
    }
}

void CStatusBar::ApplyPaneStyle(Pane& pane) {
    if (!pane.label) {
        return;
    }
    int index = 0;
    while (index < GetCount() && panes_[static_cast<size_t>(index)].get() != &pane) {
        ++index;
    }
    if (pane.style & SBPS_NOBORDERS) {
        pane.label->setFrameStyle(QFrame::NoFrame);
    } else if (IsPaneRaised(index)) {
        pane.label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    } else {
        pane.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    bool shown = pane.enabled && !(pane.style & SBPS_DISABLED);
    pane.label->setText(shown ? ToQt(pane.text) : QString());
    if (!(pane.style & SBPS_STRETCH)) {
        pane.label->setFixedWidth(pane.width + 8);
    }
}

BOOL CStatusBar::IsPaneRaised(int index) const {
    return (GetPaneStyle(index) & SBPS_POPOUT) != 0;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i) {
        if (panes_[static_cast<size_t>(i)]->id == id) {
            return i;
        }
    }
    return -1;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    *rect = RECT{};
    if (index < 0 || index >= GetCount() || !panes_[static_cast<size_t>(index)]->label) {
        return;
    }
    QRect r = panes_[static_cast<size_t>(index)]->label->geometry();
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.id = id;
    pane.style = style | (pane.style & SBPS_STRETCH);
    pane.width = width;
    ApplyPaneStyle(pane);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= GetCount()) {
        id = 0, style = 0, width = 0;
        return;
    }
    const Pane& pane = *panes_[static_cast<size_t>(index)];
    id = pane.id, style = pane.style, width = pane.width;
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.style = style | (pane.style & SBPS_STRETCH);
    ApplyPaneStyle(pane);
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL) {
    if (index < 0 || index >= GetCount()) {
        return FALSE;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    pane.text = text ? text : "";
    ApplyPaneStyle(pane);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)]->text : CString();
}

void CStatusBar::SetPaneEnabled(int index, BOOL enabled) {
    if (index < 0 || index >= GetCount()) {
        return;
    }
    Pane& pane = *panes_[static_cast<size_t>(index)];
    if (pane.enabled != enabled) {
        pane.enabled = enabled;
        ApplyPaneStyle(pane);
    }
}

BOOL CStatusBar::IsPaneEnabled(int index) const {
    return index >= 0 && index < GetCount() && panes_[static_cast<size_t>(index)]->enabled;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = panes_[static_cast<size_t>(i)]->id;
        if (id == ID_SEPARATOR) {
            continue;
        }
        StatusCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.bar = this;
        // Panes without a handler keep their state: the framework never disables them for that.
        ui.DoUpdate(target, FALSE);
    }
}

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) {}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!frame || id < AFX_IDW_DOCKBAR_TOP || id > AFX_IDW_DOCKBAR_BOTTOM || frame->GetDockBar(id)) {
        return FALSE;
    }
    SetBarStyle(style & CBRS_ALIGN_ANY);
    // The side itself is Qt's tool-bar area; the dock bar's own window stays out of sight.
    if (!CWnd::Create(nullptr, nullptr, (style & ~WS_VISIBLE) | WS_CHILD, RECT{}, parent, id)) {
        return FALSE;
    }
    frame->AddControlBar(this);
    return TRUE;
}

void CDockBar::PostNcDestroy() {
    if (m_bAutoDelete) {
        delete this;
    }
}

void AfxThrowResourceException() {
    throw CResourceException();
}

void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
