// An entity template from assets/templates/: parsed and checked once, cloned
// by World::Instantiate.
#pragma once

#include <string>

#include "engine/data/Json.h"

namespace hw {

struct Prefab {
    std::string path;     // asset path, "templates/bullet_human.json"
    std::string display;  // how error messages name the file
    Json json;
    bool loading = false;
    bool valid = false;
};

// The type of a behaviour field that holds a template.
struct Template {
    const Prefab* prefab = nullptr;
    explicit operator bool() const { return prefab && prefab->valid; }
};

}  // namespace hw
