// Demo components: exercise ticks, routines, timers and deferred destruction;
// the sparks are small circles, so screenshots show them.
#include "app/demo_components.h"

#include "host/core/catalogue.h"
#include "host/core/world.h"
#include "host/draw/renderer.h"
#include "host/io/template.h"
#include "host/sched/routine.h"

namespace app {

namespace {

// Spinner turns its object on every tick, while Emitter runs one endless routine that spawns child
// sparks and gives each its own timer to destroy it. Both are reached only through the names
// registered at the end.
class Spinner : public host::Component {
public:
    float degreesPerSecond = 90;

protected:
    void Configure(host::Settings& s) override { degreesPerSecond = s.Float("degreesPerSecond", degreesPerSecond); }
    void OnTick() override {
        host::Vec3 e = Object().LocalEulerAngles();
        // Scaled by the tick's length, so 90 degrees per second at 60 ticks per second adds 1.5
        // degrees.
        e.z += degreesPerSecond * GetWorld().DeltaTime();
        Object().SetLocalEulerAngles(e);
    }
};

class Emitter : public host::Component {
public:
    float interval = 0.25f;
    float lifetime = 1.0f;
    int emitted = 0;

protected:
    void Configure(host::Settings& s) override {
        interval = s.Float("interval", interval);
        lifetime = s.Float("lifetime", lifetime);
    }
    void OnStart() override { StartRoutine("Emit", Emit(this)); }

private:
    static host::Routine Emit(Emitter* self) {
        while (true) {
            host::World& w = self->GetWorld();
            host::SceneObject* spark = w.CreateObject("Spark", &self->Object());
            spark->SetLocalPosition({w.Rng().Range(-1.f, 1.f), w.Rng().Range(-1.f, 1.f), 0});
            auto* dot = spark->AddComponent<host::ShapeRenderer>();
            dot->shape = host::ShapeKind::Circle;
            dot->SetSize({0.12f, 0.12f});
            dot->sortingOrder = 2;
            dot->color = {1, 0.9f, 0.3f, 1};
            ++self->emitted;
            // The spark may be gone before its timer fires, so the callback keeps a reference it
            // can test for null, not the raw pointer.
            const host::ObjectRef ref(spark);
            host::TimerOptions t;
            t.duration = self->lifetime;
            t.onComplete = [ref, &w] {
                if (host::SceneObject* o = ref.get()) w.Destroy(o);
            };
            w.Sched().StartTimer(self, std::move(t));
            // The loop's only suspension point; without it the routine would never yield. By
            // default, 1 s lifetimes at 0.25 s intervals keep about four sparks alive.
            co_await host::WaitSeconds(self->interval);
        }
    }
};

}  // namespace

// Call before loading a scene that uses these names.
void RegisterDemoComponents() {
    host::Catalogue::Register<Spinner>("DemoSpinner");
    host::Catalogue::Register<Emitter>("DemoEmitter");
}

}  // namespace app
