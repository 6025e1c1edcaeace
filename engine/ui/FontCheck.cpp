/*
 * Walks a font's bytes from the header through the table directory, the required tables and the
 * character maps to the outlines, and stops at the first fault with a reason. The order matters:
 * the raw reads do no bounds checks, so each step relies on sizes and counts that an earlier step
 * has proved. Glyph locations are checked before outlines are read through them, and the outline
 * pass collects the component lists that the final cycle search walks.
 */
#include "engine/ui/FontCheck.h"

#include <map>
#include <vector>

namespace engine {
namespace {

// Big-endian reads at absolute file offsets. Only Has checks bounds; the others need the range
// proved beforehand.
struct Reader {
    const uint8_t* data;
    std::size_t size;
    // Subtracting after the first test avoids the wrap that offset + length could have.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    uint16_t U16(std::size_t at) const { return static_cast<uint16_t>(data[at] << 8 | data[at + 1]); }
    int16_t S16(std::size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(std::size_t at) const {
        return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
               static_cast<uint32_t>(data[at + 2]) << 8 | data[at + 3];
    }
};

struct Table {
    uint32_t offset = 0, length = 0;
};

// Packs four characters in file order, so "ttcf" becomes 0x74746366 and compares directly with
// U32.
constexpr uint32_t Tag(const char* t) {
    return static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 |
           static_cast<uint32_t>(t[2]) << 8 | static_cast<uint32_t>(t[3]);
}

// The constant false lets a check record its reason and return in one statement.
bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// One cmap subtable at `at` (inside the cmap table [begin, end)).
bool CheckCmapSubtable(const Reader& r, uint64_t at, uint64_t end, std::string& why) {
    if (at + 4 > end) return Fail(why, "a character map runs past the cmap table");
    const uint16_t format = r.U16(at);
    uint64_t length = 0;
    switch (format) {
        case 0:
            length = r.U16(at + 2);
            // A 6-byte header and 256 one-byte glyph ids make 262.
            if (length < 262) return Fail(why, "a format 0 character map is too short");
            break;
        case 4: {
            length = r.U16(at + 2);
            // The length must fit before the segment count is read, as later checks measure
            // against at + length.
            if (at + length > end || length < 16)
                return Fail(why, "a format 4 character map runs past its table");
            const uint32_t segX2 = r.U16(at + 6);
            if (segX2 == 0 || segX2 % 2 != 0)
                return Fail(why, "a format 4 character map has a bad segment count");
            // Four parallel arrays of segX2 bytes, with two padding bytes after the first. For two
            // segments segX2 is 4: they start at 14, 20, 24 and 28 and end at 32.
            const uint64_t ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                           ranges = deltas + segX2;
            if (ranges + segX2 > at + length)
                return Fail(why, "a format 4 character map's segments run past it");
            for (uint32_t i = 0; i < segX2; i += 2) {
                // The range offset counts from its own entry. For codes 65 to 67 and an offset of
                // 4, the last id lies 4 + 2 * 2 = 8 bytes on and takes two bytes more. Rejecting
                // first > last keeps that difference from going negative.
                const uint16_t last = r.U16(ends + i), first = r.U16(starts + i), range = r.U16(ranges + i);
                if (first > last)
                    return Fail(why, "a format 4 character map has a segment that ends before it starts");
                // Glyph ids looked up through the range offset must stay inside the map.
                if (range != 0 && ranges + i + range + 2ull * (last - first) + 2 > at + length)
                    return Fail(why, "a format 4 character map points past its glyph ids");
            }
            return true;
        }
        case 6:
            length = r.U16(at + 2);
            // The entry count at byte 8 is read only once the 10-byte header is known to fit.
            if (at + 10 > end || 10ull + 2ull * r.U16(at + 8) > length)
                return Fail(why, "a format 6 character map runs past its table");
            break;
        case 12:
        case 13:
            if (at + 16 > end) return Fail(why, "a character map runs past the cmap table");
            length = r.U32(at + 4);
            // 64-bit arithmetic keeps a huge group count from wrapping to a small size.
            if (16ull + 12ull * r.U32(at + 12) > length)
                return Fail(why, "a character map's groups run past it");
            break;
        default:
            return Fail(why,
                        "a Unicode character map of format " + std::to_string(format) + " (not supported)");
    }
    if (at + length > end) return Fail(why, "a character map runs past the cmap table");
    return true;
}

}  // namespace

bool CheckFontData(const uint8_t* data, std::size_t size, std::string& why) {
    const Reader r{data, size};
    if (data == nullptr || size < 12) return Fail(why, "the file is empty or too short to be a font");
    uint64_t base = 0;
    if (r.U32(0) == Tag("ttcf")) {
        if (!r.Has(0, 16) || r.U32(8) == 0) return Fail(why, "the font collection's header is cut short");
        // Only the directory moves with base; the table offsets in it still count from the start
        // of the file.
        base = r.U32(12);
        if (!r.Has(base, 12)) return Fail(why, "the font collection points past the end");
    }
    const uint32_t version = r.U32(base);
    if (version == Tag("OTTO")) return Fail(why, "CFF (PostScript) outlines are not supported");
    if (version != 0x00010000u && version != Tag("true"))
        return Fail(why, "not a TrueType font (no sfnt header)");
    const uint16_t tableCount = r.U16(base + 4);
    if (!r.Has(base + 12, 16ull * tableCount)) return Fail(why, "the table directory runs past the end");
    std::map<uint32_t, Table> tables;
    for (uint16_t i = 0; i < tableCount; ++i) {
        const uint64_t at = base + 12 + 16ull * i;
        const Table t{r.U32(at + 8), r.U32(at + 12)};
        // Applies to every listed table, even those not read below, so later code need only
        // compare against a table's length.
        if (!r.Has(t.offset, t.length)) {
            const uint32_t tag = r.U32(at);
            const std::string name{static_cast<char>(tag >> 24), static_cast<char>(tag >> 16 & 0xff),
                                   static_cast<char>(tag >> 8 & 0xff), static_cast<char>(tag & 0xff)};
            return Fail(why, "the '" + name + "' table runs past the end of the file");
        }
        // With a duplicate tag, emplace keeps the first record.
        tables.emplace(r.U32(at), t);
    }
    // Finds a required table and enforces the minimum length that its fixed-position reads below
    // need. Tables with a minimum of 0 are sized later, once the glyph counts are known.
    auto need = [&](const char* name, uint32_t minimum, Table& out) {
        auto it = tables.find(Tag(name));
        if (it == tables.end()) return Fail(why, std::string("no '") + name + "' table");
        if (it->second.length < minimum)
            return Fail(why, std::string("the '") + name + "' table is cut short");
        out = it->second;
        return true;
    };
    Table head, maxp, hhea, hmtx, loca, glyf, cmap;
    if (!need("head", 54, head) || !need("maxp", 6, maxp) || !need("hhea", 36, hhea) ||
        !need("hmtx", 0, hmtx) || !need("loca", 0, loca) || !need("glyf", 0, glyf) || !need("cmap", 4, cmap))
        return false;
    // Scaling to a pixel size divides by this value.
    if (r.U16(head.offset + 18) == 0) return Fail(why, "the font's units per em are 0");
    const int16_t locaFormat = r.S16(head.offset + 50);
    if (locaFormat != 0 && locaFormat != 1) return Fail(why, "the glyph location format is unknown");
    const uint32_t glyphs = r.U16(maxp.offset + 4);
    if (glyphs == 0) return Fail(why, "the font has no glyphs");
    const uint32_t metrics = r.U16(hhea.offset + 34);
    if (metrics == 0 || metrics > glyphs) return Fail(why, "the horizontal metrics count is out of range");
    // The first entries hold advance and bearing, the rest a bearing only: 100 glyphs with 60 full
    // entries need 240 + 80 = 320 bytes. The check above keeps the subtraction from wrapping.
    if (4ull * metrics + 2ull * (glyphs - metrics) > hmtx.length)
        return Fail(why, "the 'hmtx' table is cut short");
    const uint64_t entry = locaFormat == 0 ? 2 : 4;
    if (entry * (glyphs + 1) > loca.length) return Fail(why, "the 'loca' table is cut short");
    std::vector<uint64_t> at(glyphs + 1);
    // One entry more than there are glyphs, since each glyph ends where the next begins. The short
    // format stores half the offset. Never decreasing offsets guarantee that end - begin below
    // cannot wrap.
    for (uint32_t i = 0; i <= glyphs; ++i) {
        at[i] = locaFormat == 0 ? 2ull * r.U16(loca.offset + 2 * i) : r.U32(loca.offset + 4 * i);
        if (at[i] > glyf.length || (i > 0 && at[i] < at[i - 1]))
            return Fail(why, "glyph " + std::to_string(i) + "'s location is outside the 'glyf' table");
    }

    // Character maps: every Unicode one (the rasteriser picks one of them) must be sound.
    const uint64_t cmapEnd = uint64_t(cmap.offset) + cmap.length;
    const uint16_t maps = r.U16(cmap.offset + 2);
    if (4ull + 8ull * maps > cmap.length) return Fail(why, "the character map directory runs past its table");
    bool unicode = false;
    for (uint16_t i = 0; i < maps; ++i) {
        const uint64_t rec = cmap.offset + 4ull + 8ull * i;
        const uint16_t platform = r.U16(rec), encoding = r.U16(rec + 2);
        const bool used = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!used) continue;
        unicode = true;
        // The offset is relative to the cmap table; one past its end fails the subtable's first
        // test.
        if (!CheckCmapSubtable(r, cmap.offset + uint64_t(r.U32(rec + 4)), cmapEnd, why)) return false;
    }
    if (!unicode) return Fail(why, "no Unicode character map");

