// A plain SRCCOPY BitBlt between memory DCs copies rows straight from the source; the same ternary
// operation under another rop word goes pixel by pixel. Both must leave the same pixels wherever
// the blit reaches past either bitmap, under a clip rectangle or region, and within one DC.

#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The ternary code of SRCCOPY (0xCC) with another operation word: the pixel-by-pixel path.
constexpr DWORD kCopyByPixels = 0x00CC0000;

struct Surface {
    CDC dc;
    CBitmap bitmap;
    int width, height;

    Surface(int w, int h, int seed) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                dc.SetPixel(x, y, RGB((x * 37 + seed) & 0xFF, (y * 11 + seed) & 0xFF, (x * y + seed) & 0xFF));
            }
        }
    }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels.push_back(dc.GetPixel(x, y));
            }
        }
        return pixels;
    }
};

TEST(BlitCopy, RowCopiesLeaveThePixelsOfTheCopyByPixels) {
    struct Case {
        const char* name;
        int x, y, width, height, xSource, ySource;
        std::function<void(CDC&)> clip;
        bool sameDc;
    } cases[] = {
        {"whole", 0, 0, 40, 30, 0, 0, {}, false},
        {"inside, offset both ways", 5, 3, 20, 12, 9, 7, {}, false},
        {"past every edge of the target", -6, -4, 60, 50, 0, 0, {}, false},
        {"source rectangle past its bitmap", 2, 2, 30, 30, 25, 18, {}, false},
        {"source starting before its bitmap", 10, 10, 20, 20, -7, -3, {}, false},
        {"under a clip rectangle", 0, 0, 40, 30, 3, 2,
         [](CDC& dc) { dc.IntersectClipRect(7, 5, 29, 21); }, false},
        {"under an elliptic clip region", 0, 0, 40, 30, 1, 1,
         [](CDC& dc) {
             CRgn region;
             region.CreateEllipticRgn(4, 3, 36, 27);
             dc.SelectClipRgn(&region);
         },
         false},
        {"within one DC, overlapping", 4, 3, 30, 20, 0, 0, {}, true},
        {"a viewport origin on the target", 0, 0, 30, 20, 2, 2,
         [](CDC& dc) { dc.SetViewportOrg(5, -3); }, false},
    };
    for (const Case& c : cases) {
        std::vector<COLORREF> results[2];
        for (int way = 0; way < 2; ++way) {
            Surface source(33, 24, 17), target(40, 30, 90);
            if (c.clip) {
                c.clip(target.dc);
            }
            CDC& from = c.sameDc ? target.dc : source.dc;
            ASSERT_TRUE(target.dc.BitBlt(c.x, c.y, c.width, c.height, &from, c.xSource, c.ySource,
                                         way == 0 ? SRCCOPY : kCopyByPixels))
                << c.name;
            target.dc.SelectClipRgn(nullptr);
            target.dc.SetViewportOrg(0, 0);
            results[way] = target.Pixels();
        }
        EXPECT_EQ(results[0], results[1]) << c.name;
    }
}

} // namespace
