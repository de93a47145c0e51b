// Who takes a rewarded video's coins while the video plays over it: the open
// menu is the world's RewardTaker. With none, the coins go into the save.
#pragma once

namespace game {

class RewardTaker {
public:
    virtual void ClaimReward(int _value) = 0;

protected:
    ~RewardTaker() = default;
};

}  // namespace game
