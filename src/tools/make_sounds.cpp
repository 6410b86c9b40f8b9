// jb_make_sounds: writes the game's made sounds (src/game/made_sounds.h:
// synthesised from sine waves and noise, nothing recorded or taken from
// elsewhere) as 16-bit mono WAV files <folder>/<name>.wav, to listen to them
// or to look at them in a sound editor. The game itself makes them at run
// time and ships no sound file.
//
// Usage: jb_make_sounds FOLDER
// Output is deterministic: running the tool again gives the same files.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game/made_sounds.h"
#include "host/audio/audio.h"

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "jb_make_sounds: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jb_make_sounds FOLDER\n");
        return 1;
    }
    const fs::path folder(argv[1]);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "jb_make_sounds: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = true;
    for (const game::MadeSound& s : game::kMadeSounds) {
        const std::string_view path(s.path);
        const std::string name(path.substr(path.rfind('/') + 1));
        ok = Write(folder / (name + ".wav"), host::WavBytes(s.make())) && ok;
    }
    return ok ? 0 : 1;
}
