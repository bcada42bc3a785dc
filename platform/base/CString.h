#pragma once
// A counted byte string in code page 936. It may hold zero bytes: encoded pictures travel in one.
// Every member is defined in the platform library, so strings filled by the engine are freed by
// the program with the same allocator.

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString();
    CString(const char* text);
    CString(const char* bytes, int length);
    CString(char ch, int repeat = 1);
    CString(std::string_view bytes);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const;
    bool IsEmpty() const;
    void Empty();
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const;

    // The bytes, followed by a zero byte that is not counted.
    operator const char*() const;
    const char* GetString() const;
    std::string_view View() const;

    // Writable buffer of at least minLength bytes; ReleaseBuffer(-1) takes the length up to the
    // first zero byte, ReleaseBuffer(n) exactly n bytes.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    void Append(const char* bytes, int length);
    void AppendChar(char ch);

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int Replace(const char* old, const char* replacement);
    int Replace(char old, char replacement);
    int Remove(char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();

    int Compare(const char* other) const;
    int CompareNoCase(const char* other) const;

    friend bool operator==(const CString& a, const CString& b);
    friend bool operator==(const CString& a, const char* b);
    friend bool operator<(const CString& a, const CString& b);

private:
    std::string bytes_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
