#pragma once
// The geometry of the flip and turn commands. Every element is flipped or turned about its own
// middle or centre, derived from the points being changed, never from the selection as a whole.
// Codes are the TransformCode values 3 to 7: 3 reflects x, 4 reflects y, 5, 6 and 7 turn by 45, 90
// and 180 degrees counter-clockwise on the page (the sense in which a text's angle grows).

#include "engine/store/UndoRecords.h"
#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <cstdint>

class CFile;

// Centre modes of FlipRotatePoints besides 1 to 4 (the bounding box of the first N points).
constexpr int32_t CentreAtFirstPoint = 1000;
constexpr int32_t CentreOfCircle = 999;

// The turn angle of a code as a direction angle (negative: counter-clockwise on the page); 0 for a
// code that turns nothing.
float TurnAngle(uint8_t code);

// Mode 3 reflects x, mode 4 y, about the middle of the two reference points' coordinate; the
// reference points thereby exchange it. Any other mode changes nothing.
void FlipPointList(uint8_t mode, tagPOINTF* first, tagPOINTF* second, CList<tagPOINTF>* points);

// Flips or turns the first point and the given further ones (absent points come last) about the
// axis or centre that the centre mode names.
void FlipRotatePoints(uint8_t code, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3, tagPOINTF* p4,
                      int32_t centreMode);

// Streams of consecutive 8-byte points, read from the start. The target is emptied and receives one
// point per source point; both are left at their start. With fillFlag 1 the fill's contour breaks
// are neither measured nor changed.
void FlipRotatePointStream(int32_t fillFlag, uint8_t code, CFile* source, CFile* target);
// The same for a leader; the label anchor follows the same axis or centre when there were points.
void FlipRotateLeaderPoints(uint8_t code, CFile* source, CFile* target, tagPOINTF* labelAnchor);
// The six points of a dimension line and its label anchor, about the middle of the first four.
void FlipRotateDimensionPoints(uint8_t code, tagPOINTF points[6], tagPOINTF* labelAnchor);

// The FlipState after a flip: code 3 toggles the horizontal flip (2), code 4 the vertical one (1);
// a value outside 0 to 3 becomes 1 after code 3 and 2 after code 4. Other codes change nothing.
void ToggleFlipState(uint8_t code, uint8_t* flipState);
