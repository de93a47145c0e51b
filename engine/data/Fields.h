// The field binder. Each class declares its data fields once:
//
//   void Describe(Fields& f) override {
//       f("fireRate", fireRate, Range(0.01, 10));
//       f("spawnBulletPoint", spawnBulletPoint, Required());
//   }
//
// and that one declaration serves loading, cloning (templates are re-read) and
// the error messages. A key the class does not declare is an error.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Math.h"
#include "engine/data/Json.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Template.h"
#include "engine/scene/Component.h"
#include "engine/scene/Entity.h"

namespace hw {

struct FieldOpts {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool required = false;
    bool minExclusive = false;
    bool nonEmpty = false;  // lists: at least one element
    // Templates: a behaviour the root of every clone carries. A spawner given a
    // template of another kind (worse, of its own) would clone spawners without end.
    const char* holds = nullptr;
};
// A template that must be given and whose root carries the named behaviour, or one of
// several named "A or B".
inline FieldOpts Holding(const char* behaviour) {
    return {.required = true, .holds = behaviour};
}
// A list that must be given and hold at least one element.
inline FieldOpts NonEmpty() {
    return {.required = true, .nonEmpty = true};
}
inline FieldOpts Required() {
    return {.required = true};
}
inline FieldOpts Range(double min, double max) {
    return {.min = min, .max = max};
}
// Strictly above min, at most max: times that divide.
inline FieldOpts Above(double min, double max) {
    return {.min = min, .max = max, .minExclusive = true};
}

struct FieldCtx {
    LoadContext& ctx;
    Entity* self;
    std::string path;
    FieldOpts opts;
    void Error(std::string_view message) const { ctx.Error(path, message); }
    FieldCtx Sub(std::string_view key) const {
        return {ctx, self, path + "/" + std::string(key), opts};
    }
};

// Names of an enumeration's values in scene files:
//   template <> struct EnumNames<EnemyType> { static constexpr std::pair<const char*, EnemyType>
//   values[] = {...}; };
template <class E>
struct EnumNames;

// How an asset type is loaded from its path; specialised by the subsystem that owns it.
template <class T>
struct AssetTraits;

template <class T>
struct FieldTraits;

class Fields {
  public:
    Fields(LoadContext& ctx, const Json& obj, Entity* self, std::string path)
        : ctx_(ctx), obj_(obj), self_(self), path_(std::move(path)) {}

    template <class T>
    void operator()(const char* name, T& value, FieldOpts opts = {}) {
        seen_.push_back(name);
        auto it = obj_.find(name);
        FieldCtx fc{ctx_, self_, path_ + "/" + name, opts};
        if (it == obj_.end() || it->is_null()) {
            if (opts.required) fc.Error("a value is required");
            return;
        }
        FieldTraits<T>::Load(*it, value, fc);
    }
    // Keys the class does not declare are errors; `ignore` names keys read elsewhere.
    void Finish(std::initializer_list<const char*> ignore = {});
    // A check across fields, reported at the named field.
    void Error(const char* name, std::string_view message) {
        ctx_.Error(path_ + "/" + name, message);
    }
    LoadContext& Context() { return ctx_; }
    Entity* Self() const { return self_; }

  private:
    LoadContext& ctx_;
    const Json& obj_;
    Entity* self_;
    std::string path_;
    std::vector<const char*> seen_;
};

// The bound of numbers whose field declares none. The play field is a few dozen
// units wide and the screen 800 reference pixels; numbers far beyond that only
// overflow a float or stall the physics and the drawing.
inline constexpr double kUndeclaredLimit = 100000;

namespace detail {
inline bool CheckRange(double v, const FieldCtx& fc) {
    FieldOpts o = fc.opts;
    if (std::isinf(o.min)) o.min = -kUndeclaredLimit;
    if (std::isinf(o.max)) o.max = kUndeclaredLimit;
    bool low = o.minExclusive ? v > o.min : v >= o.min;
    if (low && v <= o.max) return true;
    auto num = [](double d) {
        std::string s = Json(d).dump();
        if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
        return s;
    };
    std::string want = (o.minExclusive ? "above " + num(o.min) + " and at most "
                                       : "between " + num(o.min) + " and ") +
                       num(o.max);
    fc.Error("expected a value " + want + ", got " + num(v));
    return false;
}
template <class T>
concept Record = requires(T& t, Fields& f) {
    t.Describe(f);
}
&&!std::is_base_of_v<Component, T>;
template <class T>
concept Asset = requires {
    sizeof(AssetTraits<T>);
};
}  // namespace detail

template <>
struct FieldTraits<int> {
    static void Load(const Json& j, int& v, const FieldCtx& fc) {
        bool integral = j.is_number_integer() ||
                        (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>());
        if (!integral) return fc.Error("expected an integer, got " + Describe(j));
        double d = j.get<double>();
        if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return fc.Error("expected a 32-bit integer, got " + Describe(j));
        if (detail::CheckRange(d, fc)) v = static_cast<int>(d);
    }
};
template <>
struct FieldTraits<float> {
    static void Load(const Json& j, float& v, const FieldCtx& fc) {
        if (!j.is_number()) return fc.Error("expected a number, got " + Describe(j));
        double d = j.get<double>();
        if (detail::CheckRange(d, fc)) v = static_cast<float>(d);
    }
};
template <>
struct FieldTraits<bool> {
    static void Load(const Json& j, bool& v, const FieldCtx& fc) {
        if (!j.is_boolean()) return fc.Error("expected true or false, got " + Describe(j));
        v = j.get<bool>();
    }
};
template <>
struct FieldTraits<std::string> {
    static void Load(const Json& j, std::string& v, const FieldCtx& fc) {
        if (!j.is_string()) return fc.Error("expected a string, got " + Describe(j));
        v = j.get<std::string>();
    }
};
template <>
struct FieldTraits<Vec2> {
    static void Load(const Json& j, Vec2& v, const FieldCtx& fc) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return fc.Error("expected [x, y], got " + Describe(j));
        if (!detail::CheckRange(j[0].get<double>(), fc.Sub("0")) ||
            !detail::CheckRange(j[1].get<double>(), fc.Sub("1")))
            return;
        v = {j[0].get<float>(), j[1].get<float>()};
    }
};
template <>
struct FieldTraits<Vec3> {
    static void Load(const Json& j, Vec3& v, const FieldCtx& fc) {
        bool ok = j.is_array() && (j.size() == 2 || j.size() == 3);
        for (std::size_t i = 0; ok && i < j.size(); ++i) ok = j[i].is_number();
        if (!ok) return fc.Error("expected [x, y] or [x, y, z], got " + Describe(j));
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!detail::CheckRange(j[i].get<double>(), fc.Sub(std::to_string(i)))) return;
        v = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
    }
};
template <>
struct FieldTraits<Color> {
    static void Load(const Json& j, Color& v, const FieldCtx& fc);
};

