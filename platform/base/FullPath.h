#pragma once
// Document paths as the framework keeps them: absolute and normalised, so that one file has one
// name in the recent-file list and in the open-document test, however it was typed.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

// The absolute, normalised form of `path` (code page 936), against the current folder; "." and
// ".." steps and repeated "/" are gone. Links are kept as named. An empty path stays empty.
CString AfxFullPath(LPCTSTR path);
// True when both paths name the same file: compared after making them absolute and resolving the
// links of the parts that exist.
BOOL AfxComparePath(LPCTSTR first, LPCTSTR second);
