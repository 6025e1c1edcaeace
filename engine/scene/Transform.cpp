/*
 * Keeps local position, rotation and scale as the source of truth and derives world values from
 * them on demand. World setters convert their argument through the parent into a local value, and
 * a changed local value goes through MarkDirty, which flags the subtree downwards. World getters
 * go through UpdateWorld, which pulls fresh values from the ancestors first. The two passes share
 * the _dirty, hasChanged and _childrenStale flags, which let MarkDirty stop early. Hierarchy edits
 * work on the parent's child list or, for a transform with no parent, on the scene's root list,
 * and SetParent finishes by handing over to SceneRuntime for activation.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRuntime.h"

namespace engine {

namespace {

// An axis whose divisor is practically zero gives 0 instead of infinity or NaN. In SetParent this
// means that a child moved under a parent flattened on one axis gets local scale 0 there.
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
    Vector3 r;
    for (int i = 0; i < 3; ++i) r[i] = std::abs(b[i]) > 1e-12f ? a[i] / b[i] : 0.0f;
    return r;
}

// Euler degrees (Z, then X, then Y applied: q = Ry * Rx * Rz) from a rotation, each in [0, 360).
Vector3 ToEulerDegrees(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(q);  // m[column][row]
    const float m12 = m[2][1];
    // Rounding can push the matrix element slightly past 1, where arcsine would give NaN, hence
    // the clamp. Pitch comes out within -90 to 90, so after the wrap below it reads as 0 to 90 or
    // 270 to 360.
    float x = pmath::Asin(std::clamp(-m12, -1.0f, 1.0f));
    float y, z;
    // The threshold is reached within about 0.08 degrees of straight up or down, where both
    // arguments of each Atan2 approach zero and yaw and roll become noise.
    if (std::abs(m12) < 0.999999f) {
        y = pmath::Atan2(m[2][0], m[2][2]);
        z = pmath::Atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep roll at zero.
        y = pmath::Atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    Vector3 deg = Vector3(x, y, z) * math::kRad2Deg;
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        if (deg[i] < 0) deg[i] += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, outside the promised range.
        // Snapping also makes an angle a hair below zero read as 0: -30 becomes 330, but -0.00001
        // becomes 0.
        if (deg[i] >= 359.9999f) deg[i] = 0;
    }
    return deg;
}

}  // namespace

namespace {
// Shared by all transforms and incremented before use, so the first change gets stamp 1 and a
// moveStamp of 0 means never marked.
uint64_t g_changeStamp = 0;
uint64_t g_parentStamp = 0;

// Bit for bit the value already held: writing it would change nothing, so nothing is marked.
template <class T>
bool Same(const T& a, const T& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bits are what is compared, not values
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

uint64_t Transform::changeStamp() {
    return g_changeStamp;
}
uint64_t Transform::parentStamp() {
    return g_parentStamp;
}
// A layer does not affect the matrices, so only the stamps move; the world cache and hasChanged
// stay as they are.
void Transform::MarkLayerChanged() {
    _moveStamp = ++g_changeStamp;
}

void Transform::MarkDirty() {
    _moveStamp = ++g_changeStamp;
    // Already stale and flagged: so is the whole subtree. A child is brought up to date only
    // after its parent (UpdateWorld reads the parent first), a transform starts stale and flagged,
    // and hasChanged is cleared only once the world values were read (see the header). Without
    // this stop, moving the root of a deep tree several times a frame walks the tree each time.
    if (_dirty && hasChanged) return;
    _dirty = true;
    hasChanged = true;
    // Every child stale and flagged since this transform's last pass over them (none brought up
    // to date since, none added): their subtrees are too, and would each stop at once.
    if (_childrenStale) return;
    for (Transform* child : _children) child->MarkDirty();
    _childrenStale = true;
}

// Runs inside const getters yet writes the mutable cache, here and in stale ancestors, so even
// plain reads of one tree from several threads need synchronising.
void Transform::UpdateWorld() const {
    if (!_dirty) return;
    // Scale applies first, then rotation, then translation. With scale 2, a 90 degree turn about Y
    // and position (5,0,0), the local point (1,0,0) goes to (2,0,0), (0,0,-2) and finally
    // (5,0,-2).
    Matrix4 local = glm::translate(Matrix4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(Matrix4(1.0f), _localScale);
    if (_parent != nullptr) {
        // If the flag stayed set, the parent's next MarkDirty would skip its children and this one
        // would go on returning its old world values.
        _parent->_childrenStale = false;  // this child is about to be up to date
        _world = _parent->localToWorldMatrix() * local;
        // Rotation is chained separately because a matrix with scale, possibly skewed, does not
        // give it back directly. Normalising stops rounding errors from growing down a deep chain.
        _worldRotation = glm::normalize(_parent->rotation() * _localRotation);
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    // The test is on bits, so replacing 0.0 by -0.0 does mark the subtree.
    if (Same(p, _localPosition)) return;
    _localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    const float len = glm::length(q);
    // A quaternion of near-zero length has no direction to normalise and becomes the identity.
    // Normalising before the comparison means that passing (2,0,0,0) to an unrotated transform
    // counts as no change.
    const Quaternion r = len > 1e-12f ? q / len : Quaternion(1, 0, 0, 0);
    if (Same(r, _localRotation)) return;
    _localRotation = r;
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    if (Same(s, _localScale)) return;
    _localScale = s;
    MarkDirty();
}
Vector3 Transform::localEulerAngles() const {
    return ToEulerDegrees(_localRotation);
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(math::Euler(degrees));
}

Vector3 Transform::position() const {
    UpdateWorld();
    return Vector3(_world[3]);
}
Quaternion Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}
Vector3 Transform::lossyScale() const {
    // Multiplies local scales up the whole chain on each call, ignoring rotations; unlike position
    // and rotation, the result is not cached.
    return _parent != nullptr ? _parent->lossyScale() * _localScale : _localScale;
}
void Transform::SetPosition(const Vector3& p) {
    if (_parent == nullptr) {
        SetLocalPosition(p);
        return;
    }
    // For a parent at (10,0,0) with scale 2 and no rotation, world (14,0,0) is stored as local
    // (2,0,0).
    SetLocalPosition(Vector3(glm::inverse(_parent->localToWorldMatrix()) * Vector4(p, 1.0f)));
}
void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent's inverse must multiply from the left.
    SetLocalRotation(_parent != nullptr ? glm::inverse(_parent->rotation()) * q : q);
}
Vector3 Transform::eulerAngles() const {
    return ToEulerDegrees(rotation());
}
void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(math::Euler(degrees));
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // The order is free, since each conversion depends on the parent alone. When both values
    // change, the second MarkDirty stops at its first check.
    SetPosition(p);
    SetRotation(q);
}
// The reference points at the cache, whose contents change when it is recomputed after a move;
// copy the matrix to keep a value.
const Matrix4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return _world;
}
Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::forward() const {
    return rotation() * math::kForward;
}
Vector3 Transform::right() const {
    return rotation() * math::kRight;
}
Vector3 Transform::up() const {
    return rotation() * math::kUp;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& local) const {
    return rotation() * local;
}
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(rotation()) * world;
}
Vector3 Transform::TransformVector(const Vector3& local) const {
    // A fourth component of 0 drops the translation, which TransformPoint keeps by using 1.
    return Vector3(localToWorldMatrix() * Vector4(local, 0.0f));
}

void Transform::Translate(const Vector3& delta, Space space) {
    // Self follows this transform's axes, but the distance is in world units, as
    // TransformDirection leaves scale out.
    if (space == Space::Self)
        SetPosition(position() + TransformDirection(delta));
    else
        SetPosition(position() + delta);
}
void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion r = math::Euler(eulerDegrees);
    if (space == Space::Self)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    // A target at practically the same position gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent != nullptr) t = t->_parent;
    return *t;
}
Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? _children[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (_parent != nullptr) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return static_cast<int>(it - _parent->_children.begin());
    }
    const Scene* scene = gameObject().scene();
    if (scene == nullptr) return 0;
    const auto& roots = scene->rootObjects();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index counts positions after the item was removed: moving A to 1 in A, B, C gives B,
        // A, C. Out-of-range values clamp to the ends, which SetAsLastSibling relies on.
        const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    if (_parent != nullptr)
        move(_parent->_children, this);
    else if (Scene* scene = gameObject().scene())
        move(SceneRuntime::RootList(*scene), &gameObject());
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // Accepting a descendant would close a loop in the parent chain, and walks such as root()
    // would never end.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Error("Transform.SetParent: cannot parent an object to itself or to one of its descendants",
                   name());
        return;
    }
    Scene* from = gameObject().scene();
    Scene* to = parent != nullptr ? parent->gameObject().scene() : from;
    if (from != nullptr && to != nullptr && from->isLive() != to->isLive()) {
        Log::Error("Transform.SetParent: cannot move an object between a template and a live scene", name());
        return;
    }
    // Must be read before unlinking, because world values are computed through the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    // Unlink from the old place.
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (from != nullptr) {
        auto& roots = SceneRuntime::RootList(*from);
        roots.erase(std::remove(roots.begin(), roots.end(), &gameObject()), roots.end());
    }
    _parent = parent;
    ++g_parentStamp;
    if (parent != nullptr) {
        parent->_children.push_back(this);
        // The new child may be up to date, so the parent can no longer claim that all its children
        // are stale.
        parent->_childrenStale = false;
    } else if (to != nullptr)
        SceneRuntime::RootList(*to).push_back(&gameObject());
    if (to != from && to != nullptr) SceneRuntime::SetSceneOfTree(gameObject(), *to);

    if (worldPositionStays) {
        if (parent != nullptr) {
            // The fields are written directly so that the subtree is marked once, below. That mark
            // is also needed when local values are kept, since the new parent alone changes the
            // world placement.
            _localPosition = Vector3(glm::inverse(parent->localToWorldMatrix()) * Vector4(worldPos, 1.0f));
            _localRotation = glm::normalize(glm::inverse(parent->rotation()) * worldRot);
            _localScale = SafeDivide(worldScale, parent->lossyScale());
        } else {
            _localPosition = worldPos;
            _localRotation = worldRot;
            _localScale = worldScale;
        }
    }
    MarkDirty();
    // Comes last so that enable and disable hooks see the final parent, scene and placement.
    SceneRuntime::OnHierarchyActiveChanged(gameObject());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Without the npos case, slash + 1 would wrap to 0 and the last name would be searched for
        // again.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "a//b" equals "a/b", and a path of slashes alone ends at
        // this transform and returns null.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // The first child with the name wins and there is no backtracking: if two are called "a"
        // and only the second has a "b", "a/b" gives null.
        for (const Transform* child : current->_children)
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// Each SetParent call removes the child from this list, so the loop takes from the back instead of
// iterating; children A, B, C join the scene roots as C, B, A.
void Transform::DetachChildren() {
    while (!_children.empty()) _children.back()->SetParent(nullptr, true);
}

}  // namespace engine
