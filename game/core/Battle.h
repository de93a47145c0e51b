// What the parts of a battle (gunners, enemies, coins) ask of the battle itself:
// where collected coins fly, whether it is won, and the count of its enemies.
// The battle controller is the world's Battle, so those parts need nothing above
// them: GetWorld().Get<Battle>().
#pragma once

#include "game/core/Common.h"

namespace game {

class Battle {
public:
    virtual Entity* PointPullCoin() const = 0;
    virtual bool Win() const = 0;
    // Called by dying enemies (once per death), and by the missile button.
    virtual void CheckTotalEnemies() = 0;
    virtual int TotalEnemies() const = 0;
    virtual void SetTotalEnemies(int v) = 0;

protected:
    ~Battle() = default;
};

}  // namespace game
