// The one table of every behaviour class and component type that scene files
// may name. Each class registers once, by its name in the files.
//
// This is the engine's one global, on purpose. It maps names to constructors and
// holds nothing of any world: the program fills it once at start
// (RegisterEngineComponents, then the game's register function) before the first
// world loads anything, and nothing changes it afterwards, so any number of worlds
// (the tests run several side by side) read the same table safely. Owned by each
// world, it would only have to be filled again, identically, for every one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace hw {

class World;

class Registry {
  public:
    using Factory = std::unique_ptr<Component> (*)();
    static Registry& Global();

    template <class T>
    void AddBehaviour(const char* name) {
        Add(behaviours_, name, [] { return std::unique_ptr<Component>(new T()); });
    }
    template <class T>
    void AddComponent(const char* name) {
        Add(components_, name, [] { return std::unique_ptr<Component>(new T()); });
    }
    Factory FindBehaviour(std::string_view name) const { return Find(behaviours_, name); }
    Factory FindComponent(std::string_view name) const { return Find(components_, name); }

    // A list of names that a scene entry may be repeated over ("repeat": "NAME"): one
    // entity of the entry for each name the list gives for the world being built, in
    // its place among its siblings, named so. The game's data decides how many.
    using NameList = std::vector<std::string> (*)(World& world);
    void AddNameList(const char* name, NameList list);
    NameList FindNameList(std::string_view name) const;

  private:
    struct Entry {
        std::string name;
        Factory make;
    };
    static void Add(std::vector<Entry>& list, const char* name, Factory f);
    static Factory Find(const std::vector<Entry>& list, std::string_view name);
    std::vector<Entry> behaviours_;
    std::vector<Entry> components_;
    struct ListEntry {
        std::string name;
        NameList list;
    };
    std::vector<ListEntry> lists_;
};

}  // namespace hw
