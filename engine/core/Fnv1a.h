// FNV-1a over 64 bits: a quick, stable hash of plain bytes, for noticing change and for cache
// keys. Not for anything an outsider could choose inputs for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

struct Fnv1a {
    uint64_t value = 0xcbf29ce484222325ull;

    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3ull;
    }
    // The object representation of a plain value (padding included: hash only types without it).
    template <class T>
    void Pod(const T& v) {
        Bytes(&v, sizeof v);  // NOLINT(bugprone-sizeof-expression): a pointer is hashed by its value
    }
};

}  // namespace engine
