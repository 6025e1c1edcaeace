// GdrpSystem: the once-only consent screen. At a lobby set-up it opens the screen when the
// advertising SDK reports that a consent dialog applies and the user has not accepted yet; the
// privacy label of the settings screen opens it at any time. "gdrp.accept" closes every open
// screen, remembers the acceptance in the save and forwards the consent to the SDK.
//
// Check, show and accept run in this order in one run, so a request posted earlier in the frame
// is served in the same frame. There is no decline: the screen stays until accepted.
#pragma once

#include <string_view>

#include "client/components/ConsentComponents.h"
#include "client/components/UiComponents.h"
#include "client/services/AdsService.h"
#include "client/services/NetServiceSaves.h"
#include "client/view/CanvasView.h"
#include "engine/ecs/Ecs.h"

namespace Client {

class GdrpSystem final : public engine::ecs::IRunSystem {
public:
    static constexpr std::string_view kAcceptWidget = "gdrp.accept";

    template <class V>
    void Fields(V& v) {
        v(_world);
        v(_checkFilter);
        v(_showFilter);
        v(_screenFilter);
        v(_clickFilter);
        v(_netServiceSaves);
        v(_adsService);
        v(_canvasView);
    }
    void Run() override;

private:
    void CheckShow();
    void Show();
    void Accept();
    bool AcceptClicked();

    engine::ecs::World* _world = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<GdrpCheckShowCmd>>* _checkFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<GdrpScreenShowCmd>>* _showFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<GdrpScreen>>* _screenFilter = nullptr;
    engine::ecs::Filter<engine::ecs::Inc<engine::ecs::UiClickEvent>>* _clickFilter = nullptr;
    NetServiceSaves* _netServiceSaves = nullptr;
    AdsService* _adsService = nullptr;
    CanvasView* _canvasView = nullptr;
};

}  // namespace Client
