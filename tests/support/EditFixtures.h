#pragma once
// Fixtures for the stream edits: part files, records told apart by a tag, a head with several
// drawings, and the records and journal entries read back from a result.

#include "engine/interact/ToolState.h"
#include "support/StreamBuilder.h"

#include <string>
#include <vector>

// A part file: the PartHeader, the records and (unless `withEnd` is false) the EndRecord.
Bytes PartFileBytes(const PartHeader& header, const std::vector<Bytes>& records, bool withEnd = true);
PartHeader ValidPartHeader(int32_t right, int32_t bottom);

// A line whose start x is `tag`, so a record can be recognised wherever it ends up.
Bytes TaggedLine(int tag, uint8_t state = StateNormal, uint32_t drawingBit = 1);
int TagOf(const Bytes& record);

Bytes NumberedPointBytes(uint32_t systemNumber, uint32_t displayNumber, const char* label,
                         uint8_t state = StateNormal, uint32_t drawingBit = 1);

// The example head with drawings 0 to 2 in use; drawing 1 also shows drawing 0's elements and
// has its own series 2 (numbered points) and 3 (annotations), next numbers 40 and 41.
DrawingSetBlock ThreeDrawingHead(uint8_t currentDrawing = 0);

// The records from `first` on, split by their stored lengths, up to and including an EndRecord
// (which is returned as the last element when present). For results the test trusts.
std::vector<Bytes> SplitRecords(const Bytes& bytes, size_t first);

ElementHeader HeaderOf(const Bytes& record);

// A ToolState whose series point into `head` (the view's copy), for drawing `drawing`.
void PointToolStateAt(ToolState& state, DrawingSetBlock& head, int drawing);

// A path under the test output folder (or /tmp) holding `bytes`; removed by the destructor.
class TempFile {
public:
    TempFile(const std::string& name, const Bytes& bytes);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
