// The raster paths the renderer leans on: patterned lines drawn one LineTo per pixel, page-sized
// fills, XOR feedback shapes and element text, on a memory DC the size of a screen page.

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/gdi/DC.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Page {
    CDC dc;
    CBitmap bitmap;
    Page() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 1000, 1400);
        dc.SelectObject(&bitmap);
    }
};

void OnePixelLineTos(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        for (int x = 0; x < 1000; ++x) {
            page.dc.MoveTo(x, 700);
            page.dc.LineTo(x + 1, 700);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(OnePixelLineTos);

void PageFill(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.dc.FillSolidRect(0, 0, 1000, 1400, RGB(204, 232, 207));
    }
}
BENCHMARK(PageFill);

void XorRubberBandEllipse(benchmark::State& state) {
    Page page;
    CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
    page.dc.SelectObject(&pen);
    page.dc.SelectStockObject(NULL_BRUSH);
    page.dc.SetROP2(R2_XORPEN);
    for (auto _ : state) {
        page.dc.Ellipse(100, 100, 700, 500);
    }
}
BENCHMARK(XorRubberBandEllipse);

void HatchedRegionFill(benchmark::State& state) {
    Page page;
    CBrush hatch(HS_DIAGCROSS, RGB(0, 0, 255));
    const POINT points[] = {{50, 50}, {900, 100}, {700, 1200}, {80, 900}};
    CRgn region;
    region.CreatePolygonRgn(points, 4, ALTERNATE);
    for (auto _ : state) {
        page.dc.FillRgn(&region, &hatch);
    }
}
BENCHMARK(HatchedRegionFill);

// Fills of circles at printer resolution become polygon regions thousands of pixels tall.
void TallPolygonRegion(benchmark::State& state) {
    std::vector<POINT> circle;
    for (int i = 0; i < 720; ++i) {
        const double a = i * 3.1415926535 / 360;
        circle.push_back(
            {TruncateToInt(3000 + 2500 * std::cos(a)), TruncateToInt(3000 + 2500 * std::sin(a))});
    }
    for (auto _ : state) {
        CRgn region;
        region.CreatePolygonRgn(circle.data(), int(circle.size()), ALTERNATE);
        benchmark::DoNotOptimize(region.PtInRegion(3000, 3000));
    }
}
BENCHMARK(TallPolygonRegion);

void ElementText(benchmark::State& state) {
    Page page;
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfCharSet = GB2312_CHARSET;
    const CString face = GbkFromUtf8("宋体");
    std::memcpy(lf.lfFaceName, face.GetString(), face.GetLength());
    const CString text = GbkFromUtf8("压力容器检验点 12");
    for (auto _ : state) {
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = page.dc.SelectObject(&font);
        benchmark::DoNotOptimize(page.dc.GetTextExtent(text));
        page.dc.TextOut(100, 100, text);
        page.dc.SelectObject(old);
    }
}
BENCHMARK(ElementText);

} // namespace
