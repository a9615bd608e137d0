// The content reader's parse over a scene-like file of 10,000 / 100,000 / 1,000,000 object records
// in one list: the cost per record stays flat (the depth cap is a linear scan before a parse
// without callback). `BM_ParseWithDepthCallback` times the way the cap was kept before, a parse
// callback, on smaller lists: with a callback the library rescans each parent list at the end of
// every record, so its cost per record grows with the list.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "bench/scaling.h"
#include "engine/core/content_reader.h"

namespace {

std::string sceneText(int records) {
  std::string s = "{\"format\": \"hearthward.scene\", \"version\": 1, \"objects\": [\n";
  for (int i = 0; i < records; ++i) {
    if (i) s += ",\n";
    s += "{\"name\": \"Rock " + std::to_string(i) + "\", \"position\": [" + std::to_string(i % 100) + ", 0, " +
         std::to_string(i / 100) + "], \"components\": [{\"type\": \"MeshRenderer\", \"mesh\": \"Rock\"}]}";
  }
  return s + "]}";
}

void BM_ParseContentRecords(benchmark::State& state) {
  const int records = int(state.range(0));
  const std::string text = sceneText(records);
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    engine::content::ContentReport report;
    // (a million records are more than the 64 MiB a content file may have; the parse is timed here)
    auto doc =
        engine::content::parseJsonText(text, "bench.json", report, engine::content::ReadLimits{size_t(1) << 30, 200});
    if (!doc || (*doc)["objects"].size() != size_t(records)) state.SkipWithError("the text did not parse");
    benchmark::DoNotOptimize(doc);
  }
  hw::bench::reportPerItem(state, "parse", timer.stopSeconds(), records);
  hw::bench::reportCpuPerItem(state, "parse", timer.stopCpuSeconds(), records);
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ParseContentRecords)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ParseWithDepthCallback(benchmark::State& state) {
  using nlohmann::json;
  const int records = int(state.range(0));
  const std::string text = sceneText(records);
  const json::parser_callback_t guard = [](int depth, json::parse_event_t event, json&) {
    return !((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) && depth >= 200);
  };
  hw::bench::LoopTimer timer;
  timer.start();
  for (auto _ : state) {
    json doc = json::parse(text.begin(), text.end(), guard, false, true);
    benchmark::DoNotOptimize(doc);
  }
  hw::bench::reportPerItem(state, "callback", timer.stopSeconds(), records);
  hw::bench::reportCpuPerItem(state, "callback", timer.stopCpuSeconds(), records);
}
BENCHMARK(BM_ParseWithDepthCallback)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
