// The behaviours an enemy kind's template may carry at its root, as the template
// check takes them ("A or B or ..."): each walks in to the wall and can be shot
// down, so a battle of them can always be won. Filled by RegisterEnemyBehaviours.
#pragma once

namespace game {
const char* EnemyKindBehaviours();
}  // namespace game