template <class E>
requires std::is_enum_v<E>
struct FieldTraits<E> {
    static void Load(const Json& j, E& v, const FieldCtx& fc) {
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::values) {
            if ((j.is_string() && j.get<std::string>() == name) ||
                (j.is_number_integer() && j.get<long long>() == static_cast<long long>(value))) {
                v = value;
                return;
            }
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        fc.Error("expected one of " + names + ", got " + Describe(j));
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void Load(const Json& j, std::vector<T>& v, const FieldCtx& fc) {
        if (!j.is_array()) return fc.Error("expected a list, got " + Describe(j));
        if (fc.opts.nonEmpty && j.empty()) return fc.Error("expected at least one element");
        if (j.size() > kMaxListElements)
            return fc.Error("expected at most " + std::to_string(kMaxListElements) +
                            " elements, got " + std::to_string(j.size()));
        // Sized once: deferred references keep pointers into the elements.
        v.assign(j.size(), T{});
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldCtx sub = fc.Sub(std::to_string(i));
            if (j[i].is_null()) {
                if (fc.opts.required) sub.Error("a value is required");
                continue;
            }
            FieldTraits<T>::Load(j[i], v[i], sub);
        }
    }
};

template <detail::Record T>
struct FieldTraits<T> {
    static void Load(const Json& j, T& v, const FieldCtx& fc) {
        if (!j.is_object()) return fc.Error("expected an object, got " + Describe(j));
        Fields f(fc.ctx, j, fc.self, fc.path);
        v.Describe(f);
        f.Finish();
    }
};

template <>
struct FieldTraits<Entity*> {
    static void Load(const Json& j, Entity*& v, const FieldCtx& fc) {
        if (!j.is_string()) return fc.Error("expected an entity path, got " + Describe(j));
        Entity** slot = &v;
        fc.ctx.DeferRef(j.get<std::string>(), fc.self, fc.path, [slot](Entity* e) {
            *slot = e;
            return std::string();
        });
    }
};

// A component of another entity: "Path/To/Entity", or "Path#1" for its second one.
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldTraits<T*> {
    static void Load(const Json& j, T*& v, const FieldCtx& fc) {
        if (!j.is_string()) return fc.Error("expected an entity path, got " + Describe(j));
        std::string path = j.get<std::string>();
        int nth = 0;
        if (auto hash = path.rfind('#'); hash != std::string::npos) {
            try {
                nth = std::stoi(path.substr(hash + 1));
            } catch (...) {
                return fc.Error("expected a number after '#', got " + Describe(j));
            }
            path.resize(hash);
        }
        T** slot = &v;
        fc.ctx.DeferRef(path, fc.self, fc.path, [slot, nth](Entity* e) {
            *slot = e->GetComponent<T>(nth);
            if (*slot) return std::string();
            const char* kind = "the component";
            if constexpr (requires { T::kTypeName; }) kind = T::kTypeName;
            return "entity '" + e->Name() + "' has no " + kind +
                   (nth ? " number " + std::to_string(nth) : std::string());
        });
    }
};

// An asset file: "sprites/coin.svg", "sounds/coin.ogg".
template <detail::Asset T>
struct FieldTraits<T*> {
    static void Load(const Json& j, T*& v, const FieldCtx& fc) {
        if (!j.is_string()) return fc.Error("expected an asset path, got " + Describe(j));
        std::string error;
        T* asset = AssetTraits<T>::Load(fc.ctx.GetWorld(), j.get<std::string>(), error);
        if (!asset) return fc.Error(error.empty() ? "cannot load " + Describe(j) : error);
        v = asset;
    }
};
template <detail::Asset T>
struct FieldTraits<const T*> {
    static void Load(const Json& j, const T*& v, const FieldCtx& fc) {
        T* p = nullptr;
        FieldTraits<T*>::Load(j, p, fc);
        if (p) v = p;
    }
};

template <>
struct FieldTraits<Template> {
    static void Load(const Json& j, Template& v, const FieldCtx& fc) {
        if (!j.is_string()) return fc.Error("expected a template path, got " + Describe(j));
        v.prefab = fc.ctx.LoadTemplate(j.get<std::string>(), fc.path);
        if (fc.opts.holds && v.prefab && (v.prefab->valid || v.prefab->loading) &&
            !TemplateRootHolds(fc.ctx, *v.prefab, fc.opts.holds))
            fc.Error("template " + Describe(j) + " has no " + fc.opts.holds +
                     " behaviour at its root");
    }
};

}  // namespace hw
