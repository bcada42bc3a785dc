// libFuzzer entry for the readers of a whole drawing stream; the body and its checks live in fuzz/harness.

#include "fuzz/harness/FuzzHarnesses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzStreamReaders(data, size);
    return 0;
}
