// The stb implementations for a target without Debian's libstb (the browser
// and ARM64 builds turn JB_STB_IMPLEMENTATION on) and for the fuzz build,
// which needs them compiled with its sanitizers and coverage (symbols defined
// here take precedence over the shared library's). Compiled from the
// system's stb headers, so font.cpp and texture.cpp read fonts and images the
// same way on every target. Natively this file is empty: libstb carries the
// code there.
// Pictures are PNG only (texture.cpp refuses anything without the PNG
// signature before stb sees it) and come from memory, so the other formats'
// decoders and stb's file reading are left out: the browser downloads less.
#ifdef JB_STB_IMPLEMENTATION

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#include <stb_truetype.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#endif
