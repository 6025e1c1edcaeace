#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/ecs/Filter.h"
#include "engine/ecs/InjectedObject.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/World.h"
#include "engine/ecs/detail/TypeName.h"

namespace engine::ecs {

// Marks a listed field as not injected: `v(ecs::NoInject(_cache));`. Fields left out of Fields()
// are not injected either; the marker only makes the intent visible next to the others.
template <class T>
struct NoInjectField {
    T* field;
};
template <class T>
NoInjectField<T> NoInject(T& field) {
    return {&field};
}

// The visitor handed to each system's `template <class V> void Fields(V& v)`. Every field passed
// to it must be a pointer and receives, by its type:
//   World*                    the pipeline's world;
//   Filter<Inc<..>, Exc<..>>* the world's filter for that list (created on demand);
//   Pool<T>*                  the world's pool of T;
//   any other T*              the first injected object, in registration order, assignable to T*.
// A field nothing satisfies throws std::runtime_error naming the system and the field type.
class FieldInjector {
public:
    FieldInjector(World& world, const std::vector<InjectedObject>& objects, const std::string& systemName)
        : _world(world), _objects(objects), _systemName(systemName) {}

    void operator()(World*& field) { field = &_world; }

    template <class I, class E>
    void operator()(Filter<I, E>*& field) {
        field = &_world.GetFilter<Filter<I, E>>();
    }

    template <class T>
    void operator()(Pool<T>*& field) {
        field = &_world.GetPool<T>();
    }

    template <class T>
    void operator()(T*& field) {
        field = Find<T>();
        if (!field) {
            throw std::runtime_error("ecs: Systems::Init: cannot inject field of type '" +
                                     detail::TypeName<T*>() + "' in system '" + _systemName +
                                     "': no injected object is assignable to it");
        }
    }

    template <class T>
    void operator()(NoInjectField<T>) {}

    template <class T>
    void operator()(T&) {
        static_assert(std::is_pointer_v<T>, "injectable fields are pointers; wrap others in ecs::NoInject");
    }

private:
    template <class T>
    T* Find() const {
        for (const InjectedObject& object : _objects) {
            if (object.staticType == typeid(T)) return static_cast<T*>(object.object);
            try {
                object.throwAs(object.object);
            } catch (T* assignable) {
                return assignable;
            } catch (...) {
            }
        }
        return nullptr;
    }

    World& _world;
    const std::vector<InjectedObject>& _objects;
    const std::string& _systemName;
};

}  // namespace engine::ecs
