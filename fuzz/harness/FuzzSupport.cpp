#include "fuzz/harness/FuzzSupport.h"

#include "engine/store/RecordWalker.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

void FuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz: property broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void FuzzInput::TakeInto(void* field, size_t bytes) {
    if (size_ - used_ >= bytes) {
        std::memcpy(field, data_ + used_, bytes);
        used_ += bytes;
    }
}

void WriteStoreFromInput(FuzzInput& input, bool raw, CFile& store) {
    if (raw) {
        if (input.RestSize() > 0) {
            store.Write(input.Rest(), static_cast<UINT>(input.RestSize()));
        }
        return;
    }
    auto head = std::make_unique<DrawingSetBlock>(
        NewDrawingSetBlock(PaperA4, OrientationPortrait, 0, 2.6458333, 2.6458333, RECT{191, 254, 191, 254}));
    const uint8_t flags = input.Take<uint8_t>();
    head->trailingLength = input.Take<uint8_t>();
    input.TakeInto(&head->currentDrawing, 1);
    input.TakeInto(&head->drawingCount, 1);
    input.TakeInto(&head->drawings[0].pageSetupParent, 1);
    if (flags & 1) {
        input.TakeInto(&head->scaleX, sizeof(double));
        input.TakeInto(&head->scaleY, sizeof(double));
    }
    store.Write(head.get(), sizeof(DrawingSetBlock));
    if (input.RestSize() > 0) {
        store.Write(input.Rest(), static_cast<UINT>(input.RestSize()));
    }
}

FuzzBytes SurfaceBits(const CBitmap& bitmap) {
    FuzzBytes bits;
    ReadSurfaceBits(bitmap, &bits);
    return bits;
}

void ReadSurfaceBits(const CBitmap& bitmap, FuzzBytes* bits) {
    BITMAPINFO info{};
    if (GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS) > 0) {
        bits->resize(info.bmiHeader.biSizeImage);
        GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(info.bmiHeader.biHeight), bits->data(), &info,
                  DIB_RGB_COLORS);
    } else {
        bits->clear();
    }
}

FuzzBytes ContentOf(const CMemFile& file) {
    const BYTE* data = file.Data();
    return data ? FuzzBytes(data, data + file.GetLength()) : FuzzBytes{};
}

void Fill(CMemFile& file, const FuzzBytes& bytes) {
    file.SetLength(0);
    file.SeekToBegin();
    if (!bytes.empty()) {
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    file.SeekToBegin();
}

WalkedRecords WalkRecords(CMemFile& store) {
    WalkedRecords walked;
    RecordWalker walker(store);
    WalkStep step;
    while ((step = walker.Next()) == WalkStep::Record) {
        const BYTE* at = store.Data() + walker.Position();
        walked.records.emplace_back(at, at + walker.Header().length);
        walked.positions.push_back(walker.Position());
    }
    walked.end = static_cast<int>(step);
    return walked;
}
