// Shared set-up of the platform tests: a test world with its own asset root,
// the platform statics reset, a recording fake Java bridge, and a platform
// component on the object "Platform" that talks to the service class
// "test.Service" through it (or through the bridge a test chooses).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/jni/fake_java_bridge.h"
#include "host/testing/test_world.h"
#include "platform/game_entry.h"
#include "platform/jni_component.h"
#include "platform/platform_component.h"
#include "platform/platform_config.h"

namespace platformtest {

inline constexpr const char* kService = "test.Service";

// Collects the calls of an ad callback that belongs to no component.
struct AdRecorder {
    std::vector<std::pair<int, platform::CallBackStatus>> calls;
    platform::AdCallBack CallBack() {
        return platform::AdCallBack::Of([this](int data, platform::CallBackStatus s) { calls.emplace_back(data, s); });
    }
};

class PlatformFixture : public ::testing::Test {
public:
    static void ResetStatics() {
        platform::GameEntry::ResetForTests();
        platform::PlatformComponentBase::mClassName() = platform::PlatformConfig::kDefaultClassName;
    }

protected:
    PlatformFixture() {
        ResetStatics();
        tw.UseTempAssets();
    }
    ~PlatformFixture() override { ResetStatics(); }

    // A platform component on "Platform"; with `fakeJava` its bridge is a
    // JniComponent over the fake, else whatever its configuration makes.
    platform::PlatformComponent* MakePlatform(bool fakeJava = true) {
        host::SceneObject* obj = tw->CreateObject("Platform");
        auto* pc = obj->AddComponent<platform::PlatformComponent>();
        if (fakeJava) pc->SetPlatform(std::make_unique<platform::JniComponent>(kService, fake, pc));
        fake->calls.clear();
        return pc;
    }

    // A report as the native side sends it, delivered at the next frame.
    void Report(const std::string& operation, const std::string& text) {
        tw.Post("Platform", operation, text);
        tw.Step();
    }

    host::testing::TestWorld tw;
    std::shared_ptr<host::jni::FakeJavaBridge> fake = std::make_shared<host::jni::FakeJavaBridge>();
};

}  // namespace platformtest
