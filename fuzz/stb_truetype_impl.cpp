// stb_truetype's implementation compiled into the font fuzz target from the
// system's header, with the target's sanitizers and coverage: the library
// the game links (Debian's libstb) is built without them, so the fuzzer
// could not see a bad read inside it. Symbols defined here take precedence
// over the shared library's.
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb_truetype.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
