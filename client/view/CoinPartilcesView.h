// CoinPartilcesView: the scene side of flying coins. Icons are copies of a template per coin
// kind, made as children of `parent`, and fly to the coin counter of their kind. The flight's
// shape over its one second of clock time is the editor-set curve.
#pragma once

#include <vector>

#include "engine/render/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Client {

class CoinPartilcesView final : public engine::Behaviour {
public:
    // Flight progress over the flight clock: keys joined by straight lines, held flat before the
    // first key and after the last.
    struct MoveCurve {
        struct Key {
            float time = 0;   // seconds of flight clock
            float value = 0;  // progress, 0 at the start point, 1 at the target
            template <class V>
            void Reflect(V& v) {
                v("time", time);
                v("value", value);
            }
        };
        std::vector<Key> keys{{0, 0}, {1, 1}};  // sorted by time

        float Evaluate(float time) const;
        template <class V>
        void Reflect(V& v) {
            v("keys", keys);
        }
    };

    engine::Ref<engine::Transform> parent;                        // icons are made as its children
    std::vector<engine::Ref<engine::Transform>> prefabs;          // icon template per coin kind
    std::vector<engine::Ref<engine::Transform>> targetPositions;  // flight target per coin kind
    MoveCurve moveCurve;
    engine::Ref<engine::Camera> uiCamera;    // for rewards placed in the 3D scene only
    engine::Ref<engine::Camera> mainCamera;  // for rewards placed in the 3D scene only

    template <class V>
    void Reflect(V& v) {
        v("parent", parent);
        v("prefabs", prefabs);
        v("targetPositions", targetPositions);
        v("moveCurve", moveCurve);
        v("uiCamera", uiCamera);
        v("mainCamera", mainCamera);
    }
};

}  // namespace Client
