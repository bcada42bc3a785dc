#include "platform/wnd/Cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include <map>

namespace {
constexpr uintptr_t CursorResourceBase = 0x10000;

struct Registered {
    UINT id;
    QImage picture;
    int hotX, hotY;
};
std::map<uintptr_t, Registered>& Table() {
    static std::map<uintptr_t, Registered> table;
    return table;
}
} // namespace

void AfxRegisterCursorResource(UINT id, const char* const rows[32], int hotX, int hotY) {
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32 && rows[y][x]; ++x) {
            if (rows[y][x] == 'X') {
                picture.setPixel(x, y, qRgba(0, 0, 0, 255));
            } else if (rows[y][x] == 'o') {
                picture.setPixel(x, y, qRgba(255, 255, 255, 255));
            }
        }
    }
    Table()[CursorResourceBase + id] = Registered{id, picture, hotX, hotY};
}

HCURSOR AfxLoadCursorResource(UINT id) {
    auto it = Table().find(CursorResourceBase + id);
    return it == Table().end() ? nullptr : reinterpret_cast<HCURSOR>(it->first);
}

UINT CursorResourceId(HCURSOR cursor) {
    auto it = Table().find(reinterpret_cast<uintptr_t>(cursor));
    return it == Table().end() ? 0 : it->second.id;
}

QCursor CursorFromHandle(HCURSOR cursor) {
    auto it = Table().find(reinterpret_cast<uintptr_t>(cursor));
    if (it != Table().end()) {
        return QCursor(QPixmap::fromImage(it->second.picture), it->second.hotX, it->second.hotY);
    }
    return QCursor(static_cast<Qt::CursorShape>(reinterpret_cast<uintptr_t>(cursor) - 1));
}
