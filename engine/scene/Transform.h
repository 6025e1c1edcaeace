// Transform: position, rotation and scale of a GameObject relative to its parent, and the object
// hierarchy (parent and ordered children). Every GameObject has exactly one, created with it and
// destroyed with it.
//
// World values are derived from the local ones through the parent chain and cached: changing a
// local value marks the subtree dirty, reading a world value recomputes only what is dirty.
// Scale in world space is "lossy": with rotated non-uniform parents it is an approximation, as
// there is no exact per-axis scale for a skewed matrix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    // ---- local values (relative to the parent) ----------------------------------------------
    const Vector3& localPosition() const { return _localPosition; }
    const Quaternion& localRotation() const { return _localRotation; }
    const Vector3& localScale() const { return _localScale; }
    // Setting the value a transform already holds (bit for bit) is no change: nothing is marked.
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);  // normalised on the way in
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;  // degrees
    void SetLocalEulerAngles(const Vector3& degrees);

    // ---- world values -------------------------------------------------------------------------
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;  // degrees
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;

    // Unit axes of this transform in world space (+Z forward, +X right, +Y up).
    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    Vector3 TransformPoint(const Vector3& local) const;  // local point -> world point
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;  // rotation only, length kept
    Vector3 InverseTransformDirection(const Vector3& world) const;
    Vector3 TransformVector(const Vector3& local) const;  // rotation and scale

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    // Turns so that forward points at `target` (world), with up as close to `worldUp` as possible.
    void LookAt(const Vector3& target, const Vector3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vector3& worldUp = math::kUp);

    // ---- hierarchy ----------------------------------------------------------------------------
    Transform* parent() const { return _parent; }
    Transform& root();
    const std::vector<Transform*>& children() const { return _children; }
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    // Re-parents (null: becomes a root of its current scene). With worldPositionStays the world
    // position, rotation and (as far as possible) scale are kept; otherwise the local values are.
    // The object joins the parent's scene; becoming active or inactive through the move runs
    // OnEnable / OnDisable. Parenting to itself or a descendant is refused with an error.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Direct child by name, or a path of names "a/b/c" below this transform; null when missing.
    Transform* Find(std::string_view path) const;
    void DetachChildren();

    // Set whenever the world placement of this transform changes (also through a parent); the
    // engine never clears it: modules that sync to it (physics, render) clear it themselves, after
    // reading the world values they sync (clearing it on a transform whose world values were not
    // read since the change could leave a later change of an ancestor unflagged on it).
    bool hasChanged = true;

    // Bumped whenever any transform's placement (or any object's layer) changes, anywhere. Lets a
    // module that mirrors the scene skip a full pass when nothing moved since its last one.
    static uint64_t changeStamp();
    // changeStamp() as it was after the last change of this transform's own placement or layer (a
    // move through a parent included, unless this transform was already stale). A module that
    // read the world values of everything it mirrors when changeStamp() was S need only look again
    // at what has moveStamp() > S.
    uint64_t moveStamp() const { return _moveStamp; }
    // Bumped whenever a live transform is given another parent (SetParent). A root found by
    // root() stays the root of that transform while this is unchanged; objects destroyed meanwhile
    // took their whole subtree with them.
    static uint64_t parentStamp();

    // Asks the memory system for the lines a write of local values touches, ahead of the write:
    // code about to set many scattered transforms (an animator's bones) prefetches them first, so
    // that their cache misses overlap instead of queueing one behind the other. Changes nothing.
    // Takes the address of a transform that may already be gone: a prefetch never faults.
    static void PrefetchForWrite(const Transform* t);
    // The same for a read of the world position (its dirty flag and the matrix's last column).
    static void PrefetchForRead(const Transform* t);

private:
    friend class GameObject;
    friend class SceneRuntime;
    Transform() = default;
    void MarkDirty();
    void UpdateWorld() const;
    void MarkLayerChanged();

    // Next to hasChanged and the local values: a write to a transform touches one cache line.
    mutable bool _dirty = true;
    // Set by a pass of MarkDirty over the children, cleared when a child is brought up to date or
    // added: while set, every descendant is stale and flagged and a move need not visit them.
    mutable bool _childrenStale = false;
    uint64_t _moveStamp = 0;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable Matrix4 _world{1.0f};
    mutable Quaternion _worldRotation{1, 0, 0, 0};
};

// The first and last byte of what a local write touches, as offsets: the pointer is never
// dereferenced, so a stale one is harmless (and invisible to the sanitizers).
inline void Transform::PrefetchForWrite(const Transform* t) {
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kFirst = offsetof(Transform, hasChanged);
    constexpr size_t kLast = offsetof(Transform, _localScale) + sizeof(Vector3) - 1;
#pragma GCC diagnostic pop
    const char* p = reinterpret_cast<const char*>(t);
    __builtin_prefetch(p + kFirst, 1);
    __builtin_prefetch(p + kLast, 1);
#else
    (void)t;
#endif
}

inline void Transform::PrefetchForRead(const Transform* t) {
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr size_t kFlag = offsetof(Transform, _dirty);
    constexpr size_t kColumn = offsetof(Transform, _world) + 3 * sizeof(Vector4);
#pragma GCC diagnostic pop
    const char* p = reinterpret_cast<const char*>(t);
    __builtin_prefetch(p + kFlag);
    __builtin_prefetch(p + kColumn);
#else
    (void)t;
#endif
}

}  // namespace engine

#include "engine/scene/GameObject.h"  // Component's shortcuts need GameObject complete