    // Glyph outlines: points and flags inside each glyph's data; components in range, no cycles.
    std::vector<std::vector<uint16_t>> parts(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) {
        const uint64_t begin = glyf.offset + at[g], end = glyf.offset + at[g + 1];
        if (begin == end) continue;  // no outline (a space)
        const std::string name = "glyph " + std::to_string(g);
        // The contour count and the bounding box take 10 bytes.
        if (end - begin < 10) return Fail(why, name + " is cut short");
        const int16_t contours = r.S16(begin);
        if (contours >= 0) {
            uint64_t p = begin + 10 + 2ull * contours;
            if (p + 2 > end) return Fail(why, name + "'s contours run past its data");
            // The last contour's end point is the highest point index: ends 3 and 7 mean 8 points.
            // Without contours those two bytes belong to the bounding box, so they are not read.
            const uint32_t points = contours == 0 ? 0 : uint32_t(r.U16(p - 2)) + 1;
            // This may step past the end; the flag loop tests p before reading, and the final
            // comparison catches a glyph without points.
            p += 2 + r.U16(p);  // instructions
            uint64_t coordinates = 0;
            for (uint32_t i = 0; i < points;) {
                if (p >= end) return Fail(why, name + "'s point flags run past its data");
                const uint8_t flag = data[p++];
                uint32_t repeat = 1;
                if (flag & 8) {
                    if (p >= end) return Fail(why, name + "'s point flags run past its data");
                    repeat += data[p++];
                }
                // A repeat that runs beyond the last point is cut to the points left.
                const uint32_t n = repeat < points - i ? repeat : points - i;
                // Each axis takes one byte when short, none when unchanged, otherwise two. Flag 1
                // repeated over 4 points therefore needs 4 * (2 + 2) = 16 bytes.
                coordinates += n * ((flag & 2) ? 1 : (flag & 16) ? 0 : 2);
                coordinates += n * ((flag & 4) ? 1 : (flag & 32) ? 0 : 2);
                i += n;
            }
            if (p + coordinates > end) return Fail(why, name + "'s coordinates run past its data");
        } else {
            uint64_t p = begin + 10;
            // Starts with the "more components" bit set so that the first record is read.
            for (uint16_t flags = 0x20; flags & 0x20;) {
                if (p + 4 > end) return Fail(why, name + "'s components run past its data");
                flags = r.U16(p);
                const uint16_t part = r.U16(p + 2);
                if (part >= glyphs) return Fail(why, name + " names a glyph that does not exist");
                parts[g].push_back(part);
                // Flags and glyph index take 4 bytes, the arguments 2 or 4, and an optional
                // transform 2, 4 or 8. Flags 0x21 give 4 + 4 = 8.
                p += 4 + ((flags & 1) ? 4 : 2) +
                     ((flags & 8)      ? 2
                      : (flags & 0x40) ? 4
                      : (flags & 0x80) ? 8
                                       : 0);
                if (p > end) return Fail(why, name + "'s components run past its data");
            }
        }
    }
    // A composite that contains itself (directly or not) would be drawn without end.
    std::vector<uint8_t> state(glyphs, 0);  // 0 new, 1 on the path, 2 done
    // Depth-first search with its own stack, so deeply nested composites cannot exhaust the call
    // stack. Finished glyphs are not walked again, however many composites share them.
    for (uint32_t root = 0; root < glyphs; ++root) {
        if (state[root] != 0 || parts[root].empty()) continue;
        std::vector<std::pair<uint32_t, std::size_t>> stack{{root, 0}};
        state[root] = 1;
        while (!stack.empty()) {
            // These refer into the stack, so they must not be used after emplace_back, which may
            // reallocate it.
            auto& [g, next] = stack.back();
            if (next == parts[g].size()) {
                state[g] = 2;
                stack.pop_back();
                continue;
            }
            const uint32_t child = parts[g][next++];
            // If 5 names 7 and 7 names 5, the walk from 5 meets it again while it is still on the
            // path.
            if (state[child] == 1) return Fail(why, "glyph " + std::to_string(child) + " contains itself");
            if (state[child] == 0) {
                state[child] = 1;
                stack.emplace_back(child, 0);
            }
        }
    }
    return true;
}

}  // namespace engine
