// Plays clips of sprite frames on a sprite renderer and switches between them on
// named boolean flags:
//   { "type": "Animator", "target": "Arm", "default": "Idle", "parameters": ["Attack"],
//     "clips": [ { "name": "Idle", ... }, { "name": "Attack", ... } ],
//     "transitions": [ { "from": "Idle", "to": "Attack", "when": { "Attack": true } },
//                      { "from": "*", "to": "Idle", "when": { "Attack": false } } ] }
// A transition fires as soon as all its flags hold ("afterEnd": once the clip it
// leaves has also played to its end); a transition to the clip playing is skipped.
// Advances on game time in its own frame hook (it stands still while paused).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/AnimationClip.h"
#include "engine/scene/Behaviour.h"

namespace hw {

class SpriteRenderer;

// A flag condition list: { "Attack": true, "Dead": false }.
struct FlagConditions {
    std::vector<std::pair<std::string, bool>> items;
};
template <>
struct FieldTraits<FlagConditions> {
    static void Load(const Json& j, FlagConditions& v, const FieldCtx& fc);
};

class Animator : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Animator";

    // A flag's id: a stable hash of its name. Look it up once and keep it.
    static int Id(std::string_view name);
    // Unknown ids are ignored (and read as false).
    void SetBool(int id, bool value);
    bool GetBool(int id) const;
    // Name of the clip playing now; empty when there are no clips.
    const std::string& CurrentClip() const;
    int CurrentFrame() const { return player_.Frame(); }
    SpriteRenderer* Target() const { return target_; }
    const std::vector<AnimationClip>& Clips() const { return clips_; }

    void Describe(Fields& f) override;
    // Every activation starts afresh: the default clip at frame 0 and every flag
    // false, so an effect taken from a pool plays again and an enemy taken from a
    // pool walks in instead of swinging at where its last life ended.
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override { Step(); }

    struct Transition {
        std::string from = "*";
        std::string to;
        FlagConditions when;
        bool afterEnd = false;  // also wait for a clip that does not loop to finish
        void Describe(Fields& f);
    };

  private:
    struct Param {
        int id;
        std::string name;
        bool value;
    };
    struct Link {
        int from;  // -1: from any clip
        int to;
        bool afterEnd;
        std::vector<std::pair<int, bool>> conditions;  // param index, wanted value
    };
    void Step();
    void Enter(int clip);
    int FindClip(std::string_view name) const;

    SpriteRenderer* target_ = nullptr;
    std::vector<AnimationClip> clips_;
    std::string clipsPath_;
    std::vector<std::string> parameterNames_;
    std::vector<Transition> transitions_;
    std::string default_;

    std::vector<Param> params_;
    std::vector<Link> links_;
    int defaultClip_ = 0;
    int current_ = -1;
    ClipPlayer player_;
    unsigned restarts_ = 0;
};

}  // namespace hw
