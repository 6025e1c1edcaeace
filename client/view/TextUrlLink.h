// TextUrlLink: opens its address in the external browser when its scene object is clicked. The
// address is scene data; engine::Url refuses anything but http(s) and logs why.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace Client {

class TextUrlLink final : public engine::Behaviour {
public:
    std::string url;  // http:// or https:// address

    template <class V>
    void Reflect(V& v) {
        v("url", url);
    }

    void OnPointerClick(const engine::PointerEventData& event) override;
};

}  // namespace Client
