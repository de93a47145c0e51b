#include "engine/prefs/MemoryPreferenceStore.h"

#include <cmath>

namespace hw {

namespace {

template <typename T, typename Map>
T Read(const Map& values, std::string_view key, T defaultValue) {
    const auto it = values.find(key);
    if (it == values.end()) {
        return defaultValue;
    }
    const T* stored = std::get_if<T>(&it->second);
    return stored != nullptr ? *stored : defaultValue;
}

template <typename T, typename Map>
void Write(Map& values, std::string_view key, T value) {
    const auto it = values.find(key);
    if (it == values.end()) {
        values.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
}

}  // namespace

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) {
    return Read(values_, key, defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    Write(values_, key, value);
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    return Read(values_, key, defaultValue);
}

void MemoryPreferenceStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        return;
    }
    Write(values_, key, value);
}

void MemoryPreferenceStore::DeleteAll() {
    values_.clear();
}

}  // namespace hw
