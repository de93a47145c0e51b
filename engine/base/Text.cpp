#include "engine/base/Text.h"

#include <cstdio>

namespace hw {

namespace {

std::string Escape(std::string_view text, bool quotes) {
    std::string out;
    out.reserve(text.size() + (quotes ? 2 : 0));
    if (quotes) out += '"';
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\' || (quotes && c == '"')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (quotes) out += '"';
    return out;
}

}  // namespace

std::string Escaped(std::string_view text) { return Escape(text, false); }

std::string Quoted(std::string_view text) { return Escape(text, true); }

}  // namespace hw
