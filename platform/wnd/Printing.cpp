// The print information, the program-wide printer choice, the print and print-setup dialogs with
// their test hook, the framework's print loop over a view and the print preview. Relies on
// QPrinter and on the DC's printer target (GdiInternal.h).
#include "platform/wnd/Printing.h"

#include "platform/base/Numbers.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Frames.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The preview stands where the frame's work area is, also after the frame hides its bars for it
// and whenever the frame is resized: the work area moves then, and a preview left at its first
// place would show a strip of the view above it.
class CoverWidget : public QObject {
public:
    CoverWidget(QWidget* cover, QWidget* covered) : QObject(cover), cover_(cover), covered_(covered) {
        covered->installEventFilter(this);
        Follow();
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == covered_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            Follow();
        }
        return false;
    }
    void Follow() { cover_->setGeometry(covered_->geometry()); }

    QWidget* cover_;
    QPointer<QWidget> covered_;
};
PrintDialogHook& PrintHook() {
    static PrintDialogHook hook;
    return hook;
}

void ApplySetup(QPrinter& printer, const PrinterSetup& setup, int resolution) {
    if (!setup.outputFile.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQt(setup.outputFile));
    } else if (!setup.printerName.IsEmpty()) {
        printer.setPrinterName(ToQt(setup.printerName));
    }
    printer.setResolution(resolution);
    const QPageSize size(QSizeF(setup.paperWidthMm, setup.paperHeightMm), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    printer.setFullPage(false);
    printer.setPageLayout(QPageLayout(
        size, setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(setup.marginLeftMm, setup.marginTopMm, setup.marginRightMm, setup.marginBottomMm),
        QPageLayout::Millimeter));
}

// Takes a confirmed Qt dialog's printer back into the program's choice.
void ReadBack(const QPrinter& printer, PrinterSetup& setup) {
    setup.printerName = FromQt(printer.printerName());
    setup.outputFile = FromQt(printer.outputFileName());
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    setup.paperWidthMm = size.width();
    setup.paperHeightMm = size.height();
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    setup.marginLeftMm = m.left();
    setup.marginTopMm = m.top();
    setup.marginRightMm = m.right();
    setup.marginBottomMm = m.bottom();
}

// The preview in the main frame: the framework's bar (print, next and previous page, one or two
// pages, zoom in and out, close) over the pages as the view drew them, with the page number in its
// status. Closing runs the view's end of printing.
class PreviewWindow : public CWnd {
public:
    PreviewWindow(CView* view, std::unique_ptr<QPrinter> printer, std::unique_ptr<CDC> caps,
                  std::unique_ptr<QImage> printable, std::unique_ptr<CPreviewDC> dc,
                  std::vector<QImage> pages, const CPrintInfo& info)
        : view_(view), viewHandle_(view->GetSafeHwnd()), printer_(std::move(printer)), caps_(std::move(caps)),
          printable_(std::move(printable)), dc_(std::move(dc)), pages_(std::move(pages)), info_(info) {}
    ~PreviewWindow() override { Finish(); }

    BOOL Show(CWnd* frame) {
        auto* window = qobject_cast<QMainWindow*>(frame->GetWidget());
        if (!window || pages_.empty()) {
            return FALSE;
        }
        auto* widget = new QWidget(window);
        widget->setObjectName("PrintPreview");
        auto* layout = new QVBoxLayout(widget);
        auto* bar = new QHBoxLayout;
        auto button = [&](const char* name, const char* text, auto action) {
            auto* b = new QPushButton(QString::fromUtf8(text), widget);
            b->setObjectName(name);
            bar->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, b, action);
            return b;
        };
        button("PreviewPrint", "打印(&P)...", [this] { Print(); });
        next_ = button("PreviewNext", "下一页(&N)", [this] { Turn(+1); });
        prev_ = button("PreviewPrev", "上一页(&V)", [this] { Turn(-1); });
        numPage_ = button("PreviewNumPage", "两页(&T)", [this] {
            twoPages_ = !twoPages_;
            Refresh();
        });
        zoomIn_ = button("PreviewZoomIn", "放大(&I)", [this] { Zoom(+1); });
        zoomOut_ = button("PreviewZoomOut", "缩小(&O)", [this] { Zoom(-1); });
        button("PreviewClose", "关闭(&C)", [this] { Close(); });
        bar->addStretch(1);
        status_ = new QLabel(widget);
        status_->setObjectName("PreviewStatus");
        bar->addWidget(status_);
        layout->addLayout(bar);
        auto* area = new QScrollArea(widget);
        label_ = new QLabel(area);
        label_->setObjectName("PreviewPageImage");
        area->setWidget(label_);
        layout->addWidget(area);
        if (window->centralWidget()) {
            new CoverWidget(widget, window->centralWidget());
        } else {
            widget->setGeometry(window->rect());
        }
        widget->setAutoFillBackground(true);
        widget_ = widget;
        Refresh();
        widget->show();
        widget->raise();
        return TRUE;
    }
    void Close();

