// Weak references to scene objects. A Ref<T> never keeps its target alive and never dangles:
// get() returns null once the target has been destroyed, so anything held across frames (targets,
// views, pooled objects) is held as a Ref. Copying a Ref is copying three words.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/scene/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Assign(target); }  // NOLINT: implicit on purpose, like a pointer
    Ref(T& target) { Assign(&target); }

    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : _ptr(other.rawPointer()), _slot(other.slot()), _generation(other.generationValue()) {}

    // The target, or null when none was set or it has been destroyed.
    T* get() const { return (_ptr != nullptr && detail::IsAlive(_slot, _generation)) ? _ptr : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p != nullptr && "dereferencing a Ref whose target is gone");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }

    // A target was set and has since been destroyed (as opposed to never set).
    bool isDestroyed() const { return _ptr != nullptr && !detail::IsAlive(_slot, _generation); }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    // For hashing and serialisation; not for dereferencing.
    T* rawPointer() const { return _ptr; }
    uint32_t slot() const { return _slot; }
    uint32_t generationValue() const { return _generation; }

private:
    void Assign(T* target) {
        if (target == nullptr) return;
        const Object* object = target;  // T must derive from Object
        _ptr = target;
        _slot = object->instanceId();
        _generation = object->generation();
    }

    T* _ptr = nullptr;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

// Ref<Base> -> Ref<Derived> when the target is a Derived (null otherwise).
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        const uint64_t v = (static_cast<uint64_t>(r.slot()) << 32) ^ r.generationValue();
        if constexpr (sizeof(size_t) >= sizeof(uint64_t)) return static_cast<size_t>(v);
        // A 32-bit size_t: both halves count, slots spread by a multiplier.
        return static_cast<size_t>(static_cast<uint32_t>(v >> 32) * 0x9e3779b1u ^ static_cast<uint32_t>(v));
    }
};
