#pragma once
// Printing and print preview: the print information handed through the view's print steps, the
// program-wide printer choice (printer or PDF file, paper, margins) that the print and print-setup
// dialogs change, the framework's print loop and the preview shown inside the main frame.

#include "platform/base/CString.h"
#include "platform/gdi/DC.h"

#include <functional>

class CView;
class CWnd;

// Ids of the preview bar's commands.
enum : UINT {
    AFX_ID_PREVIEW_CLOSE = 0xE300,
    AFX_ID_PREVIEW_NUMPAGE = 0xE301,
    AFX_ID_PREVIEW_NEXT = 0xE302,
    AFX_ID_PREVIEW_PREV = 0xE303,
    AFX_ID_PREVIEW_PRINT = 0xE304,
    AFX_ID_PREVIEW_ZOOMIN = 0xE305,
    AFX_ID_PREVIEW_ZOOMOUT = 0xE306,
};

struct CPrintInfo {
    CPrintInfo();
    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    // 0xFFFF when the view set no count: the loop then prints one page.
    UINT GetMaxPage() const { return m_nMaxPage; }

    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    RECT m_rectDraw{};

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

// Where and on what the next job prints. Paper and margins in millimetres; a printer that writes
// PDF files when outputFile is set, else the named (or default) system printer.
struct PrinterSetup {
    CString printerName;
    CString outputFile;
    double paperWidthMm = 210.0;
    double paperHeightMm = 297.0;
    BOOL landscape = FALSE;
    // The part of the paper the printer cannot reach, on each side.
    double marginLeftMm = 0, marginTopMm = 0, marginRightMm = 0, marginBottomMm = 0;
    int resolution = 600; // dots per inch
    // Set once the user confirmed an orientation in print setup; until then each job takes the
    // orientation of the page it prints.
    BOOL orientationChosen = FALSE;
};
PrinterSetup& AfxPrinterSetup();

// Stands in for the person at the print dialog (setup FALSE) or the print-setup dialog (TRUE):
// edits the choice and returns IDOK, or IDCANCEL.
using PrintDialogHook = std::function<int(BOOL setup, PrinterSetup& choice)>;
void AfxSetPrintDialogHook(PrintDialogHook hook);
// The printer dialog itself (setup: the page and printer setup of printer, paper and orientation);
// IDOK when the choice was confirmed.
int AfxRunPrintDialog(BOOL setup);

// The print-preview DC: the view draws in preview pixels (the printer's geometry at the screen's
// resolution) onto the preview page; device caps answer as the printer would at that resolution.
class CPreviewDC : public CDC {
public:
    // A printer pixel of the preview's own geometry to a pixel of the preview page.
    void PrinterDPtoScreenDP(LPPOINT point) const;
};

// The preview shown in the main frame, null when none.
CWnd* AfxPreviewWindow();
