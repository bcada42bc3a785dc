// The side files of recovery copies, which lie in the user's folder and may be anything: what is
// read is a set of fields with keys free of "=", and writing those fields reads back the same.

#include "fuzz/harness/FuzzHarnesses.h"
#include "platform/base/KeyValueText.h"

#include <cstdlib>

void FuzzKeyValueText(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string_view kind = "velmora recovery 1";
    std::map<std::string, std::string> fields;
    if (!ReadKeyValueText(text, kind, fields)) {
        if (!fields.empty()) {
            std::abort(); // a refused text yields no fields
        }
        return;
    }
    for (const auto& field : fields) {
        if (field.first.find('=') != std::string::npos) {
            std::abort();
        }
    }
    const std::string written = WriteKeyValueText(kind, {fields.begin(), fields.end()});
    if (written.size() > LargestKeyValueText) {
        return; // escaping may lengthen a text read at the limit
    }
    std::map<std::string, std::string> again;
    if (!ReadKeyValueText(written, kind, again) || again != fields) {
        std::abort();
    }
}
