// Base of everything that lives in a scene (GameObject and every Component) and the free
// functions that create and destroy such objects.
//
// Every Object owns one slot of a process-wide slot table. A slot carries a generation that
// advances when its object dies, so a weak reference (Ref<T>, Ref.h) is just slot + generation +
// pointer and can tell, without owning anything, whether its target still exists. Slot 0 is never
// handed out so that a zero slot means "no target".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;

namespace detail {

struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;  // never 0, so a default Ref (generation 0) never matches
};

// Process-wide; grows on demand and never shrinks, so slot indices stay valid.
inline std::vector<ObjectSlot>& ObjectSlots() {
    // Never freed, so objects released during static teardown can still clear their slot.
    static auto* slots = new std::vector<ObjectSlot>(1);  // slot 0 stays empty: it means "no target"
    return *slots;
}

inline bool IsAlive(uint32_t slot, uint32_t generation) {
    const auto& slots = ObjectSlots();
    return slot != 0 && slot < slots.size() && slots[slot].generation == generation &&
           slots[slot].object != nullptr;
}

}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among living objects; reused (with a new generation) after the object dies.
    uint32_t instanceId() const { return _slot; }
    uint32_t generation() const { return _generation; }

    // The GameObject's name; a component reports its GameObject's name.
    virtual const std::string& name() const = 0;

    // True between Destroy() and the end of the frame, when the object actually goes away.
    bool isDestroyPending() const { return _destroyPending; }

private:
    friend class SceneRuntime;
    friend void Destroy(Object*);
    uint32_t _slot = 0;
    uint32_t _generation = 0;
    bool _destroyPending = false;
    bool _destroying = false;  // its destroy hooks are running; further destroy calls are ignored
};

// Destroys a GameObject (with its children) or a single Component at the end of the current
// frame: OnDisable (when it was enabled and active), then OnDestroy, children before parents'
// remaining components are gone. Null and already-pending objects are ignored. Destroying a
// Transform is refused with an error (destroy its GameObject instead).
void Destroy(Object* object);
// The same, at once. For tools and tests; game code uses Destroy.
void DestroyImmediate(Object* object);

}  // namespace engine
