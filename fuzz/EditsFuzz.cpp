// libFuzzer entry for the stream edits and part files; the body and its checks live in fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStreamEdits(data, size);
    return 0;
}
