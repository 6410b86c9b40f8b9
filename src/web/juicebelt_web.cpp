// The game's program for the browser page: the C functions the page calls
// (jb_*), each a thin call into one web_front::WebFront, and the one call
// back into the page (Module.jbSyncData, after a save). No main: the page
// starts the game with jb_init once the runtime is up.
// Rule: no export lets an exception out into JavaScript; every fault is an
// error line (stderr: the page's console.error) and a failure result.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "platform/web_bridge.h"
#include "web_front/query.h"
#include "web_front/web_front.h"

namespace {

// Asks the page to copy /data into its persistent store; nothing when the
// page has no such function (a test harness without storage).
// The body is JavaScript, not C++.
// clang-format off
EM_JS(void, jb_request_sync, (), {
    if (typeof Module !== 'undefined' && typeof Module['jbSyncData'] === 'function') Module['jbSyncData']();
});
// One log line to the page's console in one call: errors through the
// page's error hook (Module.printErr, which also keeps the last error line),
// info and warnings through Module.print, as the program's stderr and stdout
// went before.
EM_JS(void, jb_console_line, (int error, const char* line), {
    const text = UTF8ToString(line);
    const out = error ? Module['printErr'] : Module['print'];
    if (typeof out === 'function') out(text);
    else if (error) console.error(text);
    else console.log(text);
});
// clang-format on

void ConsoleLine(host::LogLevel level, const char* line) {
    jb_console_line(level == host::LogLevel::Error ? 1 : 0, line);
}

web_front::PageConsoleSink& Console() {
    static web_front::PageConsoleSink console(&ConsoleLine);
    return console;
}

std::unique_ptr<web_front::WebFront>& Front() {
    static std::unique_ptr<web_front::WebFront> front;
    return front;
}

web_front::WebFront* Running() {
    web_front::WebFront* f = Front().get();
    return f != nullptr && f->Running() ? f : nullptr;
}

void Contain(const char* where, const std::exception* e) noexcept {
    try {
        host::log::Error(std::string(where) + ": " + (e != nullptr ? e->what() : "unknown fault"));
    } catch (...) {
        // Not even the error line could be made (no memory): the export still returns.
    }
}

// The one guard of every export: runs `body`; an exception it lets out
// becomes one error line naming the export, and the export returns `failed`.
template <class R, class F>
R Guarded(const char* where, R failed, F&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        Contain(where, &e);
    } catch (...) {
        Contain(where, nullptr);
    }
    return failed;
}

