#pragma once
// Drawing streams for the rendering benchmarks: the example A4 head, records from the engine's own
// layouts and the end record, in a memory file; and a page-sized memory DC prepared the way the
// view prepares its page bitmap.

#include "engine/store/ElementRecords.h"
#include "engine/store/StreamHead.h"
#include "platform/base/Files.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The whole content of a memory file, and a memory file filled with bytes (position at its end).
inline std::string ContentOf(CFile& file) {
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty()) {
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    return bytes;
}

inline void Load(CFile& file, const std::string& bytes) {
    file.SetLength(0);
    file.SeekToBegin();
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

constexpr double kTenthsMmPerPixel96 = 254.0 / 96.0;
// A4 landscape at 96 pixels per inch.
constexpr int kPageWidth = 1123;
constexpr int kPageHeight = 794;

class StreamBytes {
public:
    StreamBytes() {
        const DrawingSetBlock head = NewDrawingSetBlock(PaperA4, OrientationLandscape, 1, 2.6458333,
                                                        2.6458333, RECT{191, 254, 191, 254});
        Append(&head, sizeof head);
    }

    template <class Body>
    void Add(uint32_t kind, Body body, const void* variable = nullptr, size_t size = 0,
             uint8_t state = StateNormal) {
        body.start.header.kind = kind;
        body.start.header.drawingBit = 1;
        body.start.header.state = state;
        body.start.header.length = static_cast<uint32_t>(sizeof(Body) + size);
        Append(&body, sizeof body);
        Append(variable, size);
    }

    std::unique_ptr<CMemFile> File() const {
        auto file = std::make_unique<CMemFile>();
        file->Write(bytes_.data(), static_cast<UINT>(bytes_.size()));
        const EndRecord end;
        file->Write(&end, sizeof end);
        file->SeekToBegin();
        return file;
    }

private:
    void Append(const void* data, size_t size) {
        if (size != 0) {
            bytes_.append(static_cast<const char*>(data), size);
        }
    }
    std::string bytes_;
};

inline FontBlock Font(uint32_t tenthsOfPoint) {
    FontBlock font{};
    std::strcpy(font.face, "Sans");
    font.size = tenthsOfPoint;
    font.colour = 0;
    return font;
}

// A white page bitmap in a memory DC, in the advanced graphics mode with a transparent background.
class Page {
public:
    Page(int width = kPageWidth, int height = kPageHeight) : width_(width), height_(height) {
        dc.CreateCompatibleDC(nullptr);
        bitmap_.CreateBitmap(width, height, 1, 32, nullptr);
        previous_ = dc.SelectObject(&bitmap_);
        dc.SetGraphicsMode(GM_ADVANCED);
        dc.SetBkMode(TRANSPARENT);
        Clear();
    }
    ~Page() { dc.SelectObject(previous_); }
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    void Clear() { dc.FillSolidRect(0, 0, width_, height_, RGB(255, 255, 255)); }

    CDC dc;

private:
    int width_;
    int height_;
    CBitmap bitmap_;
    CBitmap* previous_ = nullptr;
};

} // namespace bench
