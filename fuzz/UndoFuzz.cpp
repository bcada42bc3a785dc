// libFuzzer entry for the undo applier, the text and picture edits and the filtered copy; the body
// and its checks live in fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzUndoJournal(data, size);
    return 0;
}
