// The event-driven feedback of a crush; see game_feel.h.
#include "game/game_feel.h"

#include <exception>

#include "data/records.h"
#include "framework/event_center.h"
#include "framework/value_forms.h"
#include "host/audio/audio.h"
#include "host/core/world.h"
#include "host/fx/fx_settings.h"
#include "host/fx/particles.h"
#include "host/fx/shake.h"
#include "host/io/template.h"
#include "platform/game_entry.h"
#include "platform/platform_component.h"

namespace game {

namespace {

// The fruit's juice colour from the object table ("ObjectFlowColor"), by
// the piece's template name; a light juice when the name is not a fruit.
host::Color JuiceColour(const std::string& name) {
    for (const auto& entry : data::ObjectInfoDic::objectInfoInfoDic) {
        const data::ObjectInfo& info = entry.second;
        if (info.ObjectName != name) continue;
        try {
            const fw::Colour c = fw::ParseColour(info.ObjectFlowColor);
            return {c.r, c.g, c.b, 1};
        } catch (const std::exception&) {
            break;  // the data center reports a bad table; a splash needs no colour to work
        }
    }
    return {1, 0.85f, 0.5f, 1};
}

}  // namespace

void GameFeel::Configure(host::Settings& s) {
    hammer = s.String("hammer", hammer);
    if (s.Has("music")) music = s.String("music");
    musicVolume = s.Float("musicVolume", musicVolume);
    if (!(musicVolume >= 0 && musicVolume <= 1)) s.Fail("musicVolume", "is not within 0..1");
    vibrateMs = s.Int("vibrateMs", vibrateMs);
    if (vibrateMs < 0 || vibrateMs > 1000) s.Fail("vibrateMs", "is not within 0..1000");
}

void GameFeel::OnCreate() {
    host::fx_settings::Apply(GetWorld());
    if (!music.empty()) host::Audio::PlayMusic(music, musicVolume);
    // Every fruit of the table now, so a run's first crush of a kind parses nothing.
    colours_.reserve(data::ObjectInfoDic::objectInfoInfoDic.size() + 8);
    for (const auto& entry : data::ObjectInfoDic::objectInfoInfoDic) {
        const std::string& name = entry.second.ObjectName;
        colours_.emplace_back(name, JuiceColour(name));
    }
    fw::EventCenter::AddListener(fw::EventCode::PressYes, fw::CallBack<std::string>::Bind<&GameFeel::PressYes>(this));
}

void GameFeel::OnDestroy() {
    if (!music.empty()) host::Audio::StopMusic();
    fw::EventCenter::RemoveListener(fw::EventCode::PressYes,
                                    fw::CallBack<std::string>::Bind<&GameFeel::PressYes>(this));
}

void GameFeel::Buzz(int ms) {
    if (ms <= 0 || !host::fx_settings::Haptics()) return;
    // No platform component in this scene: nothing to buzz.
    if (platform::PlatformComponent* p = platform::GameEntry::PlatformOrNull()) p->Vibrate(ms);
}

void GameFeel::PressYes(const std::string& pieceName) {
    host::World& world = GetWorld();
    host::SceneObject* head = hammer_.get();
    if (head == nullptr) {
        head = world.Find(hammer);
        hammer_ = host::ObjectRef(head);
    }
    if (head == nullptr) return;
    const host::Vec3 at = head->Position();
    // Parsed once per fruit (parsing allocates; a warm frame must not).
    const host::Color* cached = nullptr;
    for (const auto& [name, colour] : colours_) {
        if (name == pieceName) cached = &colour;
    }
    if (cached == nullptr) {
        colours_.emplace_back(pieceName, JuiceColour(pieceName));
        cached = &colours_.back().second;
    }
    const host::Color juice = *cached;
    auto& fx = host::ParticleSystem::Of(world);
    host::ParticleBurst b;
    b.at = {at.x, at.y - 0.12f, 0};
    b.color = juice;
    b.count = 22;
    b.direction = 1.5707964f;
    b.spread = 1.4f;
    b.speedMin = 1.8f;
    b.speedMax = 4.8f;
    b.gravity = 11;
    b.life = 0.65f;
    b.size = 0.22f;
    fx.Emit(b);
    // A few pale drops on top read as wet.
    b.color = {1, 1, 1, 0.85f};
    b.count = 5;
    b.size = 0.1f;
    b.speedMax = 3;
    fx.Emit(b);
    host::CameraShake::Of(world).Kick(0.045f, 0.14f);
    Buzz(vibrateMs);
}

}  // namespace game
