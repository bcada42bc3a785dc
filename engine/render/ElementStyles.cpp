/*
 * Turns the style codes stored in records into GDI pens, brushes, fonts and text colours. Colour
 * codes go through one lookup, and each user chooses its own substitute for an unknown code. The
 * Create functions fill an object owned by the caller and report failure by returning false.
 * PassStyles sits on top of them and remembers pens and brushes by their codes, so that records
 * with equal styles share one object. Hatch brushes also depend on the DC's text and background
 * colours, which are therefore set again each time a kept brush is handed out.
 */
#include "engine/render/ElementStyles.h"

#include "engine/store/FillPatterns.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Indexed directly by the colour code of a record, so changing the order would recolour existing
// drawings.
const COLORREF StandardColors[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
    RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

namespace {

// LineWidths, hundredths of a millimetre.
constexpr double kThinWidth = 35.0;
// Used by line styles 1, 3 and 5 and by the halo pen.
constexpr double kThickWidth = 60.0;

// Pens and fonts beyond these sizes come only from a damaged record or a broken pixel factor; they
// would make every stroke or glyph cost seconds.
constexpr int kMaxPenWidth = 4096;
constexpr int kMaxFontHeight = 65536;

// Guards the divisions by the pixel factor below: zero, negative, infinite and NaN values are all
// refused.
bool UsableFactor(double value) {
    return std::isfinite(value) && value > 0.0;
}

// On false the output is left unset, so the caller has to supply a colour of its own.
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
    // Times 0.1 turns hundredths into tenths of a millimetre, the unit of the factor. At 96 pixels
    // per inch the factor is about 2.646: the thin 35 gives 1.32 and so 1 pixel, the thick 60
    // gives 2.27 and so 2.
    return TruncateToInt(hundredthsMm * 0.1 / tenthsMmPerPixelX);
}

} // namespace

