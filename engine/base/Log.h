// The engine's log: one line per entry, written to stderr and kept for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hw {

enum class LogLevel { Info, Warning, Error };

class Log {
  public:
    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Tests read what was written; the program echoes to stderr instead.
    void SetEcho(bool echo) { echo_ = echo; }
    void SetKeep(bool keep) { keep_ = keep; }
    struct Entry {
        LogLevel level;
        std::string text;
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Contains(std::string_view text) const;
    void Clear() { entries_.clear(); }

  private:
    bool echo_ = true;
    bool keep_ = true;
    std::vector<Entry> entries_;
};

}  // namespace hw
