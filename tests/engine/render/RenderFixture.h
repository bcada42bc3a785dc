#pragma once
// The fixture drawing of the renderer tests: one record of every element kind in its own place on
// the page, in several line styles, fill patterns and colour codes, plus a deleted and a hidden
// record that must not show. Coordinates are document units (pixels at zoom 1).

#include "support/StreamBuilder.h"

#include <string>
#include <vector>

// Index of each record in the fixture stream.
enum FixtureRecord : size_t {
    FixLine,
    FixDashedLine,
    FixFreehand,
    FixCircle,
    FixArc,
    FixEllipse,
    FixHalfEllipse,
    FixRectangle,
    FixRoundedRectangle,
    FixBezier,
    FixSpline,
    FixText,
    FixFillWithHole,
    FixHatchFill,
    FixAnnotation,
    FixDimension,
    FixPoint,
    FixNumberedPoint,
    FixPicture,
    FixRayFigure,
    FixPartFigure,
    FixWhiteLine,
    FixUnknownColourFill,
    FixUnknownColourLine,
    FixDeletedLine,
    FixHiddenLine,
    FixtureRecordCount
};

// A PNG whose left half is red and right half blue.
std::string RedBluePng(int width, int height);

// A part file of the records (their drawing bits set to all drawings, as part files carry them)
// behind a PartHeader whose box ends at (right, bottom).
std::string PartFileWith(int right, int bottom, const std::vector<Bytes>& records);

// A part file: a diagonal line and a short horizontal line along its top edge, in a box of
// width x height.
std::string SamplePartFile(int width, int height);

Bytes PictureBytes(tagPOINTF c0, tagPOINTF c1, tagPOINTF c2, tagPOINTF c3, const std::string& image,
                   uint8_t state = StateNormal);
Bytes PartFigureBytes(tagPOINTF c0, tagPOINTF c1, tagPOINTF c2, tagPOINTF c3, const std::string& part,
                      uint8_t state = StateNormal);

// The fixture with the given records in state 1.
StreamBuilder FixtureStream(std::initializer_list<size_t> selected = {});
