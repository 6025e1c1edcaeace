// HotReloadNotice: what hot reload has to say while the game plays, drawn over everything in the
// immediate-mode GUI pass: the offer to reload the scene after a template or the scene's own file
// changed ("Reload scene" / "Later"), and the asset files that are bad right now (their old data
// stays in use). It lives on a persistent object made when hot reload starts. The same messages
// are in the log and on the debug window's inspector page ("Assets").
//
// InstallHotReload registers the --hot-reload option (on in windowed play, off headless by
// default) and the engine module that watches the assets folder.
#pragma once

#include <cstddef>

#include "engine/scene/Behaviour.h"

namespace Client {

class HotReloadNotice final : public engine::Behaviour {
public:
    // The notice stays small and lets taps through except on its buttons: at most this many bad
    // files are listed (the rest are counted), each line and the offer cut at these lengths.
    static constexpr size_t kMaxErrorLines = 3;
    static constexpr size_t kMaxLineChars = 160;
    static constexpr size_t kMaxOfferChars = 120;

    void OnGUI() override;
};

void InstallHotReload();

}  // namespace Client
