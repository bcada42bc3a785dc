#pragma once
// Code page 936 (GBK) is the encoding of every text inside streams and CStrings; the sources are
// UTF-8. Every Chinese literal that reaches a stream, a record or a CString passes through
// GbkFromUtf8, and every text that reaches Qt through Utf8FromGbk.

#include "platform/base/CString.h"

#include <string>
#include <string_view>

// Bytes that cannot be converted become '?'; conversion never fails.
CString GbkFromUtf8(std::string_view utf8);
std::string Utf8FromGbk(std::string_view gbk);
inline std::string Utf8FromGbk(const CString& gbk) { return Utf8FromGbk(gbk.View()); }

// True for the lead byte of a two-byte GBK character.
constexpr bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
