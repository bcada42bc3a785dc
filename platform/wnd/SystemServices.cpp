// System colours, icons, named resources, recordings to and from bytes, font families, the wait
// cursor and the part library's file operations. Relies on Qt's palette and font database, and
// on GdiInternal.h for the recordings.
#include "platform/wnd/SystemServices.h"

#include "platform/base/CodePage.h"
#include "platform/base/WholeCharacters.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/QtBridge.h"
#include "platform/wnd/WinApp.h"

#include <QApplication>
#include <QBuffer>
#include <QFontDatabase>
#include <QPainter>
#include <QPicture>
#include <QPalette>
#include <QStyle>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace {
COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}

struct IconData {
    QImage image;
};

std::map<std::pair<HINSTANCE, UINT>, QImage>& IconResources() {
    static std::map<std::pair<HINSTANCE, UINT>, QImage> icons;
    return icons;
}

// Icons loaded by id are shared, as on the platform: nobody destroys them, they live as long as the
// program.
std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<IconData>>& SharedIcons() {
    static std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<IconData>> icons;
    return icons;
}

bool IsSharedIcon(HICON icon) {
    for (const auto& entry : SharedIcons()) {
        if (entry.second.get() == icon) {
            return true;
        }
    }
    return false;
}
} // namespace

QImage IconImage(HICON icon) {
    return icon ? static_cast<const IconData*>(icon)->image : QImage();
}

struct ResourceData {
    std::vector<BYTE> bytes;
};

namespace {
std::map<std::tuple<HINSTANCE, UINT, std::string>, std::unique_ptr<ResourceData>>& Resources() {
    static std::map<std::tuple<HINSTANCE, UINT, std::string>, std::unique_ptr<ResourceData>> resources;
    return resources;
}
} // namespace

COLORREF GetSysColor(int index) {
    EnsureGuiApplication();
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_BTNFACE:
        return FromQColor(palette.color(QPalette::Button));
    case COLOR_BTNSHADOW:
        return FromQColor(palette.color(QPalette::Dark));
    case COLOR_BTNHIGHLIGHT:
        return FromQColor(palette.color(QPalette::Light));
    case COLOR_WINDOW:
        return FromQColor(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return FromQColor(palette.color(QPalette::Text));
    case COLOR_HIGHLIGHT:
        return FromQColor(palette.color(QPalette::Highlight));
    case COLOR_INACTIVECAPTIONTEXT:
        return FromQColor(palette.color(QPalette::Disabled, QPalette::WindowText));
    default:
        return FromQColor(palette.color(QPalette::Window));
    }
}

int GetSystemMetrics(int index) {
    EnsureGuiApplication();
    switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHTHUMB:
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    default:
        return 0;
    }
}

void AfxRegisterIconResource(HINSTANCE module, UINT id, CBitmap* pixels) {
    if (!pixels || !pixels->GetSafeHandle()) {
        return;
    }
    IconResources()[{module, id}] =
        GdiObjectData::Share(pixels->GetSafeHandle())->image.convertToFormat(QImage::Format_RGB32);
}

HICON LoadImage(HINSTANCE module, UINT id, UINT type, int cx, int cy, UINT) {
    auto it = IconResources().find({module, id});
    if (type != IMAGE_ICON || it == IconResources().end()) {
        return nullptr;
    }
    QImage image = it->second;
    if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy)) {
        image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return new IconData{image};
}

void AfxRegisterIconResource(HINSTANCE module, UINT id, IconPainter draw) {
    if (!draw) {
        return;
    }
    constexpr int size = 32;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    draw(reinterpret_cast<uint32_t*>(image.bits()), size);
    IconResources()[{module, id}] = image;
}

