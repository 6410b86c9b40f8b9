// The page's status text; see status.h.
#include "web_front/status.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/face.h"

namespace web_front {

namespace {

// Each helper here writes its comma first, so an earlier member must already be in `out`. The key
// goes in unescaped and must therefore be a plain literal.
void Append(std::string& out, const char* key, std::uint64_t n) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(n);
}
// Kept apart from Append so that -1 prints as -1; converted to std::uint64_t it would come out as
// 18446744073709551615.
void AppendSigned(std::string& out, const char* key, std::int64_t n) {
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(n);
}
void AppendBool(std::string& out, const char* key, bool b) {
    out += ",\"";
    out += key;
    out += "\":";
    out += b ? "true" : "false";
}
void AppendNumber(std::string& out, const char* key, double d) {
    char buf[64];
    // JSON has no NaN or infinity, so those become 0. Nine significant digits are kept:
    // 1234.56789012 gives 1234.56789.
    std::snprintf(buf, sizeof buf, "%.9g", std::isfinite(d) ? d : 0.0);
    out += ",\"";
    out += key;
    out += "\":";
    out += buf;
}
void AppendText(std::string& out, const char* key, const std::string& text) {
    out += ",\"";
    out += key;
    out += "\":";
    out += JsonString(text);
}

}  // namespace

void ReadGameState(game::GameFace& face, game::GameView& view, WebStatus& s) {
    face.Read(view);
    s.screen = game::ScreenName(view.screen);
    // Won and Lost count as in the run, so the final fill stays readable after the level ends; on
    // other screens the view's value is replaced by 0.
    const bool inRun =
        view.screen == game::Screen::Run || view.screen == game::Screen::Won || view.screen == game::Screen::Lost;
    s.cupFill = inRun ? view.cupsFilled : 0;
    s.gold = view.gold >= 0 ? view.gold : 0;
    s.level = view.level;
    s.shownLevel = view.shownLevel;
    // The view's record is copied into strings the status owns. Without a record both are empty,
    // and StatusJson takes the empty file name to mean that everything is saved.
    s.unsavedFile = view.unsaved != nullptr ? view.unsaved->file : std::string();
    s.unsavedError = view.unsaved != nullptr ? view.unsaved->message : std::string();
    s.unsavedGold = view.unsavedGold;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            // A well-formed UTF-8 sequence is copied; anything else is one U+FFFD per byte.
            std::size_t len = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
            // The length test comes first, so a sequence cut off by the end of the text fails
            // before its missing bytes are read.
            bool ok = len > 0 && i + len <= n;
            for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xc0) == 0x80;
            if (ok && len == 3) {
                // The last byte's six bits are left out because they cannot carry the value over a
                // bound tested below: the ranges begin and end on multiples of 64. E0 80 gives 0,
                // an overlong form; ED A0 gives 0xd800, a surrogate.
                const unsigned cp = ((c & 0x0fu) << 12) | ((p[i + 1] & 0x3fu) << 6);
                ok = cp >= 0x800 && !(cp >= 0xd800 && cp <= 0xdfff);
            }
            if (ok && len == 4) {
                // Here the low twelve bits are left out. F0 80 gives 0, an overlong form, and F4
                // 90 gives 0x110000, past the last code point.
                const unsigned cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3fu) << 12);
                ok = cp >= 0x10000 && cp <= 0x10ffff;
            }
            if (ok) {
                out.append(text, i, len);
                i += len;
            } else {
                out += "\xef\xbf\xbd";
                // Only one byte is skipped, so the next is tried as a start of its own: E2 41
                // gives U+FFFD and then A.
                ++i;
            }
        }
    }
    return out + "\"";
}

std::string StatusJson(const WebStatus& s) {
    std::string out = "{\"frames\":" + std::to_string(s.frames);
    AppendNumber(out, "gameTime", s.gameTime);
    AppendBool(out, "paused", s.paused);
    AppendSigned(out, "gold", s.gold);
    AppendSigned(out, "level", s.level);
    AppendSigned(out, "shownLevel", s.shownLevel);
    AppendText(out, "screen", s.screen);
    AppendNumber(out, "cupFill", s.cupFill);
    Append(out, "crushes", s.crushes);
    AppendSigned(out, "levelsWon", s.levelsWon);
    AppendBool(out, "autoplayDone", s.autoplayDone);
    Append(out, "errors", s.errors);
    Append(out, "saveWrites", s.saveWrites);
    Append(out, "syncRequests", s.syncRequests);
    Append(out, "syncFailures", s.syncFailures);
    AppendText(out, "lastSyncError", s.lastSyncError);
    Append(out, "drawnFrames", s.drawnFrames);
    AppendBool(out, "autoplay", s.autoplay);
    Append(out, "syncsDone", s.syncsDone);
    Append(out, "droppedSteps", s.droppedSteps);
    AppendBool(out, "unsaved", !s.unsavedFile.empty());
    AppendText(out, "unsavedFile", s.unsavedFile);
    AppendText(out, "unsavedError", s.unsavedError);
    AppendSigned(out, "unsavedGold", s.unsavedGold);
    return out + "}";
}

}  // namespace web_front