COLORREF PenColourFromCode(int colourCode, uint8_t whitePage) {
    COLORREF colour;
    // An unknown code draws in the page's erase colour, while BrushColourFromCode falls back to
    // white on any page.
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
    // Mode 1 means a selected element, which is narrowed only if others are selected with it. A
    // hairline is one pixel in every case.
    if ((penWidthMode == 1 && selectedCount > 1) || penWidthMode == PenWidthHairline) {
        width = 1;
    } else if (penWidthMode == PenWidthHalo) {
        // Always one pixel more than the thick width, for example 3 where thick is 2. The limit is
        // applied before adding 1, so the sum cannot overflow.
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
    // Patterns above 7 are treated as 0, so a value of 9 gives the first hatch. Patterns 6 (solid)
    // and 7 (no fill) have no bitmap and return null. The bitmap stays owned by the shared table.
    const uint8_t pattern = fillPattern > 7 ? 0 : fillPattern;
    return pattern < 6 ? &FillPatternBitmaps[slots[pattern]] : nullptr;
}

namespace {

// Styles a pass keeps: a drawing uses a few colours and widths, a damaged one maybe thousands.
constexpr size_t kKeptStyles = 64;

// GDI colours a monochrome pattern brush from the DC at the moment of painting, not when the brush
// is made. These colours must therefore be in place before each fill with a hatch.
void SetPatternColours(uint8_t fillPattern, int colourCode, CDC* dc) {
    const uint8_t pattern = fillPattern > 7 ? 0 : fillPattern;
    if (pattern < 6) {
        dc->SetTextColor(BrushColourFromCode(colourCode));
        dc->SetBkColor(WhiteColour);
    }
}

} // namespace

bool CreateElementBrush(CBrush* brush, uint8_t fillPattern, int colourCode, CDC* dc) {
    const uint8_t pattern = fillPattern > 7 ? 0 : fillPattern;
    const COLORREF colour = BrushColourFromCode(colourCode);
    if (pattern == 6) {
        return brush->CreateSolidBrush(colour) != FALSE;
    }
    if (pattern == 7) {
        // Success without a GDI object: callers must test for this pattern before they paint with
        // the brush.
        return true;
    }
    CBitmap* bitmap = PatternBitmapForFill(pattern);
    // A slot that was not loaded gives no brush.
    if (!bitmap || !bitmap->GetSafeHandle() || !brush->CreatePatternBrush(bitmap)) {
        return false;
    }
    SetPatternColours(pattern, colourCode, dc);
    return true;
}


// One remembered request: the codes it was asked with and the object made for them. Width mode
// matters only to pens.
struct PassStyles::Kept {
    bool pen = false; // else a brush
    uint8_t style = 0; // line style or fill pattern
    int colour = 0;
    uint8_t widthMode = 0;
    // A failure is remembered as well, so a style that cannot be made is not tried again for every
    // record.
    bool made = false;
    CPen madePen;
    CBrush madeBrush;
};

PassStyles::PassStyles(CDC* dc, double tenthsMmPerPixelX, uint64_t selectedCount, uint8_t whitePage)
    : dc_(dc), tenthsMmPerPixelX_(tenthsMmPerPixelX), selectedCount_(selectedCount), whitePage_(whitePage) {}

// Defaulted here because Kept is complete only in this file, and deleting it through its owning
// pointer needs the full type.
PassStyles::~PassStyles() = default;

// The pass owns the returned pen. Once 64 styles are kept, a new one goes into the single passing_
// slot and destroys the one before it, so use the pointer, and deselect the pen, before asking for
// another style.
CPen* PassStyles::Pen(uint8_t lineStyle, int colourCode, uint8_t penWidthMode) {
    for (const auto& k : kept_) {
        if (k->pen && k->style == lineStyle && k->colour == colourCode && k->widthMode == penWidthMode) {
            return k->made ? &k->madePen : nullptr;
        }
    }
    auto k = std::make_unique<Kept>();
    k->pen = true;
    k->style = lineStyle;
    k->colour = colourCode;
    k->widthMode = penWidthMode;
    k->made = CreateElementPen(&k->madePen, lineStyle, colourCode, tenthsMmPerPixelX_, penWidthMode,
                               selectedCount_, whitePage_);
    // Taken before k is moved from. The move hands over ownership but leaves the object where it
    // is, so the pointer stays valid.
    CPen* pen = k->made ? &k->madePen : nullptr;
    (kept_.size() < kKeptStyles ? kept_.emplace_back() : passing_) = std::move(k);
    return pen;
}

CBrush* PassStyles::Brush(uint8_t fillPattern, int colourCode) {
    for (const auto& k : kept_) {
        if (!k->pen && k->style == fillPattern && k->colour == colourCode) {
            if (k->made) {
                // Another brush or a text may have changed the DC's colours since this brush was
                // made.
                SetPatternColours(fillPattern, colourCode, dc_);
            }
            return k->made ? &k->madeBrush : nullptr;
        }
    }
    auto k = std::make_unique<Kept>();
    k->style = fillPattern;
    k->colour = colourCode;
    k->made = CreateElementBrush(&k->madeBrush, fillPattern, colourCode, dc_);
    CBrush* brush = k->made ? &k->madeBrush : nullptr;
    (kept_.size() < kKeptStyles ? kept_.emplace_back() : passing_) = std::move(k);
    return brush;
}

bool CreateElementFont(CFont* font, const FontBlock* block, double zoom, double tenthsMmPerPixel) {
    if (!UsableFactor(tenthsMmPerPixel) || !std::isfinite(zoom)) {
        return false;
    }
    const int32_t size = static_cast<int32_t>(std::min<uint32_t>(block->size, INT32_MAX));
    // 254 tenths of a millimetre make an inch, so the quotient is pixels per inch. At 96 a size of
    // 120 gives 120 * -96 / 720 = -16, and zoom 1.5 makes it -24. A negative height tells GDI to
    // match the character height, not the cell height.
    const int32_t emHeight = MulDiv(size, -TruncateToInt(254.0 / tenthsMmPerPixel), 720);
    const int32_t height = TruncateToInt(emHeight * zoom);
    // GDI would take a height of 0 as a request for its default size, so text shrunk to nothing
    // gets no font.
    if (height == 0 || height < -kMaxFontHeight || height > kMaxFontHeight) {
        return false;
    }
    // The stored face need not be terminated; LOGFONT holds 31 bytes and the zero.
    char face[LF_FACESIZE] = {};
    const void* end = std::memchr(block->face, 0, sizeof(block->face));
    const size_t faceLength = end ? static_cast<const char*>(end) - block->face : sizeof(block->face);
    std::memcpy(face, block->face, std::min<size_t>(faceLength, LF_FACESIZE - 1));
    // The angle is passed twice, as escapement and as orientation, so the characters turn together
    // with their baseline.
    return font->CreateFont(height, 0, block->angle, block->angle, block->bold ? FW_BOLD : FW_NORMAL,
                            block->italic, block->underline, 0, GB2312_CHARSET, OUT_CHARACTER_PRECIS,
                            CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            face) != FALSE;
}

void SetElementTextColors(int colourCode, uint8_t whitePage, CDC* dc, COLORREF* previousTextColour) {
    COLORREF text;
    COLORREF background = WhiteColour;
    if (!KnownColour(colourCode, &text)) {
        // An unknown code makes text and background the same colour, the page's own.
        text = background = EraseColour(whitePage);
    }
    dc->SetBkColor(background);
    const COLORREF previous = dc->SetTextColor(text);
    // The pointer is optional. Only the old text colour is handed back; the background colour
    // stays changed.
    if (previousTextColour) {
        *previousTextColour = previous;
    }
}
