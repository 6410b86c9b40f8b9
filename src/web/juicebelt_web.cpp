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

#include "host/core/log.h"
#include "web_front/web_front.h"

namespace {

// Asks the page to copy /data into its persistent store; nothing when the
// page has no such function (a test harness without storage).
// The body is JavaScript, not C++.
// clang-format off
EM_JS(void, jb_request_sync, (), {
    if (typeof Module !== 'undefined' && typeof Module['jbSyncData'] === 'function') Module['jbSyncData']();
});
// clang-format on

web_front::PageConsoleSink& Console() {
    static web_front::PageConsoleSink console;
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

void Contain(const char* where, const std::exception* e) {
    host::log::Error(std::string(where) + ": " + (e != nullptr ? e->what() : "unknown fault"));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int jb_init(const char* query) {
    try {
        if (!Front()) {
            host::log::AddSink(&Console());
            Front() = std::make_unique<web_front::WebFront>();
            Front()->SetSyncRequest([] { jb_request_sync(); });
        }
        return Front()->Init(query != nullptr ? query : "");
    } catch (const std::exception& e) {
        Contain("jb_init", &e);
    } catch (...) {
        Contain("jb_init", nullptr);
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE int jb_frame(double wallSeconds) {
    try {
        if (web_front::WebFront* f = Running()) return f->Frame(wallSeconds);
    } catch (const std::exception& e) {
        Contain("jb_frame", &e);
    } catch (...) {
        Contain("jb_frame", nullptr);
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE std::uintptr_t jb_draw_data() {
    web_front::WebFront* f = Running();
    return f != nullptr && !f->Wire().empty() ? reinterpret_cast<std::uintptr_t>(f->Wire().data()) : 0;
}

EMSCRIPTEN_KEEPALIVE int jb_draw_floats() {
    web_front::WebFront* f = Running();
    return f != nullptr ? static_cast<int>(f->Wire().size()) : 0;
}

EMSCRIPTEN_KEEPALIVE void jb_pointer(int phase, float x, float y) {
    try {
        if (web_front::WebFront* f = Running()) f->Pointer(phase, x, y);
    } catch (const std::exception& e) {
        Contain("jb_pointer", &e);
    } catch (...) {
        Contain("jb_pointer", nullptr);
    }
}

// The canvas's size and safe-area insets in CSS pixels: the logical screen
// takes its shape and the UI keeps clear of the insets.
EMSCRIPTEN_KEEPALIVE void jb_screen(float width, float height, float top, float right, float bottom, float left) {
    try {
        if (web_front::WebFront* f = Running()) f->Screen(width, height, top, right, bottom, left);
    } catch (const std::exception& e) {
        Contain("jb_screen", &e);
    } catch (...) {
        Contain("jb_screen", nullptr);
    }
}

EMSCRIPTEN_KEEPALIVE void jb_pause(int paused) {
    try {
        if (web_front::WebFront* f = Running()) f->Pause(paused != 0);
    } catch (const std::exception& e) {
        Contain("jb_pause", &e);
    } catch (...) {
        Contain("jb_pause", nullptr);
    }
}

EMSCRIPTEN_KEEPALIVE void jb_back() {
    try {
        if (web_front::WebFront* f = Running()) f->Back();
    } catch (const std::exception& e) {
        Contain("jb_back", &e);
    } catch (...) {
        Contain("jb_back", nullptr);
    }
}

EMSCRIPTEN_KEEPALIVE int jb_audio_open(int sampleRate) {
    try {
        if (web_front::WebFront* f = Running()) return f->AudioOpen(sampleRate);
        host::log::Error("jb_audio_open: the game is not running");
    } catch (const std::exception& e) {
        Contain("jb_audio_open", &e);
    } catch (...) {
        Contain("jb_audio_open", nullptr);
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE void jb_audio_mix(std::uintptr_t floats, int frames) {
    auto* out = reinterpret_cast<float*>(floats);
    try {
        if (web_front::WebFront* f = Running()) {
            f->AudioMix(out, frames);
            return;
        }
    } catch (const std::exception& e) {
        Contain("jb_audio_mix", &e);
    } catch (...) {
        Contain("jb_audio_mix", nullptr);
    }
    if (out != nullptr && frames > 0 && frames <= web_front::WebFront::kMaxMixFrames) {
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.f;
    }
}

EMSCRIPTEN_KEEPALIVE const char* jb_status() {
    static std::string text;
    try {
        if (Front()) return Front()->Status().c_str();
        text = web_front::StatusJson(web_front::WebStatus{});  // before jb_init: every key, all zero
    } catch (const std::exception& e) {
        Contain("jb_status", &e);
        text = "{}";
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void jb_storage_synced(int ok, const char* error) {
    try {
        if (Front()) Front()->StorageSynced(ok != 0, error);
    } catch (const std::exception& e) {
        Contain("jb_storage_synced", &e);
    }
}

EMSCRIPTEN_KEEPALIVE const char* jb_texture_path(int id) {
    static const std::string none;
    return Front() ? Front()->TexturePath(id).c_str() : none.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* jb_font_path(int id) {
    static const std::string none;
    return Front() ? Front()->FontPath(id).c_str() : none.c_str();
}

}  // extern "C"
