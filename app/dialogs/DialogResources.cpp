/*
 * Builds the dialogs' pictures and icons in memory at run time and registers them beside the
 * templates. RegisterDialogResources drives it all: each figure id goes through RegisterPicture,
 * which records DrawFigure into an enhanced metafile and registers its bytes, while RegisterIcon
 * paints a letter into a bitmap. The figures share one 100 x 100 frame, one centre and one set of
 * ray angles, so they line up with each other.
 */
#include "app/dialogs/DialogResources.h"

#include "app/dialogs/PageSetupDialogs.h"

#include "platform/gdi/DC.h"
#include "platform/wnd/SystemServices.h"
#include "platform/wnd/WinApp.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr double Pi = 3.1415926535;
constexpr int Rays = 8;
constexpr int Size = 100;
constexpr POINT Centre{50, 50};

// Angles run counterclockwise, and y is subtracted because device y grows downward: radius 42 at
// Pi / 2 gives (50, 8).
POINT OnCircle(double radius, double angle) {
    return POINT{Centre.x + static_cast<int>(std::lround(radius * std::cos(angle))),
                 Centre.y - static_cast<int>(std::lround(radius * std::sin(angle)))};
}

// Ray 0 points straight up and each next one turns 45 degrees counterclockwise, so ray 2 points
// left.
double RayAngle(int i) {
    return 2 * Pi * i / Rays + Pi / 2;
}

void Circle(CDC& dc, int radius) {
    // With a filled brush the outer circle, drawn second, would cover the inner one.
    dc.SelectStockObject(NULL_BRUSH);
    // Ellipse leaves out its right and bottom edge; the added 1 makes radius 44 cover 6 to 94,
    // even about the centre 50.
    dc.Ellipse(Centre.x - radius, Centre.y - radius, Centre.x + radius + 1, Centre.y + radius + 1);
}

void Rays8(CDC& dc, double from, double to) {
    for (int i = 0; i < Rays; ++i) {
        POINT a = OnCircle(from, RayAngle(i));
        POINT b = OnCircle(to, RayAngle(i));
        dc.MoveTo(a);
        dc.LineTo(b);
    }
}

void Closed(CDC& dc, const std::vector<POINT>& points) {
    dc.SelectStockObject(NULL_BRUSH);
    dc.Polygon(points.data(), static_cast<int>(points.size()));
}

// The six figure kinds as the ray/circle tool draws them, each with eight rays.
void DrawFigure(CDC& dc, UINT id) {
    // The white ground fixes the picture's extent, so every figure plays into the same frame.
    dc.FillSolidRect(0, 0, Size, Size, RGB(255, 255, 255));
    // A one-pixel pen stays one pixel wide however small the button plays the picture.
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    std::vector<POINT> points;
    switch (id) {
    case IDP_POLYGON:
        for (int i = 0; i < Rays; ++i) {
            points.push_back(OnCircle(42, RayAngle(i)));
        }
        Closed(dc, points);
        break;
    case IDP_STAR_POLYGON:
        for (int i = 0; i < Rays; ++i) {
            points.push_back(OnCircle(44, RayAngle(i)));
            // Half a ray step, Pi / 8, puts each inner point midway between two outer ones, 16
            // points in all.
            points.push_back(OnCircle(20, RayAngle(i) + Pi / Rays));
        }
        Closed(dc, points);
        break;
    case IDP_SAW_TEETH:
        for (int i = 0; i < Rays; ++i) {
            // Both points lie on one ray, which gives a radial edge; the line to the next ray's
            // inner point forms the slant of the tooth.
            points.push_back(OnCircle(28, RayAngle(i)));
            points.push_back(OnCircle(44, RayAngle(i)));
        }
        Closed(dc, points);
        break;
    case IDP_RAY:
        Rays8(dc, 0, 44);
        break;
    case IDP_RAYS_BETWEEN_CIRCLES:
        Circle(dc, 18);
        Circle(dc, 44);
        Rays8(dc, 18, 44);
        break;
    case IDP_RAY_CIRCLE:
        Circle(dc, 44);
        Rays8(dc, 0, 44);
        break;
    default:
        break;
    }
    // The pen has to leave the context before CPen's destructor deletes it.
    dc.SelectObject(old);
}

void RegisterPicture(HINSTANCE module, UINT id) {
    CMetaFileDC dc;
    if (!dc.CreateEnhanced(nullptr, nullptr, nullptr, nullptr)) {
        return;
    }
    DrawFigure(dc, id);
    HENHMETAFILE picture = dc.CloseEnhanced();
    // The call without a buffer returns the size needed and the second one fills the buffer. The
    // metafile can be deleted after that, as the bytes are a copy.
    std::vector<BYTE> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(bytes.size()), bytes.data());
    DeleteEnhMetaFile(picture);
    AfxRegisterResource(module, id, "EMF", std::move(bytes));
}

// The toggle icons: a bold B, an italic I and an underlined U on the button face, pressed ones
// on a darker ground.
void RegisterIcon(HINSTANCE module, UINT id, const char* letter, bool bold, bool italic, bool underline,
                  bool pressed) {
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 32, 32);
    CBitmap* oldBitmap = screen.SelectObject(&bitmap);
    screen.FillSolidRect(0, 0, 32, 32, pressed ? RGB(200, 200, 200) : GetSysColor(COLOR_BTNFACE));
    LOGFONT lf;
    // A negative height asks for a character height of 24 pixels rather than a cell height.
    lf.lfHeight = -24;
    lf.lfWeight = bold ? 700 : 400;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = screen.SelectObject(&font);
    screen.SetBkMode(TRANSPARENT);
    screen.SetTextColor(pressed ? RGB(0, 0, 128) : RGB(0, 0, 0));
    RECT box{0, 0, 32, 32};
    screen.DrawText(letter, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    screen.SelectObject(oldFont);
    screen.SelectObject(oldBitmap);
    AfxRegisterIconResource(module, id, &bitmap);
}
} // namespace

void RegisterDialogResources() {
    HINSTANCE module = AfxGetResourceHandle();
    RegisterFigureDialogTemplates();
    RegisterTextDialogTemplates();
    RegisterPartDialogTemplates();
    RegisterPageSetupDialogTemplates();
    // The loop relies on the six picture ids being consecutive, 142 to 147; an id without a case
    // in DrawFigure would be registered as a blank white picture.
    for (UINT id = IDP_POLYGON; id <= IDP_RAY_CIRCLE; ++id) {
        RegisterPicture(module, id);
    }
    RegisterIcon(module, IDI_BOLD, "B", true, false, false, false);
    RegisterIcon(module, IDI_BOLD_PRESSED, "B", true, false, false, true);
    RegisterIcon(module, IDI_ITALIC, "I", false, true, false, false);
    RegisterIcon(module, IDI_ITALIC_PRESSED, "I", false, true, false, true);
    RegisterIcon(module, IDI_UNDERLINE, "U", false, false, true, false);
    RegisterIcon(module, IDI_UNDERLINE_PRESSED, "U", false, false, true, true);
}
