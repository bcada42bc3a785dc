// The private data folder of the recovery copies and the process tags that tell whether the
// process that wrote a copy still runs. Relies on /proc for a process's start time.
#include "platform/base/UserData.h"

#include "platform/base/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool MakeFolder(const std::string& path, mode_t mode) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// The process's start time in clock ticks after boot: field 22 of /proc/<pid>/stat, counted
// after the command name, which may itself hold spaces and parentheses.
std::string StartTimeOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return {};
    }
    const size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return {};
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return field;
        }
    }
    return {};
}
} // namespace

CString PrivateDataFolder(const char* relative) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return CString();
    }
    const std::string path = base + "/" + relative;
    // Every folder on the way is made as mkdir -p makes it; only the last is private.
    for (size_t at = 1;;) {
        const size_t slash = path.find('/', at);
        const bool last = slash == std::string::npos;
        if (!MakeFolder(path.substr(0, slash), last ? 0700 : 0755)) {
            return CString();
        }
        if (last) {
            break;
        }
        at = slash + 1;
    }
    if (::chmod(path.c_str(), 0700) != 0) {
        return CString();
    }
    return GbkPathFromNative(path);
}

std::string CurrentProcessTag() {
    const long pid = static_cast<long>(::getpid());
    return std::to_string(pid) + " " + StartTimeOf(pid);
}

bool ProcessTagIsRunning(const std::string& tag) {
    std::istringstream in(tag);
    long pid = 0;
    std::string start;
    if (!(in >> pid >> start) || pid <= 0) {
        return false;
    }
    return StartTimeOf(pid) == start;
}
