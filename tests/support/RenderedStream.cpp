/*
 * Draws a stream into an off-screen 32-bit bitmap and lets a test inspect the result. The
 * constructor selects the bitmap into a memory DC and fills it with the background, Draw hands
 * that DC to zp7107, and At and Count read pixels back through it. Nothing clears the page between
 * calls, so several Draw calls paint over one another. CountSelectedRecords walks a store for a
 * number that can serve as Draw's selectedCount.
 */
#include "support/RenderedStream.h"

#include "Delvane.h"
#include "engine/store/RecordWalker.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr COLORREF kPageColour = RGB(204, 232, 207);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Test paths are plain ASCII; each byte widens to one character.
std::wstring Widen(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

bool PngEncoder(CLSID* clsid) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0) {
        return false;
    }
    std::vector<Gdiplus::ImageCodecInfo> encoders(count);
    if (Gdiplus::GetImageEncoders(count, size, encoders.data()) != Gdiplus::Ok) {
        return false;
    }
    for (const Gdiplus::ImageCodecInfo& info : encoders) {
        if (info.MimeType != nullptr && std::wstring(info.MimeType) == L"image/png") {
            *clsid = info.Clsid;
            return true;
        }
    }
    return false;
}

} // namespace

RenderPage::RenderPage(int width, int height, bool whitePage)
    : width_(width), height_(height), whitePage_(whitePage), background_(whitePage ? kWhite : kPageColour) {
    // The hatch brushes need the library's pattern bitmaps, which the program loads at start-up;
    // other tests may have deleted them.
    Zp7314();
    dc.CreateCompatibleDC(nullptr);
    bitmap_.CreateBitmap(width, height, 1, 32, nullptr);
    previous_ = dc.SelectObject(&bitmap_);
    // World transforms can be set only in advanced mode; in the default mode GDI refuses them.
    dc.SetGraphicsMode(GM_ADVANCED);
    dc.SetBkMode(TRANSPARENT);
    dc.FillSolidRect(0, 0, width, height, background_);
}

RenderPage::~RenderPage() {
    // Members are destroyed in reverse order, bitmap_ before dc, and GDI does not delete a bitmap
    // that is still selected, so the original one goes back first.
    dc.SelectObject(previous_);
}

void RenderPage::Draw(CFile& store, double zoom, uint64_t selectedCount) {
    // The 64-bit count travels as low half, then high half: 0x100000002 is passed as 2 and 1.
    zp7107(static_cast<UINT>(selectedCount & 0xFFFFFFFFu), static_cast<UINT>(selectedCount >> 32), &dc,
           &store, zoom, TenthsMmPerPixel96, TenthsMmPerPixel96, whitePage_ ? 1 : 0);
}

COLORREF RenderPage::At(int x, int y) const {
    return dc.GetPixel(x, y) & 0xFFFFFF;
}

int RenderPage::Count(COLORREF colour, int left, int top, int right, int bottom) const {
    int count = 0;
    // The rectangle is clipped to the page, so Count(c, -5, -5, 10, 10) looks at 100 pixels at
    // most; an empty or inverted one gives 0.
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
            count += At(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

bool RenderPage::SavePng(const std::string& path) const {
    CLSID png;
    // An empty path, which TestOutputPath returns when no folder is set, ends here with false and
    // writes nothing.
    if (path.empty() || !PngEncoder(&png)) {
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromHBITMAP(bitmap_, nullptr));
    return image != nullptr && image->GetLastStatus() == Gdiplus::Ok &&
           image->Save(Widen(path).c_str(), &png) == Gdiplus::Ok;
}

bool HasIdentityWorldTransform(const CDC& dc) {
    // The comparison is exact, so even a tiny rounding residue counts as a changed transform, as
    // does a failed query.
    XFORM x;
    return dc.GetWorldTransform(&x) && x.eM11 == 1.0f && x.eM12 == 0.0f && x.eM21 == 0.0f && x.eM22 == 1.0f &&
           x.eDx == 0.0f && x.eDy == 0.0f;
}

uint64_t CountSelectedRecords(CFile& store) {
    RecordWalker walker(store);
    if (!walker.HasHead()) {
        return 0;
    }
    const uint32_t mask = CurrentVisibilityMask(walker.Head());
    uint64_t count = 0;
    // Stops at the first step that is not a record, whatever the reason.
    while (walker.Next() == WalkStep::Record) {
        count +=
            walker.Header().state == StateSelected && IsVisibleIn(walker.Header().drawingBit, mask) ? 1 : 0;
    }
    return count;
}

std::string TestOutputPath(const std::string& fileName) {
    const char* folder = std::getenv("VELMORA_TEST_OUTPUT");
    if (folder == nullptr || *folder == '\0') {
        return {};
    }
    std::error_code error;
    // The error_code overload does not throw; a folder that could not be made shows up later, when
    // the file is written.
    std::filesystem::create_directories(folder, error);
    return (std::filesystem::path(folder) / fileName).string();
}
