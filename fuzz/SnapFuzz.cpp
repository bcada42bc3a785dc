// libFuzzer entry for the object snap; the body and its checks live in fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSnap(data, size);
    return 0;
}
