// libFuzzer entry for the renderer; the body and its checks live in fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRenderer(data, size);
    return 0;
}