private:
    // The zoom steps: the page at the screen's size, then larger.
    static constexpr double ZoomSteps[] = {1.0, 1.5, 2.0};

    int PageCount() const { return static_cast<int>(pages_.size()); }
    int Shown() const { return twoPages_ && current_ + 1 < PageCount() ? 2 : 1; }

    void Turn(int by) {
        current_ = std::clamp(current_ + by, 0, PageCount() - 1);
        Refresh();
    }
    void Zoom(int by) {
        zoom_ = std::clamp(zoom_ + by, 0, static_cast<int>(std::size(ZoomSteps)) - 1);
        Refresh();
    }
    // Shows the current page (and the next one beside it in two-page mode) and updates the bar
    // as the framework's preview updates its buttons.
    void Refresh() {
        const int shown = Shown();
        const QImage& first = pages_[static_cast<size_t>(current_)];
        QImage sheet(first.width() * shown + (shown - 1) * 8, first.height(), QImage::Format_RGB32);
        sheet.fill(QColor(128, 128, 128));
        {
            QPainter p(&sheet);
            for (int i = 0; i < shown; ++i) {
                p.drawImage(i * (first.width() + 8), 0, pages_[static_cast<size_t>(current_ + i)]);
            }
        }
        const double zoom = ZoomSteps[zoom_];
        if (zoom != 1.0) {
            sheet = sheet.scaled(TruncateToInt(sheet.width() * zoom), TruncateToInt(sheet.height() * zoom),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        label_->setPixmap(QPixmap::fromImage(sheet));
        label_->resize(sheet.size());
        next_->setEnabled(current_ + shown < PageCount());
        prev_->setEnabled(current_ > 0);
        numPage_->setText(QString::fromUtf8(twoPages_ ? "一页(&O)" : "两页(&T)"));
        zoomIn_->setEnabled(zoom_ + 1 < static_cast<int>(std::size(ZoomSteps)));
        zoomOut_->setEnabled(zoom_ > 0);
        const UINT page = info_.GetMinPage() + static_cast<UINT>(current_);
        status_->setText(shown == 2 ? QString::fromUtf8("第 %1-%2 页").arg(page).arg(page + 1)
                                    : QString::fromUtf8("第 %1 页").arg(page));
    }
    // The framework's preview prints by closing and sending the view its print command.
    void Print() {
        const HWND view = viewHandle_;
        Close();
        if (CWnd* wnd = CWnd::FromHandle(view)) {
            wnd->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        }
    }
    void Finish() {
        // A view closed while its preview is shown has nothing left to end.
        CView* view = view_ ? dynamic_cast<CView*>(CWnd::FromHandle(viewHandle_)) : nullptr;
        view_ = nullptr;
        if (view) {
            view->OnEndPrinting(dc_.get(), &info_);
        }
    }
    CView* view_;
    HWND viewHandle_;
    // The DC draws into the printable image and asks the caps DC; it goes first.
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<CDC> caps_;
    std::unique_ptr<QImage> printable_;
    std::unique_ptr<CPreviewDC> dc_;
    std::vector<QImage> pages_;
    CPrintInfo info_;
    QWidget* widget_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* numPage_ = nullptr;
    QPushButton* zoomIn_ = nullptr;
    QPushButton* zoomOut_ = nullptr;
    int current_ = 0;
    int zoom_ = 0;
    bool twoPages_ = false;
};

// The page and printer setup of the framework's print-setup command: the printer (a system
// printer or a PDF file), the paper and the orientation. The margins the printer cannot reach stay
// as they were.
int RunPageSetupDialog(PrinterSetup& choice, QWidget* owner) {
    QDialog dialog(owner);
    dialog.setObjectName("PrintSetup");
    dialog.setWindowTitle(QString::fromUtf8("打印设置"));
    auto* form = new QFormLayout(&dialog);
    auto* printers = new QComboBox(&dialog);
    printers->setObjectName("PrintSetupPrinter");
    const QString pdf = QString::fromUtf8("PDF 文件");
    printers->addItem(pdf);
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        printers->addItem(name);
    }
    const int named = printers->findText(ToQt(choice.printerName));
    printers->setCurrentIndex(choice.printerName.IsEmpty() || named < 0 ? 0 : named);
    form->addRow(QString::fromUtf8("打印机(&N):"), printers);
    auto* papers = new QComboBox(&dialog);
    papers->setObjectName("PrintSetupPaper");
    const QPageSize::PageSizeId sizes[] = {QPageSize::A3, QPageSize::A4,     QPageSize::A5,   QPageSize::B4,
                                           QPageSize::B5, QPageSize::Letter, QPageSize::Legal};
    const QSizeF current(choice.paperWidthMm, choice.paperHeightMm);
    for (QPageSize::PageSizeId id : sizes) {
        papers->addItem(QPageSize::name(id), static_cast<int>(id));
        const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
        if (std::abs(mm.width() - current.width()) < 1 && std::abs(mm.height() - current.height()) < 1) {
            papers->setCurrentIndex(papers->count() - 1);
        }
    }
    form->addRow(QString::fromUtf8("纸张大小(&Z):"), papers);
    auto* portrait = new QRadioButton(QString::fromUtf8("纵向(&O)"), &dialog);
    portrait->setObjectName("PrintSetupPortrait");
    auto* landscape = new QRadioButton(QString::fromUtf8("横向(&A)"), &dialog);
    landscape->setObjectName("PrintSetupLandscape");
    (choice.landscape ? landscape : portrait)->setChecked(true);
    auto* orientation = new QHBoxLayout;
    orientation->addWidget(portrait);
    orientation->addWidget(landscape);
    form->addRow(QString::fromUtf8("方向:"), orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("PrintSetupOk");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("PrintSetupCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return IDCANCEL;
    }
    if (printers->currentIndex() == 0) {
        choice.printerName.Empty();
        if (choice.outputFile.IsEmpty()) {
            choice.outputFile = "velmora.pdf";
        }
    } else {
        choice.printerName = FromQt(printers->currentText());
        choice.outputFile.Empty();
    }
    const QSizeF mm = QPageSize::size(static_cast<QPageSize::PageSizeId>(papers->currentData().toInt()),
                                      QPageSize::Millimeter);
    choice.paperWidthMm = mm.width();
    choice.paperHeightMm = mm.height();
    choice.landscape = landscape->isChecked();
    return IDOK;
}

std::unique_ptr<PreviewWindow>& CurrentPreview() {
    static std::unique_ptr<PreviewWindow> preview;
    return preview;
}

void PreviewWindow::Close() {
    Finish();
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    // The window goes after this handler has returned to Qt.
    PreviewWindow* self = CurrentPreview().release();
    if (self == this) {
        QMetaObject::invokeMethod(
            qApp, [self] { delete self; }, Qt::QueuedConnection);
    }
}
} // namespace

