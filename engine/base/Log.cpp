#include "engine/base/Log.h"

#include <cstdio>

namespace hw {

void Log::Write(LogLevel level, std::string_view text) {
    if (echo_) {
        const char* tag = level == LogLevel::Error     ? "error"
                          : level == LogLevel::Warning ? "warning"
                                                       : "info";
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    if (keep_) entries_.push_back({level, std::string(text)});
}

bool Log::Contains(std::string_view text) const {
    for (const auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace hw
