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

void Registry::AddNameList(const char* name, NameList list) {
    for (auto& e : lists_)
        if (e.name == name) {
            e.list = list;
            return;
        }
    lists_.push_back({name, list});
}

Registry::NameList Registry::FindNameList(std::string_view name) const {
    for (const auto& e : lists_)
        if (e.name == name) return e.list;
    return nullptr;
}

Registry::Factory Registry::Find(const std::vector<Entry>& list, std::string_view name) {
    for (const auto& e : list)
        if (e.name == name) return e.make;
    return nullptr;
}

}  // namespace hw
