// libFuzzer entry for the converters of the older formats; the body and its checks live in
// fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzConversion(data, size);
    return 0;
}
