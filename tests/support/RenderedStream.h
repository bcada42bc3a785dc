#pragma once
// A raster page on which tests and the render_stream tool draw streams through zp7107, prepared the
// way the view prepares its page bitmap: advanced graphics mode, transparent background, the page
// colour (or white on the drawing board), 96 pixels per inch. The result can be saved as a PNG.

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string>

class CFile;

// 254 / 96: tenths of a millimetre per pixel of the screen.
constexpr double TenthsMmPerPixel96 = 254.0 / 96.0;

class RenderPage {
public:
    RenderPage(int width, int height, bool whitePage);
    ~RenderPage();
    RenderPage(const RenderPage&) = delete;
    RenderPage& operator=(const RenderPage&) = delete;

    // zp7107 with the page's whitePage flag.
    void Draw(CFile& store, double zoom, uint64_t selectedCount);

    COLORREF At(int x, int y) const;
    // Pixels of the colour within [left, right) x [top, bottom).
    int Count(COLORREF colour, int left, int top, int right, int bottom) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    COLORREF Background() const { return background_; }
    bool WhitePage() const { return whitePage_; }

    bool SavePng(const std::string& path) const;

    CDC dc;

private:
    int width_;
    int height_;
    bool whitePage_;
    COLORREF background_;
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

// Whether the DC's world transform is the identity, as every drawing call must leave it.
bool HasIdentityWorldTransform(const CDC& dc);

// Records in state 1 that the current drawing shows, as the view counts its selection.
uint64_t CountSelectedRecords(CFile& store);

// Where a test writes an image for people to look at: the VELMORA_TEST_OUTPUT folder (made when
// missing), or empty when the variable is not set.
std::string TestOutputPath(const std::string& fileName);