template <class F>
void Guarded(const char* where, F&& body) noexcept {
    try {
        body();
    } catch (const std::exception& e) {
        Contain(where, &e);
    } catch (...) {
        Contain(where, nullptr);
    }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int jb_init(const char* query) {
    return Guarded("jb_init", 1, [&] {
        if (!Front()) {
            // The console's level from the query before the start's own lines
            // (Init reports the query's faults).
            std::vector<std::string> ignored;
            const bool verbose = web_front::ParseQuery(query != nullptr ? query : "", ignored).verbose;
            Console().SetLeast(verbose ? host::LogLevel::Info : host::LogLevel::Warning);
            host::log::AddSink(&Console());
            Front() = std::make_unique<web_front::WebFront>();
            Front()->SetSyncRequest([] { jb_request_sync(); });
        }
        return Front()->Init(query != nullptr ? query : "");
    });
}

EMSCRIPTEN_KEEPALIVE int jb_frame(double wallSeconds) {
    return Guarded("jb_frame", 0, [&] {
        web_front::WebFront* f = Running();
        return f != nullptr ? f->Frame(wallSeconds) : 0;
    });
}

EMSCRIPTEN_KEEPALIVE std::uintptr_t jb_draw_data() {
    return Guarded("jb_draw_data", std::uintptr_t{0}, [] {
        web_front::WebFront* f = Running();
        return f != nullptr && !f->Wire().empty() ? reinterpret_cast<std::uintptr_t>(f->Wire().data())
                                                  : std::uintptr_t{0};
    });
}

EMSCRIPTEN_KEEPALIVE int jb_draw_floats() {
    return Guarded("jb_draw_floats", 0, [] {
        web_front::WebFront* f = Running();
        return f != nullptr ? static_cast<int>(f->Wire().size()) : 0;
    });
}

EMSCRIPTEN_KEEPALIVE void jb_pointer(int phase, float x, float y) {
    Guarded("jb_pointer", [&] {
        if (web_front::WebFront* f = Running()) f->Pointer(phase, x, y);
    });
}

// The canvas's size and safe-area insets in CSS pixels: the logical screen
// takes its shape and the UI keeps clear of the insets.
EMSCRIPTEN_KEEPALIVE void jb_screen(float width, float height, float top, float right, float bottom, float left) {
    Guarded("jb_screen", [&] {
        if (web_front::WebFront* f = Running()) f->Screen(width, height, top, right, bottom, left);
    });
}

EMSCRIPTEN_KEEPALIVE void jb_pause(int paused) {
    Guarded("jb_pause", [&] {
        if (web_front::WebFront* f = Running()) f->Pause(paused != 0);
    });
}

EMSCRIPTEN_KEEPALIVE void jb_back() {
    Guarded("jb_back", [] {
        if (web_front::WebFront* f = Running()) f->Back();
    });
}

// The buzz the game asked for since the last call, in ms (0: none).
EMSCRIPTEN_KEEPALIVE int jb_take_vibration() {
    return Guarded("jb_take_vibration", 0, [] { return platform::WebComponet::TakeVibration(); });
}

EMSCRIPTEN_KEEPALIVE int jb_audio_open(int sampleRate) {
    return Guarded("jb_audio_open", 1, [&] {
        if (web_front::WebFront* f = Running()) return f->AudioOpen(sampleRate);
        host::log::Error("jb_audio_open: the game is not running");
        return 1;
    });
}

EMSCRIPTEN_KEEPALIVE void jb_audio_mix(std::uintptr_t floats, int frames) {
    auto* out = reinterpret_cast<float*>(floats);
    const bool mixed = Guarded("jb_audio_mix", false, [&] {
        web_front::WebFront* f = Running();
        if (f == nullptr) return false;
        f->AudioMix(out, frames);
        return true;
    });
    if (!mixed && out != nullptr && frames > 0 && frames <= web_front::WebFront::kMaxMixFrames) {
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.f;
    }
}

EMSCRIPTEN_KEEPALIVE const char* jb_status() {
    static std::string text;
    return Guarded("jb_status", "{}", [] {
        if (Front()) return Front()->Status().c_str();
        text = web_front::StatusJson(web_front::WebStatus{});  // before jb_init: every key, all zero
        return text.c_str();
    });
}

EMSCRIPTEN_KEEPALIVE void jb_storage_synced(int ok, const char* error) {
    Guarded("jb_storage_synced", [&] {
        if (Front()) Front()->StorageSynced(ok != 0, error);
    });
}

// The saves as one export file's text; "" after an error line.
EMSCRIPTEN_KEEPALIVE const char* jb_export_saves() {
    static const std::string none;
    return Guarded("jb_export_saves", none.c_str(),
                   [&] { return Front() ? Front()->ExportSaves().c_str() : none.c_str(); });
}

// 0 when the file's saves replaced the game's (the page reloads then); 1
// after one error line saying why nothing changed.
EMSCRIPTEN_KEEPALIVE int jb_import_saves(const char* file) {
    return Guarded("jb_import_saves", 1,
                   [&] { return Front() ? Front()->ImportSaves(file != nullptr ? file : "") : 1; });
}

EMSCRIPTEN_KEEPALIVE const char* jb_texture_path(int id) {
    static const std::string none;
    return Guarded("jb_texture_path", none.c_str(),
                   [&] { return Front() ? Front()->TexturePath(id).c_str() : none.c_str(); });
}

EMSCRIPTEN_KEEPALIVE const char* jb_font_path(int id) {
    static const std::string none;
    return Guarded("jb_font_path", none.c_str(),
                   [&] { return Front() ? Front()->FontPath(id).c_str() : none.c_str(); });
}

}  // extern "C"
