// The view's printing and preview, and the picture export of a save under another extension.

#include "Delvane.h"
#include "app/shell/MainFrm.h"
#include "app/shell/velmoraApp.h"
#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/WinApp.h"
#include "platform/wnd/WndDC.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr UINT ChunkSize = 2000;

std::vector<CToolBar*> FrameToolBars() {
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!frame) {
        return {};
    }
    return {&frame->TabToolBar, &frame->ToolsBar, &frame->EditBar, &frame->AttributeBar};
}

RECT Intersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return RECT{};
    }
    return r;
}
} // namespace

// A landscape drawing prints on a landscape sheet unless the user chose otherwise in print setup.
BOOL CvelmoraView::GetPageOrientation(BOOL& landscape) const {
    landscape = PageGeometry.orientation != 1;
    return TRUE;
}

BOOL CvelmoraView::OnPreparePrinting(CPrintInfo* info) {
    if (!DoPreparePrinting(info)) {
        return FALSE;
    }
    if (PrintEveryDrawing && HasDrawingTabs()) {
        info->SetMaxPage(static_cast<UINT>(std::max(1, DrawingTabs->GetItemCount() - 1)));
    }
    if (info->m_bPreview) {
        for (CToolBar* bar : FrameToolBars()) {
            if (bar->IsWindowVisible()) {
                bar->GetParentFrame()->ShowControlBar(bar, FALSE, FALSE);
            }
        }
        if (CvelmoraDoc* doc = GetDocument()) {
            doc->PrintingNow = 1;
        }
    }
    return TRUE;
}

void CvelmoraView::OnBeginPrinting(CDC* dc, CPrintInfo*) {
    CvelmoraDoc* doc = GetDocument();
    Printer.factorX = 254.0 / dc->GetDeviceCaps(LOGPIXELSX);
    Printer.factorY = 254.0 / dc->GetDeviceCaps(LOGPIXELSY);
    Printer.offsetX = dc->GetDeviceCaps(PHYSICALOFFSETX);
    Printer.offsetY = dc->GetDeviceCaps(PHYSICALOFFSETY);
    Printer.paper = RECT{0, 0, dc->GetDeviceCaps(PHYSICALWIDTH), dc->GetDeviceCaps(PHYSICALHEIGHT)};
    PrintCopy.SetLength(0);
    if (doc) {
        doc->DocumentStore->SeekToBegin();
        char chunk[ChunkSize];
        for (;;) {
            const UINT n = doc->DocumentStore->Read(chunk, ChunkSize);
            PrintCopy.Write(chunk, n);
            if (n < ChunkSize) {
                break;
            }
        }
    }
    // The engine rescales the copy to the printer's pixel size and hands back the current
    // drawing's paper, orientation and frame; the store keeps the screen's pixel size.
    RECT margins{};
    double sx = Printer.factorX, sy = Printer.factorY;
    PageGeometryRecord& g = PageGeometry;
    zp7101(&PrintCopy, &g.paper, &g.orientation, &g.frame, &sx, &sy, &margins);
    const RECT& PrintableRectMm = g.printableRectMm;
    Printer.printable = RECT{TruncateToInt(PrintableRectMm.left / Printer.factorX),
                             TruncateToInt(PrintableRectMm.top / Printer.factorY),
                             TruncateToInt(PrintableRectMm.right / Printer.factorX),
                             TruncateToInt(PrintableRectMm.bottom / Printer.factorY)};
    Printer.clip = Intersection(Printer.printable, Printer.paper);
}

bool CvelmoraView::HasDrawingTabs() const {
    return DrawingTabs && DrawingTabs->GetSafeHwnd();
}

BOOL CvelmoraView::ChooseDrawingTab(int place) {
    // The first tab is the icon tab, which stands for no drawing.
    if (!HasDrawingTabs() || place < 1 || place >= DrawingTabs->GetItemCount()) {
        return FALSE;
    }
    DrawingTabs->SetCurSel(place);
    LRESULT result = 0;
    OnDrawingTabChanged(nullptr, &result);
    return TRUE;
}

void CvelmoraView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    CScrollView::OnPrepareDC(dc, info);
    if (info && PrintEveryDrawing && dc->IsPrinting() && !info->m_bPreview &&
        ChooseDrawingTab(static_cast<int>(info->m_nCurPage))) {
        // The print copy and the printable area are those of the page's drawing.
        OnBeginPrinting(dc, info);
    }
}

void CvelmoraView::OnEndPrinting(CDC*, CPrintInfo* info) {
    if (!info->m_bPreview) {
        return;
    }
    if (CvelmoraDoc* doc = GetDocument()) {
        doc->PrintingNow = 0;
    }
    // After a preview every bar is shown, also one the user had hidden before.
    for (CToolBar* bar : FrameToolBars()) {
        if (!bar->IsWindowVisible()) {
            bar->GetParentFrame()->ShowControlBar(bar, TRUE, FALSE);
        }
    }
}

