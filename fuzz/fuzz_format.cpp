// Any bytes as the format text of OrbString::Format, with arguments of every
// kind the formatter knows (integers of several widths, float, double, text,
// a type whose text is itself formatted). Properties: a format is applied or
// refused with GameError only; the argument-pack and array forms agree; the
// result does not depend on the builder's history, also when an argument's
// text conversion formats on the same thread; a format without braces comes
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/orb_string.h"
#include "host/core/error.h"

namespace {

// An argument whose text is made by a nested Format call on the same thread.
struct Nested {
    std::string ToString() const { return fw::OrbString::Format("<{0}|{1,4}>", 7, "in"); }
};

// A width may be up to 1000000 per item, so a long format of wide items asks
// for gigabytes by design; the harness keeps widths to four digits.
bool HasHugeWidth(std::string_view f) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != ',') continue;
        std::size_t k = i + 1;
        if (k < f.size() && f[k] == '-') ++k;
        std::size_t digits = 0;
        while (k < f.size() && f[k] >= '0' && f[k] <= '9') ++k, ++digits;
        if (digits > 4) return true;
    }
    return false;
}

std::optional<std::string> Try(auto&& call) {
    try {
        return call();
    } catch (const host::GameError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string format(reinterpret_cast<const char*>(bytes), size);
    if (HasHugeWidth(format)) return 0;
    const std::int8_t small = -7;
    const std::uint64_t big = UINT64_MAX;
    const float f = 1.5f;
    const double d = -0.25;
    const std::string nestedText = Nested{}.ToString();

    const auto pack = Try([&] { return fw::OrbString::Format(format, 42, small, big, f, d, "txt", Nested{}); });
    // The same again, the builder now holding the previous result.
    const auto again = Try([&] { return fw::OrbString::Format(format, 42, small, big, f, d, "txt", Nested{}); });
    if (pack != again) std::abort();
    // The nested argument as its plain text gives the same result.
    const auto plain = Try([&] { return fw::OrbString::Format(format, 42, small, big, f, d, "txt", nestedText); });
    if (pack != plain) std::abort();
    // The array form.
    const fw::OrbString::Args args{42, small, big, f, d, "txt", Nested{}};
    const auto array = Try([&] { return fw::OrbString::Format(format, args); });
    if (pack != array) std::abort();

    if (format.find_first_of("{}") == std::string::npos && pack != format) std::abort();
    // Doubled braces stand for themselves.
    if (pack && format.find_first_of("{}") == std::string::npos) {
        const std::string doubled = "{{" + format + "}}";
        if (fw::OrbString::Format(doubled, 1) != "{" + format + "}") std::abort();
    }
    return 0;
}
