// Broadcast cost of the event center beside a vector of std::function and
// Boost.Signals2, all in one run, and the throughput of the amount texts.
// Goal: at most 2x the vector of functions, at most 1/5 of Signals2.
#include <benchmark/benchmark.h>

#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/event_center.h"
#include "framework/sys_convert.h"
#include "host/scene.h"
#include "host/world.h"

namespace {

const std::string kText = "进入游戏";

struct Sink {
    std::size_t total = 0;
    void On(const std::string& t) { total += t.size(); }
};

class SinkComponent : public host::Component {
public:
    std::size_t total = 0;
    void On(const std::string& t) { total += t.size(); }
};

void BM_EventCenter(benchmark::State& state) {
    fw::EventCenter::ResetForTests();
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    for (Sink& s : sinks) {
        fw::EventCenter::AddListener(fw::EventCode::GameEnter, fw::CallBack<std::string>::Bind<&Sink::On>(&s));
    }
    for (auto _ : state) {
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, kText);
    }
    benchmark::DoNotOptimize(sinks.front().total);
    fw::EventCenter::ResetForTests();
}
BENCHMARK(BM_EventCenter)->Arg(1)->Arg(8);

// Listeners on live components: each call also checks the component is there.
void BM_EventCenterComponents(benchmark::State& state) {
    fw::EventCenter::ResetForTests();
    host::World world;
    std::vector<SinkComponent*> sinks;
    for (int i = 0; i < state.range(0); ++i) {
        sinks.push_back(world.CreateObject("sink")->AddComponent<SinkComponent>());
        fw::EventCenter::AddListener(fw::EventCode::GameEnter,
                                     fw::CallBack<std::string>::Bind<&SinkComponent::On>(sinks.back()));
    }
    for (auto _ : state) {
        fw::EventCenter::Broadcast<std::string>(fw::EventCode::GameEnter, kText);
    }
    benchmark::DoNotOptimize(sinks.front()->total);
    fw::EventCenter::ResetForTests();
}
BENCHMARK(BM_EventCenterComponents)->Arg(1)->Arg(8);

void BM_VectorOfFunctions(benchmark::State& state) {
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(const std::string&)>> listeners;
    for (Sink& s : sinks) listeners.emplace_back([&s](const std::string& t) { s.On(t); });
    for (auto _ : state) {
        for (const auto& f : listeners) f(kText);
    }
    benchmark::DoNotOptimize(sinks.front().total);
}
BENCHMARK(BM_VectorOfFunctions)->Arg(1)->Arg(8);

void BM_Signals2(benchmark::State& state) {
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    boost::signals2::signal<void(const std::string&)> signal;
    for (Sink& s : sinks) signal.connect([&s](const std::string& t) { s.On(t); });
    for (auto _ : state) {
        signal(kText);
    }
    benchmark::DoNotOptimize(sinks.front().total);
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
