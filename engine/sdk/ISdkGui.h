// The few immediate-mode drawing calls the SDK windows (the mediation debugger) need. engine/ui
// implements it over its immediate-mode GUI, so this layer draws without depending on one.
#pragma once

#include <string_view>

namespace engine::sdk {

class ISdkGui {
public:
    virtual ~ISdkGui() = default;
    // Opens a window. Returns false when it is collapsed (skip its contents; EndWindow is still
    // due). Sets *open to false when the user closes it.
    virtual bool BeginWindow(std::string_view title, bool* open) = 0;
    virtual void EndWindow() = 0;
    virtual void Text(std::string_view text) = 0;
    virtual void Separator() = 0;
    virtual bool Button(std::string_view label) = 0;  // true in the frame it is pressed
};

}  // namespace engine::sdk
