#include "game/enemies/EnemyBody.h"

namespace game {

// A body falls with its enemy: the death cry plays with the explosion.
EnemyBody::EnemyBody() : Hittable(true) {}

void EnemyBody::Describe(Fields& f) {
    DescribeHitPoints(f);
}

}  // namespace game
