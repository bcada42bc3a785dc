#include "platform/base/CodePage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

// iconv descriptors are created per call: conversions are rare (dialogs, paths, literals) and a
// shared descriptor would need a lock for nothing.
std::string Convert(const char* to, const char* from, std::string_view input) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(input);
    }
    std::string out;
    out.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[512];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t result = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (result == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                continue;
            }
            // An invalid or incomplete sequence: one byte becomes '?', then go on.
            out += '?';
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

CString GbkFromUtf8(std::string_view utf8) {
    return CString(Convert("GBK", "UTF-8", utf8));
}

std::string Utf8FromGbk(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk);
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, wchar_t* wide, int wideLength) {
    if (text == nullptr || length < -1 || wideLength < 0) {
        return 0;
    }
    size_t bytes = length == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(length);
    const std::string converted = Convert("WCHAR_T", "GBK", std::string_view(text, bytes));
    const size_t count = converted.size() / sizeof(wchar_t);
    if (count > static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    if (wideLength == 0) {
        return static_cast<int>(count);
    }
    if (wide == nullptr || count > static_cast<size_t>(wideLength)) {
        return 0;
    }
    std::memcpy(wide, converted.data(), count * sizeof(wchar_t));
    return static_cast<int>(count);
}

int WideCharToMultiByte(UINT, DWORD, const wchar_t* wide, int length, char* text, int textLength, LPCSTR,
                        BOOL* usedDefault) {
    if (usedDefault != nullptr) {
        *usedDefault = FALSE;
    }
    if (wide == nullptr || length < -1 || textLength < 0) {
        return 0;
    }
    size_t count = length == -1 ? std::char_traits<wchar_t>::length(wide) + 1 : static_cast<size_t>(length);
    const std::string converted = Convert(
        "GBK", "WCHAR_T", std::string_view(reinterpret_cast<const char*>(wide), count * sizeof(wchar_t)));
    if (converted.size() > static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    if (textLength == 0) {
        return static_cast<int>(converted.size());
    }
    if (text == nullptr || converted.size() > static_cast<size_t>(textLength)) {
        return 0;
    }
    std::memcpy(text, converted.data(), converted.size());
    return static_cast<int>(converted.size());
}

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string NativePathFromGbk(const char* gbkPath) {
    const std::string_view path(gbkPath ? gbkPath : "");
    return IsAscii(path) ? std::string(path) : Utf8FromGbk(path);
}

CString GbkPathFromNative(std::string_view nativePath) {
    return IsAscii(nativePath) ? CString(nativePath) : GbkFromUtf8(nativePath);
}
