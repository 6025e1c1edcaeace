// Tags of the consent screen. They carry no data: the systems only test their presence, each on
// an entity of its own. (The show request itself, GdrpScreenShowCmd, lives in UiComponents.h
// because the settings screen posts it.)
#pragma once

namespace Client {

// Asks whether the consent screen must be shown; posted at every lobby set-up.
struct GdrpCheckShowCmd {};

// The consent screen is open: one entity per opening, so two openings need one accept.
struct GdrpScreen {};

}  // namespace Client
