#pragma once
// The user's own data folder and the identity of this program's processes, for the recovery
// copies: a folder only its owner can enter, and a tag that tells whether the process that wrote
// a copy still runs (a process id alone may have been given to another process since).

#include "platform/base/CString.h"

#include <string>

// `$XDG_DATA_HOME/<relative>`, else `~/.local/share/<relative>`, made with its parents when
// missing; the last folder has mode 0700 whatever it had. Empty when it cannot be made.
CString PrivateDataFolder(const char* relative);

// "<pid> <start time>" of this process.
std::string CurrentProcessTag();
// Whether the process a tag names runs now.
bool ProcessTagIsRunning(const std::string& tag);
