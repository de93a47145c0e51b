// Base of the one-per-world behaviours (the battle controller, the HUD, the
// sound manager): the world knows the live one as its T service, found with
// GetWorld().Get<T>(), and as each of the Faces it shows to the parts below it.
// Nothing is process-wide, so two worlds run side by side.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/scene/World.h"
#include "game/core/Common.h"

namespace game {

template <class T, class... Faces>
class WorldService : public Behaviour, public Faces... {
public:
    void OnCreated() override { HandleCreated(); }
    void OnRemoved() override { HandleRemoved(); }

protected:
    // The first one made stays the world's; a second is a mistake in the scene.
    virtual void HandleCreated() {
        hw::World& w = GetWorld();
        if (w.Get<T>()) {
            w.GetLog().Error("Trying to instantiate a second instance of singleton class " + ClassName());
            return;
        }
        Publish(static_cast<T*>(this));
    }
    virtual void HandleRemoved() {
        hw::World& w = GetWorld();
        if (w.Get<T>() == this) Publish(nullptr);
    }
    // Makes `self` (or nobody) the world's T and what stands behind each face.
    void Publish(T* self) {
        hw::World& w = GetWorld();
        w.Set<T>(self);
        (w.Set<Faces>(static_cast<Faces*>(self)), ...);
    }

private:
    std::string ClassName() const {
        int status = 0;
        char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && d ? d : typeid(*this).name();
        std::free(d);
        if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
        return name;
    }
};

}  // namespace game
