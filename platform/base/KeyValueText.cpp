// Writing and reading the "key=value" side files, escaping what a value holds and trusting nothing
// that is read. Relies on nothing beyond the standard library.
#include "platform/base/KeyValueText.h"

namespace {
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only what the writer escapes is an escape; any other backslash is itself.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == 'n' || next == 'r' || next == '\\')) {
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

std::string WriteKeyValueText(std::string_view kind, const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text = Escaped(kind) + "\n";
    for (const auto& [key, value] : fields) {
        // A key is cut at its first "=", as a reader would cut it.
        std::string_view name(key);
        name = name.substr(0, name.find('='));
        text += Escaped(name) + "=" + Escaped(value) + "\n";
    }
    return text;
}

bool ReadKeyValueText(std::string_view text, std::string_view kind, std::map<std::string, std::string>& fields) {
    fields.clear();
    if (text.size() > LargestKeyValueText) {
        return false;
    }
    size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (Unescaped(line) != kind) {
                return false;
            }
            first = false;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            continue;
        }
        fields.emplace(Unescaped(line.substr(0, eq)), Unescaped(line.substr(eq + 1)));
    }
    return !first;
}
