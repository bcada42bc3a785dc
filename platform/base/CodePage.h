#pragma once
// Code page 936 (GBK) is the encoding of every text inside streams and CStrings; the sources are
// UTF-8. Every Chinese literal that reaches a stream, a record or a CString passes through
// GbkFromUtf8, and every text that reaches Qt through Utf8FromGbk.

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>

// Bytes that cannot be converted become '?'; conversion never fails.
CString GbkFromUtf8(std::string_view utf8);
std::string Utf8FromGbk(std::string_view gbk);
inline std::string Utf8FromGbk(const CString& gbk) {
    return Utf8FromGbk(gbk.View());
}

// The system's ANSI code page (936 here) to wide characters, with the Win32 contract: a length of
// -1 converts up to and including the terminating zero; a wide length of 0 asks for the size
// needed; a buffer that is too small gets nothing and the result is 0. wchar_t is UTF-32 on Linux.
constexpr UINT CP_ACP = 0;
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, wchar_t* wide, int wideLength);
// The way back, with the same contract; characters the code page lacks become '?'.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* wide, int length, char* text,
                        int textLength, LPCSTR defaultChar = nullptr, BOOL* usedDefault = nullptr);

// True for the lead byte of a two-byte GBK character.
constexpr bool IsGbkLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Paths travel in CStrings as code page 936 like every other text; the Linux file system names
// files in UTF-8. Every call that hands a path to the system converts it here, and every name
// read from the system comes back through GbkPathFromNative.
std::string NativePathFromGbk(const char* gbkPath);
CString GbkPathFromNative(std::string_view nativePath);