CPrintInfo::CPrintInfo() = default;

PrinterSetup& AfxPrinterSetup() {
    static PrinterSetup setup;
    return setup;
}

void AfxSetPrintDialogHook(PrintDialogHook hook) {
    PrintHook() = std::move(hook);
}

int AfxRunPrintDialog(BOOL setup) {
    PrinterSetup& choice = AfxPrinterSetup();
    if (PrintHook()) {
        PrinterSetup edited = choice;
        const int answer = PrintHook()(setup, edited);
        if (answer == IDOK) {
            choice = edited;
            choice.orientationChosen = choice.orientationChosen || setup;
        }
        return answer;
    }
    QWidget* owner = AfxGetMainWnd() ? AfxGetMainWnd()->GetWidget() : nullptr;
    if (setup) {
        if (RunPageSetupDialog(choice, owner) != IDOK) {
            return IDCANCEL;
        }
        choice.orientationChosen = TRUE;
        return IDOK;
    }
    QPrinter printer(QPrinter::HighResolution);
    ApplySetup(printer, choice, choice.resolution);
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return IDCANCEL;
    }
    ReadBack(printer, choice);
    return IDOK;
}

void CPreviewDC::PrinterDPtoScreenDP(LPPOINT) const {
    // The preview page is drawn at the geometry its device caps report, one pixel for one.
}

