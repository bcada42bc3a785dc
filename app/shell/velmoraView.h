#pragma once
// The drawing view, as far as the document and the frames need it now: it shows the page of the
// document's drawing and hands its copy of the stream head back before a save.

#include "engine/interact/ToolState.h"
#include "platform/base/Files.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Printing.h"

#include <vector>

class CvelmoraDoc;

class CvelmoraView : public CView {
    DECLARE_DYNCREATE(CvelmoraView)
public:
    CvelmoraView();
    CvelmoraDoc* GetDocument() const;
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    // Writes the view's changed copy of the DrawingSetBlock over the head of the store.
    void WriteBackDrawingSetBlock(CFile& store);

    BYTE BlockChanged = 0;
    std::vector<BYTE> DrawingSetBlockCopy;
    double TenthsMmPerPixelX = 254.0 / 96.0;
    double TenthsMmPerPixelY = 254.0 / 96.0;

    ToolState ToolRecord;
    // The journal of undo entries; its position is the undo cursor. A null pointer means the
    // journal is off: nothing more is journalled and both commands stay disabled.
    CMemFile UndoJournal{1024};
    CFile* JournalPointer = &UndoJournal;

    // Printing and picture export (ViewPrinting.cpp).
    struct PrinterGeometry {
        double factorX = 0, factorY = 0; // tenths of a millimetre per printer pixel
        int offsetX = 0, offsetY = 0;    // where the printer's origin stands on the paper
        RECT paper{};                    // printer pixels
        RECT printable{};                // the page's printable area in printer pixels
        RECT clip{};                     // printable AND paper
        SHORT paperCode = 9, orientation = 1, frame = 0;
    };
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The print path of OnDraw: the print copy clipped to the printable area, with the frame.
    void DrawPrintPage(CDC* dc);
    // Mode 1 writes a BMP file image, mode 2 draws the print copy; 1 in every mode.
    BYTE RunViewOperation(BYTE mode, CFile* file, const BITMAPINFOHEADER* info,
                          const BITMAPFILEHEADER* fileHeader, const void* pixels, UINT byteCount, CDC* dc);
    // Replaces the export copy in `file` by the picture file's bytes; 0 when nothing can be made.
    BYTE ExportPicture(const CString& extension, CFile* file, const RECT& box);
    CMemFile PrintCopy{1024};
    PrinterGeometry Printer;
    RECT PrintableRectMm{};

    // Undo and redo (ViewUndo.cpp).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnUpdateEditRedo(CCmdUI* cmdUI);
    void OnEditUndo();
    void OnEditRedo();
    bool ReplayJournalRecord(BYTE direction, BYTE* appliedFlag);
    void UndoSteps(UINT count);
    void RedoSteps(UINT count);
    void UndoRedoSteps(BYTE mode, UINT count);
    bool FillUndoRedoList(class CListBox* list, BYTE mode);
    // Asks about or cancels a pending tool action and lets the engine finish it; TRUE when the
    // user was asked.
    BOOL CommitPendingAction();

private:
    void FinishWalk(BYTE appliedFlag);
};

// Whether a GDI+ encoder lists "*.<extension>", case ignored; its CLSID when so.
bool GetEncoderClsidByExtension(const CString& extension, CLSID* clsid);
