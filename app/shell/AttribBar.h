#pragma once
// The attribute bar (tool bar 137): the current font, text colour and angle, line style and
// colour, fill pattern and colour, and the series, label and start number of the numbered-point
// and annotation-line tools. Its controls notify the active view through the frame.

#include "app/shell/ComboBoxes.h"
#include "platform/wnd/Frames.h"

enum : UINT {
    IDC_TEXT_COLOUR = 1070,
    IDC_FONT_SIZE = 1071,
    IDC_TEXT_ANGLE = 1072,
    IDC_TEXT_ANGLE_SPIN = 1073,
    IDC_FONT_FACE = 1074,
    IDC_FILL_COLOUR = 1075,
    IDC_FILL_PATTERN = 1076,
    IDC_LABEL_TEXT = 1077,
    IDC_LINE_COLOUR = 1078,
    IDC_LINE_STYLE = 1079,
    IDC_START_NUMBER = 1080,
    IDC_START_NUMBER_SPIN = 1081,
    IDC_SERIES_LIST = 1091,
};

// The size list's 23 entries: the point size and, where there is one, the Chinese size name.
struct FontSizeEntry {
    const char* text; // UTF-8
    DWORD tenths;
};
extern const FontSizeEntry FontSizeEntries[23];

class CPictAttribBar : public CToolBar {
public:
    // 0, or -1 when a control cannot be made.
    int CreateControls();

    CFlatComboBox FaceList;
    CFlatComboBox SizeList;
    CColorComboBox TextColourList;
    CEdit AngleEdit;
    CSpinButtonCtrl AngleSpin;
    CLineComboBox LineStyleList;
    CColorComboBox LineColourList;
    CFillComboBox FillList;
    CColorComboBox FillColourList;
    CFlatComboBox SeriesList;
    CEdit LabelEdit;
    CEdit NumberEdit;
    CSpinButtonCtrl NumberSpin;
};
