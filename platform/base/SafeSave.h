#pragma once
// Replacing a file so that it is never lost: the new content goes into a temporary file created
// exclusively beside the target (a link of any name there is never followed), reaches the disk,
// takes the replaced file's permission bits and is renamed over the target in one step; then the
// folder's entry reaches the disk too. A failure at any point removes only the temporary file and
// leaves the target as it was. A target that is a symbolic link is saved to the file the link
// names, and the link stays.

#include "platform/base/Files.h"

#include <functional>

// `write` fills the open temporary file and may throw CFileException. False on failure, with the
// cause in *error when given; never throws. `mode`, when not -1, gives the file these permission
// bits whatever the replaced one had (a private file stays private from its first byte on).
BOOL SaveFileSafely(const char* path, const std::function<void(CFile& file)>& write,
                    CFileException* error = nullptr, int mode = -1);
