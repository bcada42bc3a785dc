#pragma once
// Streams that are broken in every way the record frame check knows, for running any operation
// over them: each must end cleanly (no hang, no sanitizer report, nothing read that was not in
// the stream).

#include "support/StreamBuilder.h"

#include <string>
#include <vector>

struct DamagedStream {
    std::string name;
    Bytes bytes;
};

std::vector<DamagedStream> DamagedStreamCorpus();
