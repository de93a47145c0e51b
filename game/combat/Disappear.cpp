#include "game/combat/Disappear.h"

namespace game {

void Disappear::DescribeOps(Ops& o) {
    o("TurnOff", &Disappear::TurnOff);
}

void Disappear::TurnOff() {
    GetEntity().SetActive(false);
}

}  // namespace game
