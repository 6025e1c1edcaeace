/*
 * Opens the component's url when it is clicked and logs a warning with the address if Open reports
 * failure.
 */
#include "client/view/TextUrlLink.h"

#include "engine/core/Log.h"
#include "engine/core/Url.h"
#include "engine/scene/Reflection.h"

namespace Client {

GS_REGISTER_COMPONENT(TextUrlLink);

void TextUrlLink::OnPointerClick(const engine::PointerEventData&) {
    if (!engine::Url::Open(url)) engine::Log::Warning("TextUrlLink: could not open \"" + url + "\"", name());
}

}  // namespace Client
