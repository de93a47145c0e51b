// The battle scene with the player's side on it: the HUD, the gunner and
// whatever a test adds, before the battle controller. Unless a test gives its
// own levels, each of twelve holds one late rifleman, so that nothing shoots
// back while a test runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/game/battle/BattleScene.h"

namespace game::testing {

inline std::string PlayerSideScene(const std::string& extra = "",
                                   std::vector<std::string> levels = {}) {
    BattleOptions o;
    o.levels = std::move(levels);
    if (o.levels.empty())
        for (int i = 0; i < 12; ++i)
            o.levels.push_back(LevelJson({{"NORMAL_ON_GROUND", 600, 1, 0}}));
    o.extraEntities = R"(  { "template": "templates/hud.json", "name": "HUD" },
  { "template": "templates/gunner.json", "name": "Gunner" },
)" + extra;
    return BattleSceneJson(o);
}

}  // namespace game::testing
