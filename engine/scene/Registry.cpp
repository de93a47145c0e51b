#include "engine/scene/Registry.h"

namespace hw {

Registry& Registry::Global() {
    static Registry r;
    return r;
}

void Registry::Add(std::vector<Entry>& list, const char* name, Factory f) {
    for (auto& e : list)
        if (e.name == name) {
            e.make = f;
            return;
        }
    list.push_back({name, f});
}

Registry::Factory Registry::Find(const std::vector<Entry>& list, std::string_view name) {
    for (const auto& e : list)
        if (e.name == name) return e.make;
    return nullptr;
}

}  // namespace hw
