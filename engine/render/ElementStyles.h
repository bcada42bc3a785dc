#pragma once
// The one place where an element's codes become GDI objects and DC colours for a device: pen widths
// by line style and resolution, the 16 standard colours and their fallbacks, hatch brushes from the
// pattern bitmaps, and element fonts scaled to the device and the zoom. A record thus looks the same
// on the screen, the printer and in an exported picture.

#include "engine/store/ElementRecords.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap;
class CBrush;
class CDC;
class CFont;
class CPen;

// The 16 colours of the colour indexes 0 to 15.
extern const COLORREF StandardColors[16];

// The page colour of the screen view, and the colour of selected elements.
constexpr COLORREF PageColour = RGB(204, 232, 207);
constexpr COLORREF HighlightColour = RGB(0, 128, 225);
constexpr COLORREF WhiteColour = RGB(255, 255, 255);

// The colour code of the renderer's in-memory selection styles; no record byte can hold it.
constexpr int HighlightColourCode = 529;

// PenWidthMode beyond the element states 0 and 1.
constexpr uint8_t PenWidthHalo = 10;
constexpr uint8_t PenWidthHairline = 11;

// The colour of a code for pens and text: unknown codes give white on a white page, the page colour
// otherwise.
COLORREF PenColourFromCode(int colourCode, uint8_t whitePage);
// The colour of a code for brushes: unknown codes give white.
COLORREF BrushColourFromCode(int colourCode);
// The colour with which a filled region is erased before it is filled.
COLORREF EraseColour(uint8_t whitePage);

// A solid pen for the line style and colour code. The width class follows the style; a selected
// element in a multi-selection and the hairline get 1 pixel, the halo one more than thick. False
// when the pen cannot be made or the pixel factor is not finite and positive.
bool CreateElementPen(CPen* pen, uint8_t lineStyle, int colourCode, double tenthsMmPerPixelX,
                      uint8_t penWidthMode, uint64_t selectedCount, uint8_t whitePage);

// Solid colour (6), nothing (7: true without a brush), or a hatch from the pattern bitmaps (0 to 5,
// anything above 7 as 0). A hatch sets the DC's text colour to the element colour and its background
// to white, and those settings stay.
bool CreateElementBrush(CBrush* brush, uint8_t fillPattern, int colourCode, CDC* dc);

// The pens and brushes of one drawing pass, each style made once for the pass and deleted with it:
// a paint strokes and fills thousands of records with a handful of styles. A pass of more styles than
// it keeps (only a damaged file has them) makes the rest anew for each record.
class PassStyles {
public:
    PassStyles(CDC* dc, double tenthsMmPerPixelX, uint64_t selectedCount, uint8_t whitePage);
    ~PassStyles();
    PassStyles(const PassStyles&) = delete;
    PassStyles& operator=(const PassStyles&) = delete;

    // As CreateElementPen makes it; null when it cannot be made. Valid until the next call that
    // misses the kept styles, or to the end of the pass.
    CPen* Pen(uint8_t lineStyle, int colourCode, uint8_t penWidthMode);
    // As CreateElementBrush makes it, the DC's colours set for it as that sets them; null when it
    // cannot be made. Valid as a pen is.
    CBrush* Brush(uint8_t fillPattern, int colourCode);

private:
    struct Kept;
    CDC* dc_;
    double tenthsMmPerPixelX_;
    uint64_t selectedCount_;
    uint8_t whitePage_;
    std::vector<std::unique_ptr<Kept>> kept_;
    std::unique_ptr<Kept> passing_; // a style beyond those kept, for one record
};

// The element font at the zoom on a device of tenthsMmPerPixel. False for a height of 0, an absurd
// height, or a failed creation.
bool CreateElementFont(CFont* font, const FontBlock* block, double zoom, double tenthsMmPerPixel);

// Text colour from the code on a white background; unknown codes paint text and background in the
// page's own colour. Hands back the previous text colour.
void SetElementTextColors(int colourCode, uint8_t whitePage, CDC* dc, COLORREF* previousTextColour);

// The library's pattern bitmap for a fill pattern 0 to 5 (above 7 as 0); null for 6 and 7.
CBitmap* PatternBitmapForFill(uint8_t fillPattern);
