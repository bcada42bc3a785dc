#pragma once
// Platform-private side of the device-context layer: the state behind the handles and the ways the
// rest of the platform (windows, printing, the GDI+ stand-in) attaches a DC to its own target.
// Includes Qt; never include it from engine/ or app/.

#include "platform/gdi/DC.h"
#include "platform/gdi/Recording.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QPrinter;

// Makes sure a Qt application object exists (fonts and QPainter text need one); the program's own
// is created first when it runs, so this only acts in tests and tools. What it makes is a
// QApplication, so widgets made afterwards in the same process work too.
void EnsureGuiApplication();

// Creates the process's one Qt application. Qt's dialogs write dates and sizes in its system
// locale, which it reads once from the environment: that locale is Chinese for time and messages,
// as on the system the program was made for, while the C library keeps the user's own locale and
// numbers keep theirs.
QApplication* CreateQtApplication(int& argc, char** argv);

// The Windows faces (UTF-8) that a user chooses by name because an installed face stands in for
// each, in the order a Chinese system lists them.
std::vector<std::string> ChoosableWindowsFaces();

// Pixels per inch of the screen; 96 when there is no real screen.
int ScreenPixelsPerInch();

struct GdiObjectData {
    enum class Kind { Pen, Brush, Font, Bitmap, Region };
    explicit GdiObjectData(Kind k) : kind(k) {}
    ~GdiObjectData();

    Kind kind;
    bool stock = false;
    CGdiObject* owner = nullptr;
    std::unique_ptr<CGdiObject> temporary;

    // Pen: style bits (PS_*), width in logical units, colour.
    // Brush: style (BS_*), hatch (HS_*), colour, and for patterns the pattern image.
    int penStyle = PS_SOLID;
    int penWidth = 0;
    UINT brushStyle = BS_SOLID;
    int hatch = 0;
    COLORREF color = 0;
    QImage pattern;
    LOGFONT logFont;
    // Bitmap pixels: Format_RGB32 for colour bitmaps, Format_Mono (0 = black) for monochrome ones.
    QImage image;
    QRegion region;

    static std::shared_ptr<GdiObjectData> Share(HGDIOBJ handle);
    std::weak_ptr<GdiObjectData> self;
};

std::shared_ptr<GdiObjectData> MakeGdiObject(GdiObjectData::Kind kind);
std::shared_ptr<GdiObjectData> StockObject(int index);
// Handles given up with CGdiObject::Detach; ::DeleteObject frees them.
std::vector<std::shared_ptr<GdiObjectData>>& DetachedHandles();

// The font actually used for a LOGFONT: Windows faces go to the installed CJK fonts.
QFont QFontFromLogFont(const LOGFONT& logFont);

// A recording of what was drawn (shared with the pictures made of it) and, for a recording cut to
// what can reach its replay, the frame its whole recording had, which places it.
struct EnhMetaFileData {
    std::shared_ptr<Recording> picture = std::make_shared<Recording>();
    size_t linesSeen = 0;
    size_t linesKept = SIZE_MAX; // beyond this count only the bounds grow
    bool reachLimited = false;
    QRect reach; // device pixels of the recording
    bool frameGiven = false;
    QRect givenFrame;

    // Counts the line from a to b (logical), about to be drawn with a pen of this width through this
    // transform to device pixels; true when it cannot reach the reach and is left out.
    bool LeavesOut(int penWidth, const QTransform& toDevice, QPoint a, QPoint b);
    QRect Frame() const { return frameGiven ? givenFrame : picture->BoundingRect(); }
};

struct DCState {
    std::shared_ptr<GdiObjectData> pen;
    std::shared_ptr<GdiObjectData> brush;
    std::shared_ptr<GdiObjectData> font;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int graphicsMode = GM_COMPATIBLE;
    UINT textAlign = TA_TOP | TA_LEFT;
    QTransform world;
    QPoint viewportOrg;
    QPoint position; // logical
    bool hasClip = false;
    QRegion clip; // device coordinates
};

struct DCData {
    enum class Target { None, Image, Printer, Picture };
    CDC* owner = nullptr;
    Target target = Target::None;
    bool memory = false;
    QImage* image = nullptr; // raster target: a selected bitmap's pixels or a window surface
    std::shared_ptr<GdiObjectData> bitmap;
    std::shared_ptr<GdiObjectData> defaultBitmap;
    QPrinter* printer = nullptr;
    std::unique_ptr<QPainter> painter; // printer and recording targets
    std::unique_ptr<EnhMetaFileData> recording;
    HDC reference = nullptr; // recordings answer device caps from their reference DC
    DCState state;
    std::vector<DCState> saved;
    // Recently deselected objects stay alive so that the pointers SelectObject handed back remain
    // valid for the usual select, draw, select-back pattern.
    std::deque<std::shared_ptr<GdiObjectData>> recent;
    // A recording's painter as the last line left it, while nothing else has used it: the next line
    // in the same pen, transform and background, unclipped, is drawn as it stands, so a run of lines
    // records the lines alone and not the same state before each.
    bool lineStateCurrent = false;
    COLORREF lineStatePenColor = 0;
    int lineStatePenWidth = 0;
    int lineStatePenStyle = 0;
    QTransform lineStateTransform;
    int lineStateBkMode = OPAQUE;
    COLORREF lineStateBkColor = 0;
    bool inPath = false;
    bool pathClosed = false;
    QPainterPath path; // device coordinates
};

// The ways the platform makes DCs over its own targets.
struct GdiAccess {
    // Raster DC over an image owned elsewhere (a window's retained surface). The image must outlive
    // the DC and stay RGB32 or ARGB32.
    static void AttachImage(CDC& dc, QImage* image);
    // Printer DC: QPainter on the printer, device coordinates in printer pixels.
    static BOOL AttachPrinter(CDC& dc, QPrinter* printer);
    // A DC that only answers the printer's device caps and metrics (a preview's attribute DC).
    static void AttachPrinterCaps(CDC& dc, QPrinter* printer);
    static DCData* Data(const CDC& dc);
    static QPainter* Painter(const CDC& dc);
    // The full logical-to-device transform of a DC.
    static QTransform DeviceTransform(const CDC& dc);
};
