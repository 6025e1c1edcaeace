// A structural check of TrueType data before the rasteriser sees it. The rasteriser trusts every
// offset and count in the file (an empty or truncated file, a table running past the end, a glyph
// whose points run past its data or a composite glyph that contains itself all read out of bounds
// or recurse without end), so a font is checked fully first: the collection and table directories,
// the tables it reads (head, maxp, hhea, hmtx, loca, glyf, cmap) against their sizes, the Unicode
// character maps, and every glyph's outline data and components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// True when `data` (a .ttf, or a .ttc whose first face is used) is safe to hand to the rasteriser;
// otherwise false with `why` saying what is wrong ("the table directory runs past the end").
bool CheckFontData(const uint8_t* data, std::size_t size, std::string& why);

}  // namespace engine
