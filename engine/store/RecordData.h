#pragma once
// The variable data of the record a walker stands at, read whole. The walker has checked that it
// lies within the record, so its count never reads past the stream.

#include "engine/store/RecordWalker.h"
#include "platform/base/Types.h"

#include <vector>

class CFile;

std::vector<BYTE> ReadRecordBytes(const RecordWalker& walker, CFile& file);
std::vector<tagPOINTF> ReadRecordPoints(const RecordWalker& walker, CFile& file);
