/*
 * Keeps two bit masks for each layer, one of the layers it collides with and one of the layers it
 * meets only through joints, and fills them from JSON. Setters for pairs go through SetPair, which
 * writes both directions; readers answer an out-of-range layer with false, 0 or an empty name.
 * LoadFromJson builds a fresh matrix, reads the layer names before the pair lists that refer to
 * them, and replaces this one only after the last check has passed.
 */
#include "engine/physics/LayerMatrix.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine::physics {

namespace {

bool InRange(int layer) {
    return layer >= 0 && layer < LayerMatrix::kLayerCount;
}

// Sets or clears the pair in both directions, so the matrix stays symmetric.
void SetPair(std::array<uint32_t, LayerMatrix::kLayerCount>& masks, int a, int b, bool on) {
    // An out-of-range layer is ignored. The test must come first: it guards both the array index
    // and the shift, which is undefined for negative counts and for 32 or more.
    if (!InRange(a) || !InRange(b)) return;
    if (on) {
        // Layers 3 and 5 switched on put bit 5 (32) into masks[3] and bit 3 (8) into masks[5]; for
        // a layer paired with itself both lines write the same bit.
        masks[a] |= 1u << b;
        masks[b] |= 1u << a;
    } else {
        masks[a] &= ~(1u << b);
        masks[b] &= ~(1u << a);
    }
}

const std::string& EmptyName() {
    // Name returns a reference, so the empty result needs storage that outlives the call.
    static const std::string empty;
    return empty;
}

}  // namespace

LayerMatrix::LayerMatrix() {
    // The header gives _masks no initial value, unlike _jointedOnly, which starts at zero.
    _masks.fill(kAllLayers);
}

bool LayerMatrix::Collides(int a, int b) const {
    if (!InRange(a) || !InRange(b)) return false;
    return (_masks[a] >> b) & 1u;
}

void LayerMatrix::SetCollides(int a, int b, bool collide) {
    SetPair(_masks, a, b, collide);
}

uint32_t LayerMatrix::CollisionMask(int layer) const {
    return InRange(layer) ? _masks[layer] : 0u;
}

void LayerMatrix::SetJointedOnly(int a, int b, bool jointedOnly) {
    SetPair(_jointedOnly, a, b, jointedOnly);
}

uint32_t LayerMatrix::JointedOnlyMask(int layer) const {
    return InRange(layer) ? _jointedOnly[layer] : 0u;
}

const std::string& LayerMatrix::Name(int layer) const {
    return InRange(layer) ? _names[layer] : EmptyName();
}

void LayerMatrix::SetName(int layer, std::string name) {
    if (InRange(layer)) _names[layer] = std::move(name);
}

int LayerMatrix::LayerFromName(std::string_view name) const {
    // Unnamed layers hold an empty string, so without this test an empty name would match the
    // first unnamed layer.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (_names[i] == name) return i;
    return -1;
}

