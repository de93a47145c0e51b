/*
 * Binds a named operation on an entity, read from scene data or set from code, and calls it on
 * demand. Loading has two stages: the field loaders store the name and argument as they are read,
 * then a deferred reference callback sets the target and checks the name and argument kind against
 * its behaviours. Calling searches the behaviours by name again, so no behaviour pointer or
 * operation index is kept between calls.
 */
#include "engine/ui/OpBinding.h"

#include <cmath>

#include "engine/data/Fields.h"
#include "engine/scene/Entity.h"
#include "engine/scene/World.h"

namespace hw {

// The field value is only a tag holding its owner, so loading the key runs a method of the
// binding, which can then see its other members.
template <>
struct FieldTraits<OpBinding::OpField> {
    static void Load(const Json& j, OpBinding::OpField& v, const FieldCtx& fc) {
        v.owner->LoadOp(j, fc);
    }
};
template <>
struct FieldTraits<OpBinding::ArgField> {
    static void Load(const Json& j, OpBinding::ArgField& v, const FieldCtx& fc) {
        v.owner->LoadArg(j, fc);
    }
};

namespace {

const char* KindText(OpArg::Kind k) {
    switch (k) {
        case OpArg::Kind::None:
            return "no argument";
        case OpArg::Kind::Int:
            return "an int argument";
        case OpArg::Kind::Bool:
            return "a bool argument";
        case OpArg::Kind::Float:
            return "a number argument";
        case OpArg::Kind::Entity:
            return "an entity path argument";
    }
    return "an argument";
}

// "/entities/0/components/2/op" -> "/entities/0/components/2/<key>"
std::string Sibling(const std::string& path, const char* key) {
    std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash)) + "/" + key;
}

}  // namespace

// Both pointers are kept, not copied: targetPath is read when the operation loads, and argKey
// again in the deferred check, so the key text must last until references resolve.
void OpBinding::Describe(Fields& f, const std::string* targetPath, const char* opKey,
                         const char* argKey, bool required) {
    targetPath_ = targetPath;
    argKey_ = argKey;
    f(opKey, opField_, required ? Required() : FieldOpts{});
    if (argKey) f(argKey, argField_);
}

// Nothing is checked here; a name the target lacks shows up only when Call logs it.
void OpBinding::Set(Entity* target, std::string op, OpArg arg) {
    target_ = target;
    op_ = std::move(op);
    arg_ = arg;
    argGiven_ = arg.kind != OpArg::Kind::None;
}

void OpBinding::LoadArg(const Json& j, const FieldCtx& fc) {
    argGiven_ = true;
    argInvalid_ = false;
    arg_ = {};
    if (j.is_boolean()) {
        arg_.kind = OpArg::Kind::Bool;
        arg_.b = j.get<bool>();
    } else if (j.is_number()) {
        double d = j.get<double>();
        // Stored for whole numbers too, so an Int can later pass as a Float by changing its kind
        // alone.
        arg_.f = static_cast<float>(d);
        // The range test comes before the cast to int: 3 and 3.0 become Int, while 2.5 and
        // 3000000000 become Float.
        bool integral = std::floor(d) == d && d >= -2147483648.0 && d <= 2147483647.0;
        arg_.kind = integral ? OpArg::Kind::Int : OpArg::Kind::Float;
        if (integral) arg_.i = static_cast<int>(d);
    } else if (j.is_string()) {
        arg_.kind = OpArg::Kind::Entity;
        // The kind is known at once but the pointer is filled in later, straight into this object,
        // which must therefore stay at its address until references resolve.
        Entity** slot = &arg_.entity;
        fc.ctx.DeferRef(j.get<std::string>(), fc.self, fc.path, [slot](Entity* e) {
            *slot = e;
            return std::string();
        });
    } else {
        // Remembered so that the deferred check does not report the same argument a second time.
        argInvalid_ = true;
        fc.Error("expected an int, true or false, a number or an entity path, got " +
                 ::hw::Describe(j));
    }
}

void OpBinding::LoadOp(const Json& j, const FieldCtx& fc) {
    // An empty name is refused because an empty op_ means that nothing is bound.
    if (!j.is_string() || j.get<std::string>().empty())
        return fc.Error("expected an operation name, got " + ::hw::Describe(j));
    op_ = j.get<std::string>();
    std::string target = targetPath_ ? *targetPath_ : std::string(".");
    LoadContext* ctx = &fc.ctx;
    // The callback runs after this call returns, so it takes its own copy of the path.
    std::string opPath = fc.path;
    // Runs when the file's references resolve: every behaviour of the file
    // exists by then, so the operation and its argument kind can be checked.
    fc.ctx.DeferRef(target, fc.self, Sibling(fc.path, "target"), [this, ctx, opPath](Entity* e) {
        target_ = e;
        OpArg::Kind kind = OpArg::Kind::None;
        bool found = false;
        // The first behaviour with the name decides the argument kind, in the same search order as
        // Call uses.
        for (Behaviour* b : e->Behaviours()) {
            int i = b->FindOperation(op_);
            if (i < 0) continue;
            kind = b->OperationArgKind(i);
            found = true;
            break;
        }
        if (!found) {
            ctx->Error(opPath, "no operation \"" + op_ + "\" on entity '" + e->Name() + "'");
            return std::string();
        }
        if (argInvalid_) return std::string();  // already reported
        std::string argPath = argKey_ ? Sibling(opPath, argKey_) : opPath;
        std::string want = std::string("operation \"") + op_ + "\" takes " + KindText(kind);
        // A whole number also fits an operation that takes a Float, but a fraction does not fit
        // one that takes an Int.
        bool fits =
            kind == arg_.kind || (kind == OpArg::Kind::Float && arg_.kind == OpArg::Kind::Int);
        if (kind == OpArg::Kind::None && argGiven_) {
            ctx->Error(argPath, want + ", got one");
        } else if (!fits && !argGiven_) {
            ctx->Error(argPath, want + "; a value is required");
        } else if (!fits) {
            ctx->Error(argPath, want + ", got " + KindText(arg_.kind));
        } else if (kind == OpArg::Kind::Float) {
            // For a given 3, arg_.f already holds 3.0, so only the kind changes.
            arg_.kind = OpArg::Kind::Float;
        }
        return std::string();
    });
}

// An unbound operation returns false without a log entry, unlike a name that no behaviour has.
bool OpBinding::Call(Entity& holder) const {
    if (op_.empty()) return false;
    Entity* t = target_ ? target_ : &holder;
    for (Behaviour* b : t->Behaviours()) {
        int i = b->FindOperation(op_);
        if (i < 0) continue;
        b->CallOperation(i, arg_);
        return true;
    }
    holder.GetWorld().GetLog().Error("no operation \"" + op_ + "\" on entity '" + t->Name() + "'");
    return false;
}

}  // namespace hw
