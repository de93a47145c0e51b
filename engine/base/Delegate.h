// A callable reference to one operation of one object, compared by both:
// the subscriber type of the game's events.
#pragma once

namespace hw {

template <class... A>
class Delegate {
public:
    Delegate() = default;
    void operator()(A... a) const { fn_(obj_, a...); }
    explicit operator bool() const { return fn_ != nullptr; }
    friend bool operator==(const Delegate& x, const Delegate& y) { return x.obj_ == y.obj_ && x.fn_ == y.fn_; }
    const void* Object() const { return obj_; }

    template <auto M, class T>
    static Delegate Bind(T* obj) {
        return Delegate(obj, [](void* p, A... a) { (static_cast<T*>(p)->*M)(a...); });
    }

private:
    using Fn = void (*)(void*, A...);
    Delegate(void* obj, Fn fn) : obj_(obj), fn_(fn) {}
    void* obj_ = nullptr;
    Fn fn_ = nullptr;
};

namespace detail {
template <class M>
struct MemberTraits;
template <class T, class... A>
struct MemberTraits<void (T::*)(A...)> {
    using Class = T;
    using Type = Delegate<A...>;
};
}  // namespace detail

// Bind<&Player::HandDown>(this) -> Delegate<> for that object and operation.
template <auto M>
auto Bind(typename detail::MemberTraits<decltype(M)>::Class* obj) {
    return detail::MemberTraits<decltype(M)>::Type::template Bind<M>(obj);
}

}  // namespace hw