void CvelmoraView::DrawPrintPage(CDC* dc) {
    dc->SetGraphicsMode(GM_ADVANCED);
    CRect c(Printer.clip);
    CRect p(Printer.printable);
    // The printer's origin stands at its physical offset on the paper.
    if (c.left - Printer.offsetX >= 0) {
        c.OffsetRect(-Printer.offsetX, 0);
        p.OffsetRect(-Printer.offsetX, 0);
    }
    if (c.top - Printer.offsetY >= 0) {
        c.OffsetRect(0, -Printer.offsetY);
        p.OffsetRect(0, -Printer.offsetY);
    }
    if (auto* preview = dynamic_cast<CPreviewDC*>(dc)) {
        POINT corners[2] = {{c.left, c.top}, {c.right, c.bottom}};
        preview->PrinterDPtoScreenDP(&corners[0]);
        preview->PrinterDPtoScreenDP(&corners[1]);
        const CPoint origin = dc->GetViewportOrg();
        c = CRect(corners[0].x + origin.x, corners[0].y + origin.y, corners[1].x + origin.x,
                  corners[1].y + origin.y);
    }
    CRgn clip;
    clip.CreateRectRgn(c.left, c.top, c.right, c.bottom);
    dc->SelectClipRgn(&clip, RGN_AND);
    const CPoint oldOrigin = dc->SetViewportOrg(p.left, p.top);
    RunViewOperation(2, nullptr, nullptr, nullptr, nullptr, 0, dc);
    dc->SetViewportOrg(oldOrigin);
    if (PageGeometry.frame == 1) {
        const int w = TruncateToInt(60.0 * 0.05 / Printer.factorX);
        CPen pen(PS_SOLID, 2 * w, RGB(0, 0, 0));
        CPen* oldPen = dc->SelectObject(&pen);
        c.InflateRect(w, w);
        CRgn frame;
        frame.CreateRectRgn(c.left, c.top, c.right, c.bottom);
        dc->SelectClipRgn(&frame, RGN_OR);
        dc->MoveTo(p.left, p.top);
        dc->LineTo(p.left, p.bottom);
        dc->LineTo(p.right, p.bottom);
        dc->LineTo(p.right, p.top);
        dc->LineTo(p.left, p.top);
        dc->SelectObject(oldPen);
    }
    dc->SelectClipRgn(nullptr);
}

BYTE CvelmoraView::RunViewOperation(BYTE mode, CFile* file, const BITMAPINFOHEADER* info,
                                    const BITMAPFILEHEADER* fileHeader, const void* pixels, UINT byteCount,
                                    CDC* dc) {
    switch (mode) {
    case 0:
        ChoosePart();
        break;
    case 1:
        file->Write(fileHeader, sizeof(BITMAPFILEHEADER));
        file->Write(info, sizeof(BITMAPINFOHEADER));
        file->Write(pixels, byteCount);
        break;
    case 2:
        zp7107(0, 0, dc, &PrintCopy, 1.0, Printer.factorX, Printer.factorY, 1);
        break;
    default:
        break;
    }
    return 1;
}

bool GetEncoderClsidByExtension(const CString& extension, CLSID* clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0 || extension.IsEmpty()) {
        return false;
    }
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        // Each "*.ext" pattern of the list is compared whole: "p" must not find "*.PNG".
        const std::string list(AnsiFromWide(encoders[i].FilenameExtension).View());
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) {
                end = list.size();
            }
            CString pattern(list.substr(start, end - start).c_str());
            if (pattern.GetLength() > 2 && pattern.Left(2) == "*." &&
                pattern.Mid(2).CompareNoCase(extension) == 0) {
                *clsid = encoders[i].Clsid;
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

BYTE CvelmoraView::ExportPicture(const CString& extension, CFile* file, const RECT& box) {
    const int w = box.right - box.left;
    const int h = box.bottom - box.top;
    // The document refuses these with a message; nothing to render here either.
    if (w <= 0 || h <= 0 || w > LargestExportSide || h > LargestExportSide) {
        return 0;
    }
    CLSID clsid{};
    const bool isBmp = extension.CompareNoCase("bmp") == 0;
    if (!isBmp && !GetEncoderClsidByExtension(extension, &clsid)) {
        return 0;
    }
    CClientDC client(this);
    CBitmap bitmap;
    CDC memory;
    if (!bitmap.CreateCompatibleBitmap(&client, w, h) || !memory.CreateCompatibleDC(&client)) {
        return 0;
    }
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    memory.SetGraphicsMode(GM_ADVANCED);
    const int oldMode = memory.SetBkMode(TRANSPARENT);
    CRect all(0, 0, w, h);
    memory.FillSolidRect(&all, RGB(255, 255, 255));
    zp7107(0, 0, &memory, file, 1.0, PageGeometry.tenthsMmPerPixelX, PageGeometry.tenthsMmPerPixelY, 1);
    memory.SetBkMode(oldMode);
    memory.SelectObject(oldBitmap);

    BITMAP description{};
    bitmap.GetBitmap(&description);
    // 32 bits per pixel, the screen's depth here, so no colour table follows the headers.
    BITMAPINFO bitmapInfo{};
    BITMAPINFOHEADER& info = bitmapInfo.bmiHeader;
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const UINT rowBytes = static_cast<UINT>(w) * 4;
    const UINT pixelBytes = rowBytes * static_cast<UINT>(h);
    info.biSizeImage = pixelBytes;
    std::vector<BYTE> pixels(pixelBytes, 0);
    if (GetDIBits(client, bitmap, 0, static_cast<UINT>(h), pixels.data(), &bitmapInfo, DIB_RGB_COLORS) == 0) {
        return 0;
    }
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = 0x4D42;
    fileHeader.bfSize = pixelBytes + 54;
    fileHeader.bfOffBits = 54;
    file->SetLength(0);
    RunViewOperation(1, file, &info, &fileHeader, pixels.data(), pixelBytes, nullptr);
    if (isBmp) {
        return 1;
    }
    std::vector<BYTE> bmp(static_cast<size_t>(file->GetLength()));
    file->SeekToBegin();
    file->Read(bmp.data(), static_cast<UINT>(bmp.size()));
    Gdiplus::Bitmap picture(bmp.data(), bmp.size());
    if (picture.GetLastStatus() != Gdiplus::Ok) {
        return 0;
    }
    CString encoded;
    if (picture.Save(&encoded, &clsid) != Gdiplus::Ok) {
        return 0;
    }
    file->SetLength(0);
    file->Write(encoded.GetString(), static_cast<UINT>(encoded.GetLength()));
    return 1;
}
