// The converters of the two older formats on outside files. The first input byte picks the
// conversion and whether the rest is the whole file or the records behind a head of that format
// (random bytes would rarely get past the head). Afterwards the file is as it was or a whole
// image that the record walker walks to an EndRecord at its end.

#include "Delvane.h"
#include "engine/store/OldFormats.h"
#include "engine/store/RecordWalker.h"
#include "fuzz/harness/FuzzHarnesses.h"
#include "fuzz/harness/FuzzSupport.h"
#include "platform/base/CString.h"

#include <cstring>
#include <memory>

namespace {

void WriteOldestHead(CFile& file) {
    OldDrawingHead head{};
    head.magic = StoreMagic;
    head.version = OldestFormatVersion;
    head.paper = PaperA4;
    head.orientation = OrientationPortrait;
    head.scaleX = head.scaleY = 2.6458333;
    head.right = head.bottom = 100;
    file.Write(&head, sizeof(head));
}

void WriteIntermediateHead(FuzzInput& input, CFile& file) {
    auto head = std::make_unique<IntermediateSetBlock>();
    DrawingSetBlock current =
        NewDrawingSetBlock(PaperA4, OrientationPortrait, 0, 2.6458333, 2.6458333, RECT{191, 254, 191, 254});
    current.trailingLength = input.Take<uint8_t>();
    std::memcpy(head->head, &current, sizeof(head->head));
    std::memcpy(head->drawings, current.drawings, sizeof(head->drawings));
    file.Write(head.get(), sizeof(IntermediateSetBlock));
}

// A converted image: its head, then records the walker takes to an EndRecord that ends the file.
void CheckWholeImage(CMemFile& file, bool partFile, size_t inputSize) {
    FuzzCheck(file.GetLength() <= sizeof(DrawingSetBlock) + sizeof(EndRecord) + 20 * ULONGLONG(inputSize),
              "a converted image stays within twenty times its input");
    std::unique_ptr<RecordWalker> walker = partFile ? std::make_unique<RecordWalker>(file, sizeof(PartHeader))
                                                    : std::make_unique<RecordWalker>(file);
    WalkStep step;
    while ((step = walker->Next()) == WalkStep::Record) {
    }
    FuzzCheck(step == WalkStep::End, "a converted image walks to its EndRecord");
    // Readers look at an EndRecord's kind alone; an intermediate file's own one is kept as it was.
    FuzzCheck(walker->Position() + sizeof(EndRecord) == file.GetLength(), "nothing follows the EndRecord");
}

} // namespace

void FuzzConversion(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return;
    }
    FuzzInput input(data, size);
    const uint8_t mode = input.Take<uint8_t>();
    const bool raw = (mode & 8) != 0;
    const int conversion = mode & 3;
    CMemFile file;
    if (!raw) {
        if (conversion == 3) {
            WriteIntermediateHead(input, file);
        } else {
            WriteOldestHead(file);
        }
    }
    if (input.RestSize() > 0) {
        file.Write(input.Rest(), static_cast<UINT>(input.RestSize()));
    }
    const FuzzBytes before = ContentOf(file);
    if (conversion == 3) {
        if (Zp7313(&file) == 0) {
            CheckWholeImage(file, false, before.size());
        } else {
            FuzzCheck(ContentOf(file) == before, "a refused intermediate file is left as it was");
        }
        return;
    }
    // 0: a drawing at the screen's scale; 1: a drawing without a usable scale; 2: a part file.
    const uint8_t isDrawing = conversion == 2 ? 0 : 1;
    const double scale = conversion == 1 ? 0.0 : 2.6458333;
    const uint8_t result = zp7312(&file, CString("Plan"), scale, isDrawing);
    if (result == 0 || ContentOf(file) == before) {
        FuzzCheck(ContentOf(file) == before, "a file of another format is left as it was");
        return;
    }
    CheckWholeImage(file, isDrawing == 0, before.size());
}
