// Base of the one-per-scene behaviours: publishes the one live instance of T.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "game/core/Common.h"

namespace game {

template <class T>
class Singleton : public Behaviour {
public:
    // The registered instance, or null before the first one is created and after it is removed.
    static T* Instance() { return instance_; }

    void OnCreated() override { HandleCreated(); }
    void OnRemoved() override { HandleRemoved(); }

protected:
    virtual void HandleCreated() {
        if (instance_) {
            GetWorld().GetLog().Error("Trying to instantiate a second instance of singleton class " + ClassName());
            return;
        }
        instance_ = static_cast<T*>(this);
    }
    virtual void HandleRemoved() {
        if (instance_ == this) instance_ = nullptr;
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
    static inline T* instance_ = nullptr;
};

}  // namespace game
