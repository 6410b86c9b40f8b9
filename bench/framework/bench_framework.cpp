// Broadcast cost of the event center beside a vector of std::function and
// Boost.Signals2, all in one run and all calling the same component method
// (the game's listeners are component methods), and the throughput of the
// amount texts.
// Goal: at most 2x the vector of functions, at most 1/5 of Signals2.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/event_center.h"
#include "framework/sys_convert.h"
#include "host/core/scene.h"
#include "host/core/world.h"

namespace {

const std::string kText = "进入游戏";

// A listener as the game has them: a component whose method is bound with
// CallBack::Bind<&Class::Method>(component). Every way of broadcasting below
// calls the same method on the same live components.
class SinkComponent : public host::Component {
public:
    std::size_t total = 0;
    void On(const std::string& t) { total += t.size(); }
};

struct Sinks {
    host::World world;
    std::vector<SinkComponent*> components;
    explicit Sinks(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i) {
            components.push_back(world.CreateObject("sink")->AddComponent<SinkComponent>());
        }
    }
};

// Each call also checks that the bound component is still there.
void BM_EventCenter(benchmark::State& state) {
    fw::EventCenter::ResetForTests();
    Sinks sinks(state.range(0));
    for (SinkComponent* c : sinks.components) {
        fw::EventCenter::AddListener(fw::EventCode::GameEnter, fw::CallBack<std::string>::Bind<&SinkComponent::On>(c));
    }
    for (auto _ : state) {
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, kText);
    }
    benchmark::DoNotOptimize(sinks.components.front()->total);
    fw::EventCenter::ResetForTests();
}
BENCHMARK(BM_EventCenter)->Arg(1)->Arg(8);

void BM_VectorOfFunctions(benchmark::State& state) {
    Sinks sinks(state.range(0));
    std::vector<std::function<void(const std::string&)>> listeners;
    for (SinkComponent* c : sinks.components) listeners.emplace_back([c](const std::string& t) { c->On(t); });
    for (auto _ : state) {
        for (const auto& f : listeners) f(kText);
    }
    benchmark::DoNotOptimize(sinks.components.front()->total);
}
BENCHMARK(BM_VectorOfFunctions)->Arg(1)->Arg(8);

void BM_Signals2(benchmark::State& state) {
    Sinks sinks(state.range(0));
    boost::signals2::signal<void(const std::string&)> signal;
    for (SinkComponent* c : sinks.components) signal.connect([c](const std::string& t) { c->On(t); });
    for (auto _ : state) {
        signal(kText);
    }
    benchmark::DoNotOptimize(sinks.components.front()->total);
}
BENCHMARK(BM_Signals2)->Arg(1)->Arg(8);

void BM_NumToStr(benchmark::State& state) {
    const std::int64_t amounts[] = {0, 999, 1234, 123456, 999999, 1234567, 2147483647, -5000};
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = fw::SysConvert::NumToStr(amounts[i++ & 7]);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumToStr);

void BM_StrToNum(benchmark::State& state) {
    const std::string texts[] = {"999", "1k", "1.23k", "123.46k", "999.99k", "1.23m", "1000m", "2.15b"};
    std::size_t i = 0;
    for (auto _ : state) {
        std::int64_t n = fw::SysConvert::StrToNum(texts[i++ & 7]);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToNum);

}  // namespace

BENCHMARK_MAIN();
