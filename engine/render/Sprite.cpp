#include "engine/render/Sprite.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Files.h"
#include "engine/data/LoadContext.h"
#include "engine/scene/World.h"

namespace hw {

namespace {

std::atomic<uint64_t> gNextSerial{1};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct Attribute {
    std::string_view name, value;
    std::size_t begin, end;  // span in the text, leading space included
};

// Skips the prolog (BOM, <?xml?>, comments, <!DOCTYPE>) to the first element.
std::size_t FirstElement(std::string_view t) {
    std::size_t i = 0;
    if (t.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < t.size()) {
        if (IsSpace(t[i])) {
            ++i;
        } else if (t.substr(i, 4) == "<!--") {
            std::size_t e = t.find("-->", i + 4);
            if (e == std::string_view::npos) return std::string_view::npos;
            i = e + 3;
        } else if (t.substr(i, 2) == "<?" || t.substr(i, 2) == "<!") {
            std::size_t e = t.find('>', i + 2);
            if (e == std::string_view::npos) return std::string_view::npos;
            i = e + 1;
        } else {
            return t[i] == '<' ? i : std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// "12", "12.5px": a positive length in pixels; anything else (%, mm, em) is not.
bool ParsePixels(std::string_view v, float& out) {
    std::string s(v);
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    if (end == s.c_str()) return false;
    std::string_view rest(end);
    while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
    if (!rest.empty() && rest != "px") return false;
    if (!std::isfinite(f) || f <= 0) return false;
    out = f;
    return true;
}

bool ParseViewBox(std::string_view v, float out[4]) {
    std::string s(v);
    const char* p = s.c_str();
    for (int i = 0; i < 4; ++i) {
        while (*p && (IsSpace(*p) || *p == ',')) ++p;
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(out[i])) return false;
        p = end;
    }
    while (*p && IsSpace(*p)) ++p;
    return *p == '\0';
}

// Whether every element from the root on closes, in order, the root last: a file cut short
// anywhere (a copy or download stopped, a full disk) is otherwise drawn half-finished
// without a word, because the rasteriser draws what it got.
bool Complete(std::string_view t, std::size_t root, std::string& why) {
    constexpr auto npos = std::string_view::npos;
    std::vector<std::string_view> open;
    for (std::size_t i = root; i < t.size();) {
        const std::size_t lt = t.find('<', i);
        if (lt == npos) break;
        std::size_t end = npos;
        if (t.substr(lt, 4) == "<!--") {
            end = t.find("-->", lt + 4);
            if (end != npos) end += 2;
        } else if (t.substr(lt, 9) == "<![CDATA[") {
            end = t.find("]]>", lt + 9);
            if (end != npos) end += 2;
        } else if (t.substr(lt, 2) == "<?" || t.substr(lt, 2) == "<!") {
            end = t.find('>', lt + 2);
        } else {
            char quote = 0;
            for (std::size_t j = lt + 1; j < t.size() && end == npos; ++j) {
                const char c = t[j];
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    end = j;
            }
            if (end != npos) {
                std::string_view tag = t.substr(lt + 1, end - lt - 1);
                if (!tag.empty() && tag.front() == '/') {
                    tag.remove_prefix(1);
                    while (!tag.empty() && IsSpace(tag.back())) tag.remove_suffix(1);
                    if (open.empty() || open.back() != tag) {
                        // Appended, not added up: g++ 12 at -O3 takes "a" + s + "b" for an
                        // overlapping copy.
                        why = "closes <";
                        why.append(tag);
                        why.append("> where none is open");
                        return false;
                    }
                    open.pop_back();
                    if (open.empty()) return true;
                } else if (tag.empty() || tag.back() != '/') {
                    std::size_t n = 0;
                    while (n < tag.size() && !IsSpace(tag[n])) ++n;
                    open.push_back(tag.substr(0, n));
                } else if (open.empty()) {
                    return true;  // <svg .../>
                }
            }
        }
        if (end == npos) break;
        i = end + 1;
    }
    why = "is cut short: ";
    if (open.empty()) {
        why.append("its <svg> tag never ends");
    } else {
        why.append("<");
        why.append(open.back());
        why.append("> is never closed");
    }
    return false;
}

}  // namespace

std::unique_ptr<Sprite> Sprite::Parse(std::string path, std::string svgText, std::string& error) {
    std::string_view t(svgText);
    std::size_t open = FirstElement(t);
    if (open == std::string_view::npos) {
        error = "is not an SVG file: no element found";
        return nullptr;
    }
    std::size_t nameEnd = open + 1;
    while (nameEnd < t.size() && !IsSpace(t[nameEnd]) && t[nameEnd] != '>' && t[nameEnd] != '/')
        ++nameEnd;
    std::string_view name = t.substr(open + 1, nameEnd - open - 1);
    if (name != "svg") {
        error = "is not an SVG file: its first element is <" + std::string(name) + ">, not <svg>";
        return nullptr;
    }

    std::vector<Attribute> attrs;
    std::size_t i = nameEnd;
    for (;;) {
        std::size_t start = i;
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size()) {
            error = "has an unfinished <svg> tag";
            return nullptr;
        }
        if (t[i] == '>' || t[i] == '/') break;
        std::size_t n0 = i;
        while (i < t.size() && !IsSpace(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/') ++i;
        std::string_view an = t.substr(n0, i - n0);
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size() || t[i] != '=') {
            error = "has a malformed attribute '" + std::string(an) + "' on its <svg> tag";
            return nullptr;
        }
        ++i;
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) {
            error = "has an unquoted attribute '" + std::string(an) + "' on its <svg> tag";
            return nullptr;
        }
        char q = t[i++];
        std::size_t v0 = i;
        std::size_t v1 = t.find(q, v0);
        if (v1 == std::string_view::npos) {
            error = "has an unfinished attribute '" + std::string(an) + "' on its <svg> tag";
            return nullptr;
        }
        i = v1 + 1;
        attrs.push_back({an, t.substr(v0, v1 - v0), start, i});
    }
    const std::size_t tagEnd = i;

    const Attribute* viewBox = nullptr;
    for (const Attribute& a : attrs)
        if (a.name == "viewBox") viewBox = &a;
    if (!viewBox) {
        error = "has no viewBox on its <svg> element (a sprite's size comes from its viewBox)";
        return nullptr;
    }
    float vb[4];
    if (!ParseViewBox(viewBox->value, vb) || !(vb[2] > 0) || !(vb[3] > 0)) {
        error = "has an unusable viewBox \"" + std::string(viewBox->value) +
                "\" (expected \"x y width height\" with a positive width and height)";
        return nullptr;
    }
    for (const Attribute& a : attrs) {
        float px = 0;
        if ((a.name == "width" || a.name == "height") && !ParsePixels(a.value, px)) {
            error = "has an unusable " + std::string(a.name) + " \"" + std::string(a.value) +
                    "\" (expected a positive length in pixels)";
            return nullptr;
        }
    }

    if (!Complete(t, open, error)) return nullptr;

    auto s = std::unique_ptr<Sprite>(new Sprite());
    s->path_ = std::move(path);
    s->nativePixels_ = {vb[2], vb[3]};
    s->serial_ = gNextSerial.fetch_add(1);
    // The root's own size attributes are replaced by the raster size, so the
    // rasteriser stretches the viewBox over exactly the pixels asked for.
    s->head_ = std::string(t.substr(0, nameEnd));
    std::size_t at = nameEnd;
    for (const Attribute& a : attrs) {
        if (a.name != "width" && a.name != "height" && a.name != "preserveAspectRatio") continue;
        s->tail_.append(t.substr(at, a.begin - at));
        at = a.end;
    }
    s->tail_.append(t.substr(at, tagEnd - at));
    s->tail_.append(t.substr(tagEnd));
    s->text_ = std::move(svgText);
    return s;
}

std::string Sprite::SizedSvg(int w, int h) const {
    std::string out;
    out.reserve(head_.size() + tail_.size() + 64);
    out += head_;
    out += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
           "\" preserveAspectRatio=\"none\"";
    out += tail_;
    return out;
}

Sprite* AssetTraits<Sprite>::Load(World& world, const std::string& path, std::string& error) {
    AssetStore& assets = world.Assets();
    if (Sprite* s = assets.Find<Sprite>(path)) return s;
    if (!path.ends_with(".svg")) {
        error = "sprite " + Quoted(path) + " is not an .svg file";
        return nullptr;
    }
    auto file = assets.Resolve(path);
    if (!file) {
        error = "sprite file " + Quoted(path) + " not found";
        return nullptr;
    }
    std::string text, why;
    if (!ReadWholeFile(*file, kMaxAssetFileBytes, text, why)) {
        error = "cannot read sprite file \"" + assets.Display(path) + "\": " + why;
        return nullptr;
    }
    auto sprite = Sprite::Parse(path, text, why);
    if (!sprite) {
        error = "sprite \"" + assets.Display(path) + "\" " + why;
        return nullptr;
    }
    return assets.Put<Sprite>(path, std::move(sprite));
}

}  // namespace hw
