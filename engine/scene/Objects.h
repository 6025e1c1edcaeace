// engine/scene: the object model the game runs on.
//
// What it provides
//   GameObject / Transform / Component / Behaviour   objects, hierarchy, hooks  (GameObject.h, Behaviour.h)
//   Ref<T>                                           weak references that notice destruction (Ref.h)
//   Reflection                                       fields listed once: load, copy, inspect (Reflection.h)
//   Assets, AssetRef<T>                              JSON assets by path, cached, kinds per type (Assets.h)
//   Template, Instantiate                            object trees copied into scenes (Template.h)
//   Scene, SceneManager                              scenes by name, replacement after the frame
//   Coroutine, Tweens                                frame-spanning routines, transform tweens
//   EngineModule                                     how physics, nav, anim, render, ui plug in
//   SceneRuntime                                     what the app loop calls each frame
//
// Design decisions
// - Single-threaded: every call happens on the main thread; nothing locks.
// - Objects are owned by the engine (a GameObject owns its components; scenes own their roots,
//   a parent its children). Game code holds raw pointers only within a frame and Ref<T> across.
// - Destroy is deferred to the end of the frame so iteration in Update never sees a freed object;
//   the update list tolerates additions and removals while it runs.
// - No module below engine/app depends on physics, render & co.: those register an EngineModule.
// - Files are JSON with the code's field names; defaults come from constructors; an unknown field is
//   an error naming the file and the JSON pointer.
#pragma once

#include "engine/scene/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/scene/Coroutine.h"
#include "engine/scene/EngineModule.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneRuntime.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Tween.h"
