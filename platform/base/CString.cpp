// CString's members: the counted GBK byte string, its searches, case-insensitive comparison in
// bytes, and Format through the C-locale formatting of Numbers.cpp.
#include "platform/base/CString.h"

#include "platform/base/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

size_t Clamp(int value, size_t limit) {
    if (value < 0) {
        return 0;
    }
    return std::min(static_cast<size_t>(value), limit);
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

CString::CString() = default;
CString::CString(const char* text) : bytes_(text ? text : "") {}
CString::CString(const char* bytes, int length) : bytes_(bytes && length > 0 ? std::string(bytes, static_cast<size_t>(length)) : std::string()) {}
CString::CString(char ch, int repeat) : bytes_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
CString::CString(std::string_view bytes) : bytes_(bytes) {}
CString::CString(const CString& other) = default;
CString::CString(CString&& other) noexcept = default;
CString::~CString() = default;
CString& CString::operator=(const CString& other) = default;
CString& CString::operator=(CString&& other) noexcept = default;

CString& CString::operator=(const char* text) {
    bytes_ = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch) {
    bytes_.assign(1, ch);
    return *this;
}

int CString::GetLength() const { return static_cast<int>(bytes_.size()); }
bool CString::IsEmpty() const { return bytes_.empty(); }
void CString::Empty() { bytes_.clear(); }

char CString::GetAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < bytes_.size() ? bytes_[static_cast<size_t>(index)] : '\0';
}

void CString::SetAt(int index, char ch) {
    if (index >= 0 && static_cast<size_t>(index) < bytes_.size()) {
        bytes_[static_cast<size_t>(index)] = ch;
    }
}

char CString::operator[](int index) const { return GetAt(index); }
CString::operator const char*() const { return bytes_.c_str(); }
const char* CString::GetString() const { return bytes_.c_str(); }
std::string_view CString::View() const { return bytes_; }

char* CString::GetBuffer(int minLength) {
    if (minLength > 0 && bytes_.size() < static_cast<size_t>(minLength)) {
        bytes_.resize(static_cast<size_t>(minLength), '\0');
    }
    return bytes_.data();
}

char* CString::GetBufferSetLength(int length) {
    bytes_.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return bytes_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        bytes_.resize(std::strlen(bytes_.c_str()));
    } else {
        bytes_.resize(std::min(static_cast<size_t>(newLength), bytes_.size()));
    }
}

CString& CString::operator+=(const CString& other) {
    bytes_ += other.bytes_;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text) {
        bytes_ += text;
    }
    return *this;
}

CString& CString::operator+=(char ch) {
    bytes_ += ch;
    return *this;
}

void CString::Append(const char* bytes, int length) {
    if (bytes && length > 0) {
        bytes_.append(bytes, static_cast<size_t>(length));
    }
}

void CString::AppendChar(char ch) { bytes_ += ch; }

void CString::FormatV(const char* format, va_list args) { bytes_ = FormatCLocaleV(format, args); }

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bytes_ += FormatCLocaleV(format, args);
    va_end(args);
}

CString CString::Left(int count) const { return CString(std::string_view(bytes_).substr(0, Clamp(count, bytes_.size()))); }

CString CString::Right(int count) const {
    const size_t n = Clamp(count, bytes_.size());
    return CString(std::string_view(bytes_).substr(bytes_.size() - n));
}

CString CString::Mid(int first) const {
    const size_t start = Clamp(first, bytes_.size());
    return CString(std::string_view(bytes_).substr(start));
}

CString CString::Mid(int first, int count) const {
    const size_t start = Clamp(first, bytes_.size());
    return CString(std::string_view(bytes_).substr(start, Clamp(count, bytes_.size() - start)));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || static_cast<size_t>(start) > bytes_.size()) {
        return -1;
    }
    const size_t at = bytes_.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || static_cast<size_t>(start) > bytes_.size()) {
        return -1;
    }
    const size_t at = bytes_.find(sub, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const size_t at = bytes_.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(const char* old, const char* replacement) {
    if (!old || !*old) {
        return 0;
    }
    const std::string from(old);
    const std::string to(replacement ? replacement : "");
    int count = 0;
    std::string out;
    size_t pos = 0;
    for (size_t at = bytes_.find(from); at != std::string::npos; at = bytes_.find(from, pos)) {
        out.append(bytes_, pos, at - pos);
        out += to;
        pos = at + from.size();
        ++count;
    }
    if (count) {
        out.append(bytes_, pos, std::string::npos);
        bytes_ = std::move(out);
    }
    return count;
}

int CString::Replace(char old, char replacement) {
    int count = 0;
    for (char& c : bytes_) {
        if (c == old) {
            c = replacement;
            ++count;
        }
    }
    return count;
}

int CString::Remove(char ch) {
    const size_t before = bytes_.size();
    bytes_.erase(std::remove(bytes_.begin(), bytes_.end(), ch), bytes_.end());
    return static_cast<int>(before - bytes_.size());
}

int CString::Insert(int index, const char* text) {
    bytes_.insert(Clamp(index, bytes_.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    const size_t start = Clamp(index, bytes_.size());
    bytes_.erase(start, Clamp(count, bytes_.size() - start));
    return GetLength();
}

// Case changes touch ASCII letters only: a GBK trail byte may fall in the ASCII letter range.
static void ChangeAsciiCase(std::string& bytes, char from, char to) {
    bool trail = false;
    for (char& c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (trail) {
            trail = false;
        } else if (u >= 0x81) {
            trail = true;
        } else if (c >= from && c <= from + 25) {
            c = static_cast<char>(c - from + to);
        }
    }
}

CString& CString::MakeUpper() {
    ChangeAsciiCase(bytes_, 'a', 'A');
    return *this;
}

CString& CString::MakeLower() {
    ChangeAsciiCase(bytes_, 'A', 'a');
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
    size_t n = 0;
    while (n < bytes_.size() && IsAsciiSpace(bytes_[n])) {
        ++n;
    }
    bytes_.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    while (!bytes_.empty() && IsAsciiSpace(bytes_.back())) {
        bytes_.pop_back();
    }
    return *this;
}

int CString::Compare(const char* other) const { return std::strcmp(bytes_.c_str(), other ? other : ""); }
int CString::CompareNoCase(const char* other) const { return strcasecmp(bytes_.c_str(), other ? other : ""); }

bool operator==(const CString& a, const CString& b) { return a.bytes_ == b.bytes_; }
bool operator==(const CString& a, const char* b) { return a.bytes_ == (b ? b : ""); }
bool operator<(const CString& a, const CString& b) { return a.bytes_ < b.bytes_; }

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
