// ISdkGui over Dear ImGui: how the SDK windows (the mediation debugger) are drawn in the GUI pass.
#pragma once

#include "engine/sdk/ISdkGui.h"

namespace engine::sdk {

class ImGuiSdkGui final : public ISdkGui {
public:
    bool BeginWindow(std::string_view title, bool* open) override;
    void EndWindow() override;
    void Text(std::string_view text) override;
    void Separator() override;
    bool Button(std::string_view label) override;
};

}  // namespace engine::sdk
