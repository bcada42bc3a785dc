#pragma once
// Writing a finished part image to the library file the user named, through the document's safe
// save: a part that was there stays whole when the write fails.

#include "platform/base/CString.h"
#include "platform/base/Files.h"

// Copies `image` from its start to `path`; false, with any existing file at `path` unchanged,
// when anything fails.
bool SavePartFile(const CString& path, CFile& image);
