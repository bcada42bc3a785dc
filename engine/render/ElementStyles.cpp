#include "engine/render/ElementStyles.h"

#include "engine/store/FillPatterns.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const COLORREF StandardColors[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

namespace {

// LineWidths, hundredths of a millimetre.
constexpr double kThinWidth = 35.0;
constexpr double kThickWidth = 60.0;

// Pens and fonts beyond these sizes come only from a damaged record or a broken pixel factor; they
// would make every stroke or glyph cost seconds.
constexpr int kMaxPenWidth = 4096;
constexpr int kMaxFontHeight = 65536;

bool UsableFactor(double value) {
    return std::isfinite(value) && value > 0.0;
}

bool KnownColour(int colourCode, COLORREF* colour) {
    if (colourCode >= 0 && colourCode < 16) {
        *colour = StandardColors[colourCode];
        return true;
    }
    if (colourCode == HighlightColourCode) {
        *colour = HighlightColour;
        return true;
    }
    return false;
}

int WidthInPixels(double hundredthsMm, double tenthsMmPerPixelX) {
    return TruncateToInt(hundredthsMm * 0.1 / tenthsMmPerPixelX);
}

} // namespace

COLORREF PenColourFromCode(int colourCode, uint8_t whitePage) {
    COLORREF colour;
    return KnownColour(colourCode, &colour) ? colour : EraseColour(whitePage);
}

COLORREF BrushColourFromCode(int colourCode) {
    COLORREF colour;
    return KnownColour(colourCode, &colour) ? colour : WhiteColour;
}

COLORREF EraseColour(uint8_t whitePage) {
    return whitePage == 1 ? WhiteColour : PageColour;
}

bool CreateElementPen(CPen* pen, uint8_t lineStyle, int colourCode, double tenthsMmPerPixelX,
                      uint8_t penWidthMode, uint64_t selectedCount, uint8_t whitePage) {
    if (!UsableFactor(tenthsMmPerPixelX)) {
        return false;
    }
    int width;
    if ((penWidthMode == 1 && selectedCount > 1) || penWidthMode == PenWidthHairline) {
        width = 1;
    } else if (penWidthMode == PenWidthHalo) {
        width = std::min(WidthInPixels(kThickWidth, tenthsMmPerPixelX), kMaxPenWidth) + 1;
    } else {
        const bool thick = lineStyle == 1 || lineStyle == 3 || lineStyle == 5;
        width = WidthInPixels(thick ? kThickWidth : kThinWidth, tenthsMmPerPixelX);
    }
    // A width of 0 (devices coarser than about 73 pixels per inch) stays 0: GDI draws it 1 pixel wide.
    width = std::min(width, kMaxPenWidth + 1);
    return pen->CreatePen(PS_SOLID, width, PenColourFromCode(colourCode, whitePage)) != FALSE;
}

CBitmap* PatternBitmapForFill(uint8_t fillPattern) {
    static constexpr FillPatternSlot slots[6] = {SlotBackslashHatch, SlotSlashHatch,      SlotGrid,
                                                 SlotDiagonalGrid,   SlotHorizontalLines, SlotVerticalLines};
    const uint8_t pattern = fillPattern > 7 ? 0 : fillPattern;
    return pattern < 6 ? &FillPatternBitmaps[slots[pattern]] : nullptr;
}

bool CreateElementBrush(CBrush* brush, uint8_t fillPattern, int colourCode, CDC* dc) {
    const uint8_t pattern = fillPattern > 7 ? 0 : fillPattern;
    const COLORREF colour = BrushColourFromCode(colourCode);
    if (pattern == 6) {
        return brush->CreateSolidBrush(colour) != FALSE;
    }
    if (pattern == 7) {
        return true;
    }
    CBitmap* bitmap = PatternBitmapForFill(pattern);
    // A slot that was not loaded gives no brush.
    if (!bitmap || !bitmap->GetSafeHandle() || !brush->CreatePatternBrush(bitmap)) {
        return false;
    }
    dc->SetTextColor(colour);
    dc->SetBkColor(WhiteColour);
    return true;
}

bool CreateElementFont(CFont* font, const FontBlock* block, double zoom, double tenthsMmPerPixel) {
    if (!UsableFactor(tenthsMmPerPixel) || !std::isfinite(zoom)) {
        return false;
    }
    const int32_t size = static_cast<int32_t>(std::min<uint32_t>(block->size, INT32_MAX));
    const int32_t emHeight = MulDiv(size, -TruncateToInt(254.0 / tenthsMmPerPixel), 720);
    const int32_t height = TruncateToInt(emHeight * zoom);
    if (height == 0 || height < -kMaxFontHeight || height > kMaxFontHeight) {
        return false;
    }
    // The stored face need not be terminated; LOGFONT holds 31 bytes and the zero.
    char face[LF_FACESIZE] = {};
    const void* end = std::memchr(block->face, 0, sizeof(block->face));
    const size_t faceLength = end ? static_cast<const char*>(end) - block->face : sizeof(block->face);
    std::memcpy(face, block->face, std::min<size_t>(faceLength, LF_FACESIZE - 1));
    return font->CreateFont(height, 0, block->angle, block->angle, block->bold ? FW_BOLD : FW_NORMAL,
                            block->italic, block->underline, 0, GB2312_CHARSET, OUT_CHARACTER_PRECIS,
                            CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            face) != FALSE;
}

void SetElementTextColors(int colourCode, uint8_t whitePage, CDC* dc, COLORREF* previousTextColour) {
    COLORREF text;
    COLORREF background = WhiteColour;
    if (!KnownColour(colourCode, &text)) {
        text = background = EraseColour(whitePage);
    }
    dc->SetBkColor(background);
    const COLORREF previous = dc->SetTextColor(text);
    if (previousTextColour) {
        *previousTextColour = previous;
    }
}
