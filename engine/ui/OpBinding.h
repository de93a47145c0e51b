// An operation of a behaviour on a target entity, called by name with an
// optional int, bool, number or entity argument: what a button or a pointer
// area does. A scene that names an operation the target does not have, or an
// argument of the wrong kind, fails to load.
#pragma once

#include <string>

#include "engine/data/Json.h"
#include "engine/scene/Behaviour.h"

namespace hw {

class Entity;
class Fields;
struct FieldCtx;

class OpBinding {
  public:
    // Field types the binder reads "op" and "arg" through.
    struct OpField {
        OpBinding* owner;
    };
    struct ArgField {
        OpBinding* owner;
    };

    OpBinding() = default;
    OpBinding(const OpBinding&) = delete;
    OpBinding& operator=(const OpBinding&) = delete;

    // Declares the operation key (and the argument key, unless nullptr). The
    // target path must have been read already; it is resolved, and the
    // operation checked against the target's behaviours, once the file's
    // entities exist.
    void Describe(Fields& f, const std::string* targetPath, const char* opKey, const char* argKey,
                  bool required);
    // From code: target nullptr means the entity that holds the binding.
    void Set(Entity* target, std::string op, OpArg arg = {});

    bool Empty() const { return op_.empty(); }
    const std::string& Operation() const { return op_; }
    Entity* Target() const { return target_; }
    const OpArg& Argument() const { return arg_; }

    // Calls the operation on the first behaviour of the target that has it.
    // False, with an error in the log, when none has it.
    bool Call(Entity& holder) const;

    // Used by the field loaders.
    void LoadOp(const Json& j, const FieldCtx& fc);
    void LoadArg(const Json& j, const FieldCtx& fc);

  private:
    OpField opField_{this};
    ArgField argField_{this};
    const std::string* targetPath_ = nullptr;
    const char* argKey_ = nullptr;
    std::string op_;
    OpArg arg_;
    bool argGiven_ = false;
    bool argInvalid_ = false;
    Entity* target_ = nullptr;
};

}  // namespace hw