bool LayerMatrix::LoadFromJson(std::string_view text, std::string_view assetName, std::string* error) {
    using nlohmann::json;
    auto fail = [&](const std::string& pointer, const std::string& what) {
        if (error) *error = std::string(assetName) + ": " + (pointer.empty() ? "/" : pointer) + ": " + what;
        return false;
    };
    // The last argument turns exceptions off; bad text gives a discarded value instead.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) return fail("", "not valid JSON");
    if (!doc.is_object()) return fail("", "expected an object");

    // Starts with all pairs colliding, so a pair the text does not list loses any earlier setting.
    LayerMatrix next;
    if (doc.contains("layers")) {
        const json& layers = doc["layers"];
        if (!layers.is_object()) return fail("/layers", "expected an object mapping layer numbers to names");
        for (auto it = layers.begin(); it != layers.end(); ++it) {
            const std::string ptr = "/layers/" + it.key();
            int index = -1;
            try {
                size_t used = 0;
                index = std::stoi(it.key(), &used);
                // stoi stops at the first character it cannot use: "8x" gives 8 with one character
                // used out of two, so the key is refused.
                if (used != it.key().size()) index = -1;
            } catch (...) {
                index = -1;
            }
            if (!InRange(index)) return fail(ptr, "expected a layer number 0..31 as key");
            if (!it.value().is_string() || it.value().get<std::string>().empty())
                return fail(ptr, "expected a non-empty layer name");
            const std::string name = it.value().get<std::string>();
            // Names must be unique, or a name in the lists below could stand for two layers.
            if (next.LayerFromName(name) >= 0) return fail(ptr, "layer name '" + name + "' used twice");
            next.SetName(index, name);
        }
    }

    // Names are looked up in `next`, so they mean the layers of the text being read, not those
    // this matrix held before.
    auto layerOf = [&](const json& v, const std::string& ptr, int* out, std::string* why) {
        if (v.is_number_integer()) {
            const int n = v.get<int>();
            if (!InRange(n)) {
                *why = ptr + ": layer number " + std::to_string(n) + " is outside 0..31";
                return false;
            }
            *out = n;
            return true;
        }
        if (v.is_string()) {
            const int n = next.LayerFromName(v.get<std::string>());
            if (n < 0) {
                *why = ptr + ": unknown layer name '" + v.get<std::string>() + "'";
                return false;
            }
            *out = n;
            return true;
        }
        *why = ptr + ": expected a layer name or number";
        return false;
    };
    std::string why;
    auto failWhy = [&]() {
        // The messages of layerOf already carry the JSON pointer, so only the asset name is put in
        // front.
        if (error) *error = std::string(assetName) + ": " + why;
        return false;
    };

    // "ignore" and "jointedOnly": arrays of [layerA, layerB].
    auto readPairs = [&](const char* key, auto&& apply) {
        if (!doc.contains(key)) return true;
        const std::string base = std::string("/") + key;
        const json& list = doc[key];
        if (!list.is_array()) return fail(base, "expected an array of layer pairs");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string ptr = base + "/" + std::to_string(i);
            if (!list[i].is_array() || list[i].size() != 2)
                return fail(ptr, "expected a pair [layerA, layerB]");
            int a = 0, b = 0;
            if (!layerOf(list[i][0], ptr + "/0", &a, &why) || !layerOf(list[i][1], ptr + "/1", &b, &why))
                return failWhy();
            apply(a, b);
        }
        return true;
    };
    if (!readPairs("ignore", [&](int a, int b) { next.SetCollides(a, b, false); })) return false;
    // Leaves the collision bits alone: a pair that is also in "ignore" stays without collision.
    if (!readPairs("jointedOnly", [&](int a, int b) { next.SetJointedOnly(a, b, true); })) return false;
    if (doc.contains("collidesOnlyWith")) {
        const json& only = doc["collidesOnlyWith"];
        if (!only.is_object()) return fail("/collidesOnlyWith", "expected an object of layer -> layer list");
        for (auto it = only.begin(); it != only.end(); ++it) {
            const std::string ptr = "/collidesOnlyWith/" + it.key();
            // Names win over numbers: a layer named "3" is found here before the key is tried as a
            // number.
            int layer = next.LayerFromName(it.key());
            if (layer < 0) {
                // The name lookup has just failed, so this call fails too and serves to fill
                // `why`. The key "14" is then read as layer 14, while "32" and "14x" end with that
                // message.
                if (!layerOf(json(it.key()), ptr, &layer, &why)) {
                    // Keys are strings; a number written as a key arrives as a string too.
                    try {
                        size_t used = 0;
                        layer = std::stoi(it.key(), &used);
                        if (used != it.key().size() || !InRange(layer)) return failWhy();
                    } catch (...) {
                        return failWhy();
                    }
                }
            }
            if (!it.value().is_array()) return fail(ptr, "expected an array of layers");
            uint32_t allowed = 0;
            for (size_t i = 0; i < it.value().size(); ++i) {
                int other = 0;
                if (!layerOf(it.value()[i], ptr + "/" + std::to_string(i), &other, &why)) return failWhy();
                allowed |= 1u << other;
            }
            // With layer 10 listing only layer 8, `allowed` is 256 and layer 10 loses all other
            // pairs, the one with itself included. Bits are only cleared, so a pair removed by
            // "ignore" does not come back, and if layer 8 has its own list without 10, that pair
            // is lost as well.
            for (int other = 0; other < kLayerCount; ++other)
                if (!((allowed >> other) & 1u)) next.SetCollides(layer, other, false);
        }
    }
    *this = std::move(next);
    return true;
}

bool LayerMatrix::LoadFromFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path.string() + ": cannot open the file";
        return false;
    }
    std::stringstream ss;
    // An empty file leaves the text empty, which the parser then reports as not valid JSON.
    ss << in.rdbuf();
    return LoadFromJson(ss.str(), path.string(), error);
}

}  // namespace engine::physics
