// AfxFullPath and AfxComparePath: document paths made absolute and normalised, and compared after
// resolving links. Relies on std::filesystem and CodePage for the GBK paths.
#include "platform/base/FullPath.h"

#include "platform/base/CodePage.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path NormalisedNative(LPCTSTR path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(NativePathFromGbk(path)), error);
    if (error) {
        absolute = fs::path(NativePathFromGbk(path));
    }
    return absolute.lexically_normal();
}
} // namespace

CString AfxFullPath(LPCTSTR path) {
    if (!path || !*path) {
        return CString();
    }
    return GbkPathFromNative(NormalisedNative(path).string());
}

BOOL AfxComparePath(LPCTSTR first, LPCTSTR second) {
    if (!first || !second || !*first || !*second) {
        return FALSE;
    }
    auto resolved = [](LPCTSTR path) {
        fs::path full = NormalisedNative(path);
        std::error_code error;
        fs::path canonical = fs::weakly_canonical(full, error);
        return error ? full : canonical;
    };
    return resolved(first) == resolved(second);
}
