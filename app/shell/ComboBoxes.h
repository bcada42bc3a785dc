#pragma once
// The drop-down lists that show a sample beside each name: the flat combo box whose frame rises
// while the pointer is over it, the colour, line-style and fill lists built on it, and the colour
// list of the dialogs. The list index of every entry is the code the engine stores.

#include "platform/wnd/Controls.h"

struct NamedColor {
    COLORREF color;
    char name[16]; // GBK
};
// The 16 standard colours by name, in colour-index order; the bar's lists and the dialogs' lists
// each have their own table.
extern NamedColor NamedColorTable[16];
extern NamedColor NamedColorTable1[16];
// Fills both tables; the application calls it once at start-up.
void BuildNamedColorTables();

class CFlatComboBox : public CComboBox {
public:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    // Frame states: 1 flat, 2 raised (hover), 4 sunken (pressed).
    void DrawFlatFrame(int state, COLORREF topLeft, COLORREF bottomRight);

    BYTE Pressed = 0;
    // One flag for every flat combo box: a second box shows no raised frame until the first has
    // seen the pointer leave.
    static BYTE HoverShown;
};

class CColorComboBox : public CFlatComboBox {
public:
    int OnCreate(LPCREATESTRUCT cs) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    CString Text;
};

class CLineComboBox : public CFlatComboBox {
public:
    int OnCreate(LPCREATESTRUCT cs) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    static const char* const LineStyleNames[7];
    CString Text;
};

class CFillComboBox : public CFlatComboBox {
public:
    struct FillEntry {
        DWORD value;
        const char* name; // UTF-8
    };
    int OnCreate(LPCREATESTRUCT cs) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    static const FillEntry FillEntries[8];
    CString Text;
};

// The colour list of the dialogs: a plain combo box, filled by its owner.
class CColorComboBox1 : public CComboBox {
public:
    bool AddNamedColors();
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    CString Text;
};
