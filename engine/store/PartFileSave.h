#pragma once
// Writing a finished part image to the library file the user named. The image goes into a
// temporary file created exclusively beside the target and replaces the target only once it is
// complete and on disk, so a part that was there stays whole when the write fails.

#include "platform/base/CString.h"
#include "platform/base/Files.h"

// Copies `image` from its start to `path`; false, with the temporary file removed and any
// existing file at `path` unchanged, when anything fails.
bool SavePartFile(const CString& path, CFile& image);
