#include "client/systems/GdrpSystem.h"

namespace Client {

void GdrpSystem::Run() {
    CheckShow();
    Show();
    Accept();
}

void GdrpSystem::CheckShow() {
    for (auto e : *_checkFilter) {
        // Before the SDK has initialised needShowGdrp is still false: the next lobby asks again.
        if (_adsService->needShowGdrp() && !_netServiceSaves->isGdrpFirstShow)
            _world->Get<GdrpScreenShowCmd>(_world->NewEntity());
        _world->DestroyEntity(e);
    }
}

void GdrpSystem::Show() {
    for (auto e : *_showFilter) {
        _world->Get<GdrpScreen>(_world->NewEntity());
        _canvasView->ShowGdrpScreen(true);
        _world->DestroyEntity(e);
    }
}

bool GdrpSystem::AcceptClicked() {
    for (auto e : *_clickFilter)
        if (_clickFilter->Get1(e).widgetName == kAcceptWidget) return true;
    return false;
}

void GdrpSystem::Accept() {
    if (_screenFilter->Count() == 0 || !AcceptClicked()) return;
    for (auto e : *_screenFilter) {
        // Persisted with the next save write (level change, focus loss, quit).
        _netServiceSaves->isGdrpFirstShow = true;
        _canvasView->ShowGdrpScreen(false);
        // Once per open screen: two openings forward the consent twice.
        _adsService->SetHasUserConsent(true);
        _world->DestroyEntity(e);
    }
}

}  // namespace Client
