// Code-page conversion between GBK and UTF-8 (and the wide characters of the Windows calls)
// through glibc iconv, and the path conversions of the file calls.
#include "platform/base/CodePage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// One descriptor per direction and thread, opened on first use and reset before each conversion:
// opening one costs far more than most conversions.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Usable()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::string Run(std::string_view input) {
        if (!Usable()) {
            return std::string(input);
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[512];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t result = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (result == static_cast<size_t>(-1)) {
                if (errno == E2BIG) {
                    continue;
                }
                // An invalid or incomplete sequence: one byte becomes '?', then go on.
                out += '?';
                ++in;
                --inLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

enum class Direction { GbkFromUtf8, Utf8FromGbk, WideFromGbk, GbkFromWide };

std::string Convert(Direction direction, std::string_view input) {
    thread_local Converter gbkFromUtf8("GBK", "UTF-8");
    thread_local Converter utf8FromGbk("UTF-8", "GBK");
    thread_local Converter wideFromGbk("WCHAR_T", "GBK");
    thread_local Converter gbkFromWide("GBK", "WCHAR_T");
    switch (direction) {
    case Direction::GbkFromUtf8:
        return gbkFromUtf8.Run(input);
    case Direction::Utf8FromGbk:
        return utf8FromGbk.Run(input);
    case Direction::WideFromGbk:
        return wideFromGbk.Run(input);
    case Direction::GbkFromWide:
        break;
    }
    return gbkFromWide.Run(input);
}

} // namespace

// ASCII is the same bytes in GBK and UTF-8 and needs no converter.
CString GbkFromUtf8(std::string_view utf8) {
    return IsAscii(utf8) ? CString(utf8) : CString(Convert(Direction::GbkFromUtf8, utf8));
}

std::string Utf8FromGbk(std::string_view gbk) {
    return IsAscii(gbk) ? std::string(gbk) : Convert(Direction::Utf8FromGbk, gbk);
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, wchar_t* wide, int wideLength) {
    if (text == nullptr || length < -1 || wideLength < 0) {
        return 0;
    }
    size_t bytes = length == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(length);
    const std::string converted = Convert(Direction::WideFromGbk, std::string_view(text, bytes));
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
    const std::string converted =
        Convert(Direction::GbkFromWide,
                std::string_view(reinterpret_cast<const char*>(wide), count * sizeof(wchar_t)));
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

std::string NativePathFromGbk(const char* gbkPath) {
    const std::string_view path(gbkPath ? gbkPath : "");
    return IsAscii(path) ? std::string(path) : Utf8FromGbk(path);
}

CString GbkPathFromNative(std::string_view nativePath) {
    return IsAscii(nativePath) ? CString(nativePath) : GbkFromUtf8(nativePath);
}
