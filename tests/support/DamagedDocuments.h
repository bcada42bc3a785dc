#pragma once
// Documents whose records end other than at an EndRecord, in the ways a file arrives so: cut short
// anywhere, a header that cannot be framed, a kind outside the element kinds, no EndRecord, bytes
// behind it. Each comes with the stream a repair at open makes of it: the head, the whole records
// in place, an EndRecord.

#include "support/StreamBuilder.h"

#include <string>
#include <vector>

struct DamagedDocument {
    std::string name;
    Bytes bytes;
    uint32_t wholeRecords = 0; // the records the repair keeps, none of them deleted
    Bytes repaired;
};

// Every document holds, while whole, a line across the page, a fill, a text, a picture and a second
// line, under `head`.
std::vector<DamagedDocument> DamagedDocumentCorpus(const DrawingSetBlock& head);

// The first line of every document: from (60, 80) to (400, 80), 3 pixels wide, black.
constexpr tagPOINTF DamagedDocumentLineFrom{60, 80};
constexpr tagPOINTF DamagedDocumentLineTo{400, 80};
