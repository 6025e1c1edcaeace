// Fuzz target: the --input script parser. Any text is either refused with a line-numbered error or
// parses to entries that format and parse back to the same entries.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::InputScript::ParseResult parsed = engine::InputScript::Parse(text, "fuzz");
    if (!parsed) {
        if (parsed.error.rfind("fuzz:", 0) != 0) {
            std::fprintf(stderr, "fuzz_input_script: an error that does not say where: %s\n",
                         parsed.error.c_str());
            std::abort();
        }
        return 0;
    }
    const std::string written = parsed.script->ToText();
    const engine::InputScript::ParseResult back = engine::InputScript::Parse(written, "written");
    if (!back || back.script->Entries() != parsed.script->Entries()) {
        std::fprintf(stderr, "fuzz_input_script: the script changed in a round trip: %s\n%s\n",
                     back ? "" : back.error.c_str(), written.c_str());
        std::abort();
    }
    return 0;
}
