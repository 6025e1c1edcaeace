#pragma once
// engine/ecs: the entity-component-system framework the game's systems run on, and its UI event
// add-on. Standard library only; single-threaded (one world is used from one thread).
//
// WHAT IT DOES
//   A World holds entities (int ids) and their components (plain structs, at most one of a type per
//   entity). Filters list the entities that have some component types and lack others. Systems (a
//   pipeline) run the game's systems in a fixed order each frame, remove one-frame components at
//   fixed positions, and fill each system's fields (world, filters, services) before the first run.
//
// DESIGN DECISIONS
//   - Storage is a sparse set per component type: a dense array of components plus an entity ->
//     slot index as long as the entity capacity. Get/Has are one bounds check and one load; a
//     removal moves the last component into the hole, so pools stay packed. Pools and filters are
//     found by a per-type index into a vector, never by hashing.
//   - Get<T>(e) is get-or-add. Removing an entity's last component destroys the entity; destroying
//     an entity removes all its components. Empty structs are tags: membership only, no storage.
//   - Reset: a type may declare `static void AutoReset(T&)` (or a member `void AutoReset(T&)`). It
//     runs on every new storage slot and on every removal; types without one become `T{}` on
//     removal. Removed slots keep their (reset) values for reuse, so once capacities are reached no
//     operation allocates, and a std::string member keeps its buffer.
//   - Handles: an entity id is an unchecked int, valid during the current iteration. To keep a
//     reference across frames, store an EntityHandle (id, 16-bit generation, world) from
//     world.Pack(e) and check IsAlive()/Unpack() before use. Destroy advances the slot's generation
//     (65535 wraps to 1; 0 never matches); freed slots are reused last freed first. Worlds are
//     named by a (slot, serial) in a process-wide table, so a handle whose world is gone - even
//     deleted - reports dead instead of touching freed memory.
//   - Filters keep a dense entity array and, next to each entity, the pool slot of each included
//     component (kept current as pools move slots). `for (auto e : filter)` yields a Filter::Item
//     (entity + position, converts to int); filter.Get1(item) reads the cached slot: two sequential
//     arrays and the data, no lookup. With a plain int, Get1(e) goes through the pool (get-or-add).
//     While a range-for (or a Lock()) is running, entries and exits are queued and applied when the
//     outermost iteration ends: index and count stay fixed, nested loops included.
//   - Misuse (a dead or out-of-range entity, a destroyed world, Run before Init) is skipped and, with
//     debug checks on (no NDEBUG; the project's Release builds keep them), reported on stderr as
//     "ecs: ...". A rejected Get returns a scratch value. Queries simply answer "not alive"/false.
//   - Injection without reflection: a system lists its fields once in
//     `template <class V> void Fields(V& v) { v(_world); v(_filter); v(_sceneData); }`.
//     Fields are pointers and receive, by type: World* the world; Filter<...>* the world's filter
//     (created on demand); Pool<T>* the pool; any other T* the first object given to
//     Systems::Inject, in registration order, assignable to T* (so an interface-typed field gets its
//     implementation). Objects are keyed by run-time type: injecting a second object of the same
//     type replaces the first in place. A field nothing satisfies makes Systems::Init throw
//     std::runtime_error naming the system and the field type. Leave a field out of Fields, or list
//     it as v(NoInject(_field)), to exclude it. Fields() must be public: a private one cannot be
//     seen and the system would get nothing. Init hooks run after every system has been filled.
//   - Capacities (WorldConfig): 4 components per entity and 8 entities per filter initially, the
//     rest configurable; everything doubles on demand.
//   - UI add-on (engine/ecs/ui): event components (click, pointer-down, drag, slider change, ...),
//     each with the widget's name; UiEmitter posts them on new entities; InjectUi(systems, emitter)
//     connects it, makes it injectable and registers their one-frame removals at the pipeline's end.
//
// EXAMPLE
//   struct Position { float x = 0, y = 0; };
//   struct Velocity { float x = 0, y = 0; };
//   struct HitEvent { int amount = 0; };                        // one-frame event
//
//   class MoveSystem : public ecs::IRunSystem {
//       ecs::Filter<ecs::Inc<Position, Velocity>>* _filter = nullptr;
//       SceneData* _sceneData = nullptr;                        // injected by type
//   public:
//       template <class V> void Fields(V& v) { v(_filter); v(_sceneData); }
//       void Run() override {
//           for (auto e : *_filter) {             // e: Filter::Item, converts to the int id
//               Position& p = _filter->Get1(e);
//               const Velocity& vel = _filter->Get2(e);
//               p.x += vel.x * _sceneData->dt; p.y += vel.y * _sceneData->dt;
//           }
//       }
//   };
//
//   ecs::World world;
//   ecs::Systems systems(world);
//   systems.Add<MoveSystem>().OneFrame<HitEvent>().Inject(sceneData);
//   ecs::InjectUi(systems, uiEmitter);
//   systems.Init();                      // throws if a field cannot be injected
//   int e = world.NewEntity();
//   world.Get<Velocity>(e).x = 1;        // get-or-add
//   ecs::EntityHandle h = world.Pack(e); // keep this across frames, not `e`
//   systems.Run();                       // every frame
//   systems.Destroy();                   // then the world (or let the destructors do it, pipeline first)

#include "engine/ecs/DebugChecks.h"
#include "engine/ecs/EntityHandle.h"
#include "engine/ecs/FieldInjector.h"
#include "engine/ecs/Filter.h"
#include "engine/ecs/Pool.h"
#include "engine/ecs/SystemHooks.h"
#include "engine/ecs/Systems.h"
#include "engine/ecs/World.h"
#include "engine/ecs/WorldConfig.h"
#include "engine/ecs/WorldRef.h"
#include "engine/ecs/ui/InjectUi.h"
#include "engine/ecs/ui/UiEmitter.h"
#include "engine/ecs/ui/UiEvents.h"
