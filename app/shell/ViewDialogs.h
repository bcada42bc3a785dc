#pragma once
// The dialogs the view runs for its tools and commands. The program's own dialogs are plugged in
// here by the dialogs module when it is linked; until then every entry answers Cancel, so that a
// tool needing a dialog is dropped and writes nothing.

#include "engine/store/ElementRecords.h"
#include "platform/base/CString.h"

#include <functional>

struct ViewDialogs {
    // The text tool's entry (and the edit-text dialogs): font and text in and out; true for OK.
    std::function<bool(FontBlock& font, CString& text)> textEntry;
    // The ray/circle figure: the typed ray count and the chosen subtype; true for OK.
    std::function<bool(CString& rayCount, int& subtype)> rayCircleFigure;
    // The part-naming dialog of make part: the library folder and the part name; true for OK.
    std::function<bool(CString& folder, CString& name)> partName;
    // The part library: the chosen part's path, its explode flag and its size; true for OK.
    std::function<bool(CString& path, BYTE& explode, UINT& width, UINT& height)> partLibrary;
};

ViewDialogs& TheViewDialogs();
