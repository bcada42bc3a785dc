// libFuzzer entry for the element edits and their previews; the body and its checks live in
// fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzElementEdits(data, size);
    return 0;
}
