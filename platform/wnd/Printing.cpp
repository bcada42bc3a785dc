#include "platform/wnd/Printing.h"

#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {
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

// The preview in the main frame: the page as the view drew it and a close button. Closing runs
// the view's end of printing.
class PreviewWindow : public CWnd {
public:
    PreviewWindow(CView* view, std::unique_ptr<QPrinter> printer, std::unique_ptr<CDC> caps,
                  std::unique_ptr<QImage> printable, std::unique_ptr<CPreviewDC> dc,
                  std::unique_ptr<QImage> page, const CPrintInfo& info)
        : view_(view), viewHandle_(view->GetSafeHwnd()), printer_(std::move(printer)), caps_(std::move(caps)),
          printable_(std::move(printable)), dc_(std::move(dc)), page_(std::move(page)), info_(info) {}
    ~PreviewWindow() override { Finish(); }

    BOOL Show(CWnd* frame) {
        auto* window = qobject_cast<QMainWindow*>(frame->GetWidget());
        if (!window) {
            return FALSE;
        }
        auto* widget = new QWidget(window);
        widget->setObjectName("PrintPreview");
        auto* layout = new QVBoxLayout(widget);
        auto* close = new QPushButton(ToQt(GbkFromUtf8("关闭(&C)")), widget);
        close->setObjectName("PreviewClose");
        layout->addWidget(close, 0, Qt::AlignLeft);
        auto* area = new QScrollArea(widget);
        auto* label = new QLabel(area);
        label->setPixmap(QPixmap::fromImage(*page_));
        area->setWidget(label);
        layout->addWidget(area);
        QObject::connect(close, &QPushButton::clicked, [this] { Close(); });
        widget->setGeometry(window->centralWidget() ? window->centralWidget()->geometry() : window->rect());
        widget->setAutoFillBackground(true);
        widget->show();
        widget->raise();
        widget_ = widget;
        return TRUE;
    }
    void Close();

private:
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
    std::unique_ptr<QImage> page_;
    CPrintInfo info_;
    QWidget* widget_ = nullptr;
};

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
        }
        return answer;
    }
    QPrinter printer(QPrinter::HighResolution);
    ApplySetup(printer, choice, choice.resolution);
    QPrintDialog dialog(&printer, AfxGetMainWnd() ? AfxGetMainWnd()->GetWidget() : nullptr);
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

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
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
    auto page = std::make_unique<QImage>(full.size(), QImage::Format_RGB32);
    page->fill(Qt::white);
    auto printable = std::make_unique<QImage>(paint.size(), QImage::Format_RGB32);
    printable->fill(Qt::white);
    auto dc = std::make_unique<CPreviewDC>();
    GdiAccess::AttachImage(*dc, printable.get());
    auto caps = std::make_unique<CDC>();
    GdiAccess::AttachPrinterCaps(*caps, printer.get());
    dc->SetAttribDC(caps->m_hDC);
    dc->m_bPrinting = TRUE;
    OnBeginPrinting(dc.get(), &info);
    info.m_rectDraw = RECT{0, 0, paint.width(), paint.height()};
    OnPrepareDC(dc.get(), &info);
    OnPrint(dc.get(), &info);
    {
        QPainter painter(page.get());
        painter.drawImage(paint.topLeft() - full.topLeft(), *printable);
        painter.setPen(Qt::darkGray);
        painter.drawRect(page->rect().adjusted(0, 0, -1, -1));
    }
    auto preview =
        std::make_unique<PreviewWindow>(this, std::move(printer), std::move(caps), std::move(printable),
                                        std::move(dc), std::move(page), info);
    if (!preview->Show(frame)) {
        preview.reset();
        return;
    }
    CurrentPreview() = std::move(preview);
}

void CWinApp::OnFilePrintSetup() {
    AfxRunPrintDialog(TRUE);
}
