#pragma once
// The undo/redo drop-down: a small popup under the Undo or Redo button that lists the steps by
// name and runs the first N of them with one click.

#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/MiniFrame.h"

class CZpUndoRedoListbox : public CListBox {
public:
    // Hovering over item i selects items 0..i; below the last item selects them all.
    void OnMouseMove(UINT flags, CPoint point) override;
    // Runs as many steps as are selected; the click itself changes no selection.
    void OnLButtonDown(UINT flags, CPoint point) override;
};

// The count label; a click on it closes the drop-down (as its notify style makes it).
class CZpUndoRedoLabel : public CStatic {
public:
    void OnLButtonDown(UINT flags, CPoint point) override;
};

class CZpUndoRedoWnd : public CMiniFrameWnd {
public:
    CZpUndoRedoWnd();
    // The main frame's drop-down, or null.
    static CZpUndoRedoWnd* Instance();

    int OnCreate(LPCREATESTRUCT cs) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnNcPaint() override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    bool PlaceDropDown(int x, int y);
    void SetStepCountLabel(int count);
    void HidePopupAndFocusView();

    static constexpr UINT ListId = 1082;
    static constexpr UINT LabelId = 1083;
    static constexpr int MinWidth = 130, MinHeight = 50, MaxWidth = 300, MaxHeight = 300;

    BYTE UndoRedoMode = 1; // 1 undo list, 2 redo list
    COLORREF DropDownBackground = RGB(248, 248, 248);
    CBrush BackgroundBrush;
    CZpUndoRedoListbox StepList;
    CZpUndoRedoLabel StepLabel;

private:
    // The widest item text and the sum of the item heights.
    CSize MeasureListItems();
};
