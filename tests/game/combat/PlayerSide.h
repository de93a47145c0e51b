// The battle scene with the player's side on it: the HUD, the gunner and
// whatever a test adds, before the battle controller. Its levels hold one late
// rifleman each, so that nothing shoots back while a test runs.
#pragma once

#include <string>

#include "tests/game/battle/BattleScene.h"

namespace game::testing {

inline std::string PlayerSideScene(const std::string& extra = "", int levelCount = 12) {
    BattleOptions o;
    for (int i = 0; i < levelCount; ++i)
        o.levels.push_back(LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
    o.extraEntities = R"(  { "template": "templates/hud.json", "name": "HUD" },
  { "template": "templates/gunner.json", "name": "Gunner" },
)" + extra;
    return BattleSceneJson(o);
}

}  // namespace game::testing
