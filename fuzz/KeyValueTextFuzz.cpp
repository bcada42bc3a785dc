// libFuzzer entry for the key-value text of recovery side files; the body and its checks live in
// fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzKeyValueText(data, size);
    return 0;
}
