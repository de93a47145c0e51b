#include "engine/data/Fields.h"

#include <cstring>

namespace hw {

void Fields::Finish(std::initializer_list<const char*> ignore) {
    for (auto it = obj_.begin(); it != obj_.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (const char* s : seen_) known = known || key == s;
        for (const char* s : ignore) known = known || key == s;
        if (!known) ctx_.Error(path_ + "/" + key, "unknown key");
    }
}

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Colours: "#rrggbb", "#rrggbbaa", or [r, g, b, a] in 0..1.
void FieldTraits<Color>::Load(const Json& j, Color& v, const FieldCtx& fc) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            bool ok = true;
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                ok = ok && hi >= 0 && lo >= 0;
                if (ok) c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
    } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ok = ok && j[i].is_number() && j[i].get<double>() >= 0 && j[i].get<double>() <= 1;
            if (ok) c[i] = j[i].get<float>();
        }
        if (ok) {
            v = {c[0], c[1], c[2], c[3]};
            return;
        }
    }
    fc.Error("expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1, got " +
             Describe(j));
}

}  // namespace hw
