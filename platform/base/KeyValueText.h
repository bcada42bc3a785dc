#pragma once
// Small text files of "key=value" lines under a first line that names their kind and version (the
// recovery copies' side files). Written so that every value reads back as it was given (a line
// break or a backslash in a value is escaped); read without trusting the bytes: the text has a
// bounded size, a line without "=" is left out, and the first of a repeated key counts.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr size_t LargestKeyValueText = 64 * 1024;

std::string WriteKeyValueText(std::string_view kind, const std::vector<std::pair<std::string, std::string>>& fields);
// False when the text is longer than LargestKeyValueText or its first line is not `kind`.
bool ReadKeyValueText(std::string_view text, std::string_view kind, std::map<std::string, std::string>& fields);
