// A preference store that lives only as long as the object: for tests and for runs that must not
// touch the player's saved progress.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "engine/prefs/PreferenceStore.h"

namespace hw {

class MemoryPreferenceStore : public PreferenceStore {
  public:
    int GetInt(std::string_view key, int defaultValue) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteAll() override;

  private:
    // std::less<> lets lookups use the caller's string_view without building a string.
    std::map<std::string, std::variant<int, float>, std::less<>> values_;
};

}  // namespace hw
