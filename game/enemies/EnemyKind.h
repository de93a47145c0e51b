// Makes a behaviour one that an enemy kind's template may carry at its root. Its own
// file says, at namespace scope, after its includes:
//
//     HW_ENEMY_KIND_BEHAVIOUR(ClassName)
//
// at the start of a line: the build lists every such line of game/enemies/*.cpp and
// registers them all, by the class's name, when the game's behaviours are registered.
#pragma once

#include <concepts>

#include "engine/scene/Registry.h"
#include "game/enemies/EnemyMovement.h"

namespace game {

// Keeps the name for the template check's list of allowed behaviours.
void NameEnemyKindBehaviour(const char* name);

template <std::derived_from<EnemyMovement> T>
void AddEnemyKind(const char* name) {
    hw::Registry::Global().AddBehaviour<T>(name);
    NameEnemyKindBehaviour(name);
}

}  // namespace game

#define HW_ENEMY_KIND_BEHAVIOUR(T)   \
    void RegisterEnemyKind_##T();     \
    void RegisterEnemyKind_##T() { AddEnemyKind<T>(#T); }