CWnd* AfxPreviewWindow() {
    return CurrentPreview().get();
}

// ---- the view's print steps

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

void CView::OnFilePrintDirect() {
    PrintJob(TRUE);
}
void CView::OnFilePrint() {
    PrintJob(FALSE);
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrepareDC(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) {
    OnDraw(dc);
}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::GetPageOrientation(BOOL&) const {
    return FALSE;
}

namespace {
// Until the user chooses an orientation in print setup, a job prints in its page's orientation.
void TakePageOrientation(const CView* view) {
    PrinterSetup& setup = AfxPrinterSetup();
    BOOL landscape = FALSE;
    if (view && !setup.orientationChosen && view->GetPageOrientation(landscape)) {
        setup.landscape = landscape;
    }
}
} // namespace

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    TakePageOrientation(this);
    if (info->m_bPreview || info->m_bDirect) {
        return TRUE;
    }
    return AfxRunPrintDialog(FALSE) == IDOK;
}

void CView::PrintJob(BOOL direct) {
    CPrintInfo info;
    info.m_bDirect = direct;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    ApplySetup(printer, AfxPrinterSetup(), AfxPrinterSetup().resolution);
    CDC dc;
    if (!GdiAccess::AttachPrinter(dc, &printer)) {
        AfxMessageBox(GbkFromUtf8("打印失败: 打印机不可用。"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    OnBeginPrinting(&dc, &info);
    // Without a page count the job has one page.
    const UINT last = info.GetMaxPage() == 0xFFFF ? info.GetMinPage() : info.GetMaxPage();
    for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= last && info.m_bContinuePrinting;
         ++info.m_nCurPage) {
        if (info.m_nCurPage != info.GetMinPage()) {
            printer.newPage();
        }
        info.m_rectDraw = RECT{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
    }
    OnEndPrinting(&dc, &info);
    dc.DeleteDC();
}

void CView::OnFilePrintPreview() {
    CWnd* frame = AfxGetMainWnd();
    if (!frame || CurrentPreview()) {
        return;
    }
    CPrintInfo info;
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info)) {
        return;
    }
    // The preview prints at the screen's resolution onto an image of the printable area.
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    CDC probe;
    const int dpi = probe.CreateCompatibleDC(nullptr) ? probe.GetDeviceCaps(LOGPIXELSX) : 96;
    ApplySetup(*printer, AfxPrinterSetup(), dpi);
    const QRect full = printer->pageLayout().fullRectPixels(dpi);
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    auto printable = std::make_unique<QImage>(paint.size(), QImage::Format_RGB32);
    printable->fill(Qt::white);
    auto dc = std::make_unique<CPreviewDC>();
    GdiAccess::AttachImage(*dc, printable.get());
    auto caps = std::make_unique<CDC>();
    GdiAccess::AttachPrinterCaps(*caps, printer.get());
    dc->SetAttribDC(caps->m_hDC);
    dc->m_bPrinting = TRUE;
    OnBeginPrinting(dc.get(), &info);
    // Without a page count the job has one page.
    const UINT last = info.GetMaxPage() == 0xFFFF ? info.GetMinPage() : info.GetMaxPage();
    std::vector<QImage> pages;
    for (info.m_nCurPage = info.GetMinPage(); info.m_nCurPage <= last && info.m_bContinuePrinting;
         ++info.m_nCurPage) {
        printable->fill(Qt::white);
        info.m_rectDraw = RECT{0, 0, paint.width(), paint.height()};
        OnPrepareDC(dc.get(), &info);
        OnPrint(dc.get(), &info);
        QImage page(full.size(), QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(paint.topLeft() - full.topLeft(), *printable);
        painter.setPen(Qt::darkGray);
        painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
        painter.end();
        pages.push_back(std::move(page));
    }
    info.m_nCurPage = info.GetMinPage();
    auto preview =
        std::make_unique<PreviewWindow>(this, std::move(printer), std::move(caps), std::move(printable),
                                        std::move(dc), std::move(pages), info);
    if (!preview->Show(frame)) {
        preview.reset();
        return;
    }
    CurrentPreview() = std::move(preview);
}

void CWinApp::OnFilePrintSetup() {
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CFrameWnd* active = frame ? frame->GetActiveFrame() : nullptr;
    TakePageOrientation(active ? active->GetActiveView() : nullptr);
    AfxRunPrintDialog(TRUE);
}
