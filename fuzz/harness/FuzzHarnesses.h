#pragma once
// The bodies of the libFuzzer harnesses, one per reader of outside bytes. Each takes one input and
// aborts when a property of what it read does not hold; fuzz/<Harness>.cpp hands them libFuzzer's
// inputs, and the corpus replay test the files kept under fuzz/corpus/<Harness>.

#include <cstddef>
#include <cstdint>

void FuzzStreamReaders(const uint8_t* data, size_t size);
void FuzzStreamEdits(const uint8_t* data, size_t size);
void FuzzPictureDecoder(const uint8_t* data, size_t size);
void FuzzRenderer(const uint8_t* data, size_t size);
void FuzzConversion(const uint8_t* data, size_t size);
void FuzzUndoJournal(const uint8_t* data, size_t size);
void FuzzSnap(const uint8_t* data, size_t size);
void FuzzElementEdits(const uint8_t* data, size_t size);
void FuzzKeyValueText(const uint8_t* data, size_t size);

struct FuzzHarness {
    const char* name; // the folder of its inputs under fuzz/corpus
    void (*body)(const uint8_t*, size_t);
};

inline constexpr FuzzHarness FuzzHarnesses[] = {
    {"StreamFuzz", FuzzStreamReaders},
    {"EditsFuzz", FuzzStreamEdits},
    {"ImageDecodeFuzz", FuzzPictureDecoder},
    {"RenderFuzz", FuzzRenderer},
    {"ConversionFuzz", FuzzConversion},
    {"UndoFuzz", FuzzUndoJournal},
    {"SnapFuzz", FuzzSnap},
    {"ElementEditFuzz", FuzzElementEdits},
    {"KeyValueTextFuzz", FuzzKeyValueText},
};