HICON AfxLoadIcon(UINT id) {
    const std::pair<HINSTANCE, UINT> key{AfxGetResourceHandle(), id};
    auto& shared = SharedIcons()[key];
    if (!shared) {
        HICON loaded = LoadImage(key.first, id, IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
        if (!loaded) {
            SharedIcons().erase(key);
            return nullptr;
        }
        shared.reset(static_cast<IconData*>(loaded));
    }
    return shared.get();
}

BOOL DestroyIcon(HICON icon) {
    if (!icon || IsSharedIcon(icon)) {
        return FALSE;
    }
    delete static_cast<IconData*>(icon);
    return TRUE;
}

BOOL GetIconSize(HICON icon, SIZE* size) {
    if (!icon || !size) {
        return FALSE;
    }
    const QImage& image = static_cast<IconData*>(icon)->image;
    *size = SIZE{image.width(), image.height()};
    return TRUE;
}

BOOL DrawState(CDC* dc, CPoint pt, CSize size, HICON icon, UINT flags, CBrush*) {
    if (!dc || !dc->GetSafeHdc() || !icon || (flags & 0xF) != DST_ICON) {
        return FALSE;
    }
    QImage image = static_cast<IconData*>(icon)->image;
    if (size.cx > 0 && size.cy > 0 && image.size() != QSize(size.cx, size.cy)) {
        image = image.scaled(size.cx, size.cy);
    }
    if (flags & DSS_DISABLED) {
        image = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    }
    DCData* d = GdiAccess::Data(*dc);
    const QTransform transform = GdiAccess::DeviceTransform(*dc);
    if (d->image) {
        QPainter painter(d->image);
        if (d->state.hasClip) {
            painter.setClipRegion(d->state.clip);
        }
        painter.setTransform(transform);
        painter.drawImage(pt.x, pt.y, image);
    } else if (QPainter* painter = GdiAccess::Painter(*dc)) {
        painter->setTransform(transform);
        painter->drawImage(pt.x, pt.y, image);
    }
    return TRUE;
}

BOOL DrawIcon(CDC* dc, int x, int y, HICON icon) {
    return DrawState(dc, CPoint(x, y), CSize(0, 0), icon, DST_ICON | DSS_NORMAL);
}

void AfxRegisterResource(HINSTANCE module, UINT id, const char* type, std::vector<BYTE> bytes) {
    Resources()[{module, id, type ? type : ""}] =
        std::make_unique<ResourceData>(ResourceData{std::move(bytes)});
}

HRSRC FindResource(HINSTANCE module, UINT id, const char* type) {
    auto it = Resources().find({module, id, type ? type : ""});
    return it == Resources().end() ? nullptr : it->second.get();
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    return resource ? resource->bytes.data() : nullptr;
}

const void* LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    return resource ? static_cast<DWORD>(resource->bytes.size()) : 0;
}

HINSTANCE AfxFindResourceHandle(UINT, const char*) {
    return AfxGetResourceHandle();
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bytes) {
    if (!bytes || size == 0) {
        return nullptr;
    }
    EnsureGuiApplication();
    auto recording = std::make_unique<EnhMetaFileData>();
    QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer(&data);
    // The bits are Qt's picture format, which the recording takes by playing it.
    QPicture picture;
    if (!buffer.open(QIODevice::ReadOnly) || !picture.load(&buffer) || picture.isNull()) {
        return nullptr;
    }
    QPainter painter;
    if (!painter.begin(recording->picture.get())) {
        return nullptr;
    }
    painter.drawPicture(0, 0, picture);
    painter.end();
    return recording.release();
}

UINT GetEnhMetaFileBits(HENHMETAFILE metaFile, UINT size, BYTE* buffer) {
    if (!metaFile) {
        return 0;
    }
    QPicture picture;
    {
        QPainter painter;
        if (!painter.begin(&picture)) {
            return 0;
        }
        metaFile->picture->Play(painter);
    }
    QByteArray data;
    QBuffer device(&data);
    if (!device.open(QIODevice::WriteOnly) || !picture.save(&device)) {
        return 0;
    }
    const UINT count = static_cast<UINT>(data.size());
    if (buffer) {
        std::memcpy(buffer, data.constData(), std::min(size, count));
    }
    return count;
}

int EnumFontFamiliesEx(HDC, LOGFONT* font, FONTENUMPROC proc, LPARAM data, DWORD) {
    if (!font || !proc || font->lfFaceName[0] != 0) {
        return 0;
    }
    EnsureGuiApplication();
    int result = 1;
    // The Windows names of the substitution table first, so that "宋体" is there to choose and the
    // face a record holds is found by its name; then every installed family.
    QStringList families;
    for (const std::string& face : ChoosableWindowsFaces()) {
        families << QString::fromStdString(face);
    }
    families << QFontDatabase::families();
    for (const QString& family : families) {
        LOGFONT entry;
        entry.lfCharSet = DEFAULT_CHARSET;
        CString face = FromQt(family);
        size_t length =
            WholeCharacterPrefix(face.GetString(), static_cast<size_t>(face.GetLength()), LF_FACESIZE - 1);
        std::memcpy(entry.lfFaceName, face.GetString(), length);
        TEXTMETRIC metrics;
        result = proc(&entry, &metrics, 4 /* TRUETYPE_FONTTYPE */, data);
        if (!result) {
            break;
        }
    }
    return result;
}

CWaitCursor::CWaitCursor() {
    EnsureGuiApplication();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor() {
    QApplication::restoreOverrideCursor();
}

BOOL MoveFile(LPCTSTR from, LPCTSTR to) {
    if (!from || !to) {
        return FALSE;
    }
    const std::string source = NativePathFromGbk(from);
    const std::string target = NativePathFromGbk(to);
    return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

BOOL RemoveDirectory(LPCTSTR path) {
    return path && ::rmdir(NativePathFromGbk(path).c_str()) == 0;
}
