// Any bytes as JSON text. Properties: the reader never crashes and agrees
// with nlohmann-json on what is JSON (beyond its 64-level nesting bound,
// which nlohmann has not); a text it reads, written out by the writer and read
// back, is written the same again; and nlohmann reads the written text as
// the same document as the original (numbers compared by value).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "host/core/json.h"
#include "host/core/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    host::Value v;
    std::string detail;
    const bool ok = host::TryParseJsonValue(text, v, detail);
    if (!ok && detail == "nested deeper than 64 levels") return 0;
    // nlohmann's accept() leaves out its own checks that the replaced reader
    // had (numbers beyond a double's range), so the document parse decides.
    const nlohmann::json theirs = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (ok == theirs.is_discarded()) std::abort();
    if (!ok) return 0;
    for (const int indent : {-1, 2}) {
        const std::string written = host::json::Write(v, indent);
        host::Value again;
        if (!host::TryParseJsonValue(written, again, detail)) std::abort();
        if (host::json::Write(again, indent) != written) std::abort();
        if (nlohmann::json::parse(written) != theirs) std::abort();
    }
    return 0;
}
