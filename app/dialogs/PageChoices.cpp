#include "app/dialogs/PageChoices.h"

#include "platform/base/CodePage.h"
#include "platform/wnd/Controls.h"

#include <iterator>
#include <utility>

const PaperSize PaperList[12] = {
    {"A3                  297 x 420 mm", 8, 297, 420},  {"A4                  210 x 297 mm", 9, 210, 297},
    {"A5                  148 x 210 mm", 11, 148, 210}, {"A0                  841 x 1189 mm", 0, 841, 1189},
    {"A1                  594 x 841 mm", 1, 594, 841},  {"A2                  420 x 594 mm", 66, 420, 594},
    {"B4                  250 x 354 mm", 12, 250, 354}, {"B5                  182 x 257 mm", 13, 182, 257},
    {"C3                  324 x 458 mm", 29, 324, 458}, {"C4                  229 x 324 mm", 30, 229, 324},
    {"C5                  162 x 229 mm", 28, 162, 229}, {"C6                  114 x 162 mm", 31, 114, 162},
};

const MarginPreset MarginPresets[8] = {
    {"适中（上下:25.4mm 左右:19.1mm）", 254, 191, 191},
    {"GB/T 14689 装订边（上下:10mm 左:25mm右:10mm）", 100, 250, 100},
    {"GB/T 14689 装订边（上下:5mm 左:25mm右:5mm）", 50, 250, 50},
    {"GB/T 14689 无装订边（上下:20mm 左右:20mm）", 200, 200, 200},
    {"GB/T 14689 无装订边（上下:10mm 左右:10mm）", 100, 100, 100},
    {"窄（上下左右:12.7mm）", 127, 127, 127},
    {"宽（上下:25.4mm 左右:50.8mm）", 254, 508, 508},
    {"普通（上下:25.4mm 左右:31.8mm）", 254, 318, 318},
};

int PaperRow(int16_t code) {
    for (int row = 0; row < static_cast<int>(std::size(PaperList)); ++row) {
        if (PaperList[row].code == code) {
            return row;
        }
    }
    return -1;
}

void FillPaperCombo(CComboBox& combo) {
    for (const PaperSize& paper : PaperList) {
        int index = combo.AddString(GbkFromUtf8(paper.text));
        combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint16_t>(paper.code)));
    }
}

void FillPresetCombo(CComboBox& combo) {
    for (const MarginPreset& preset : MarginPresets) {
        combo.AddString(GbkFromUtf8(preset.text));
    }
}

CString CheckMargins(int16_t paper, bool landscape, int top, int bottom, int left, int right, bool* warn) {
    int row = PaperRow(paper);
    int width = row < 0 ? 0 : PaperList[row].width;
    int height = row < 0 ? 0 : PaperList[row].height;
    if (landscape) {
        std::swap(width, height);
    }
    *warn = false;
    // Sums in 64 bits: the fields take anything a caller sets, not only what the edits allow.
    if (int64_t{top} + bottom > int64_t{height} * 10 - 10) {
        return GbkFromUtf8("上下页边距设置过大.");
    }
    if (int64_t{left} + right > int64_t{width} * 10 - 10) {
        return GbkFromUtf8("左右页边距设置过大.");
    }
    *warn = top < 35 || bottom < 35 || left < 35 || right < 35;
    return CString();
}

void WarnSmallMargins(CWnd& dialog) {
    dialog.MessageBox(
        GbkFromUtf8("页边距设置过小的时候,打印机需要同时调整为无边距,否则打印可能存在物理偏移."));
}
