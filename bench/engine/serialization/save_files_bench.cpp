// Reading (parse and bind) and writing each saved record, populated, against Mono's BinaryFormatter
// on the same records in the same run. Each case reports our time and, when mono is installed,
// mono_ns (the C# twin's time for the same operation) and x_faster (mono_ns / ours).
// Goal: x_faster of at least 10 for every record, reading and writing.
//
// frame_save/at_once and frame_save/queued: what a frame that saves pays for the two files a win
// writes ("sscnes.dat", "csdif.dat"), each populated record serialised, checked to read back and
// stored through SaveFile in a folder on the disk: written, flushed and renamed on the calling
// thread, or handed to the save writer's thread (engine/serialization/save_writer.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "engine/serialization/save_file.h"
#include "engine/serialization/save_writer.h"
#include "interop/interop_records.h"
#include "interop/mono_twin.h"

namespace {

namespace fs = std::filesystem;
using hw::interop::Entry;

struct MonoTimes {
  double writeNs = 0, readNs = 0;
};

/// Runs the C# twin's benchmark once per process: record file name -> times.
const std::map<std::string, MonoTimes>& monoTimes() {
  static const std::map<std::string, MonoTimes> times = [] {
    std::map<std::string, MonoTimes> out;
    fs::path dir = fs::temp_directory_path() / ("hw_mono_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error = hw::interop::buildMonoTwin(dir, HW_SOURCE_ROOT);
    if (!error.empty()) {
      std::fprintf(stderr, "no Mono comparison: %s\n", error.c_str());
    } else {
      auto r = hw::interop::runMonoTwin(dir, "bench '" + dir.string() + "' 3000");
      std::istringstream lines(r.output);
      std::string tag, file;
      double w, rd;
      while (lines >> tag) {
        if (tag == "BENCH" && lines >> file >> w >> rd) out[file] = {w, rd};
      }
    }
    fs::remove_all(dir);
    return out;
  }();
  return times;
}

void report(benchmark::State& state, double oursNs, double monoNs) {
  if (monoNs <= 0) return;
  state.counters["mono_ns"] = monoNs;
  state.counters["x_faster"] = monoNs / oursNs;
}

template <class F>
double timedLoop(benchmark::State& state, F&& body) {
  auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    body();
    ++n;
  }
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return n ? ns / static_cast<double>(n) : 0;
}

bool registerAll() {
  static const std::vector<Entry> all = hw::interop::entries();
  for (const Entry& e : all) {
    if (e.file.rfind("bct", 0) == 0) continue;  // tutorial copies hold the same records
    benchmark::RegisterBenchmark(("write/" + e.file).c_str(), [&e](benchmark::State& state) {
      // The record is built once, as the C# twin builds it once: only the serialisation is timed.
      const std::function<std::vector<uint8_t>()> serialize = e.writer(true);
      double ns = timedLoop(state, [&] { benchmark::DoNotOptimize(serialize()); });
      auto it = monoTimes().find(e.file);
      report(state, ns, it == monoTimes().end() ? 0 : it->second.writeNs);
    });
    benchmark::RegisterBenchmark(("read/" + e.file).c_str(), [&e](benchmark::State& state) {
      const std::vector<uint8_t> bytes = e.write(true);
      double ns = timedLoop(state, [&] { benchmark::DoNotOptimize(e.read(bytes)); });
      auto it = monoTimes().find(e.file);
      report(state, ns, it == monoTimes().end() ? 0 : it->second.readNs);
    });
  }
  static const auto frameSave = [](benchmark::State& state, bool queued) {
    namespace es = engine::serialization;
    std::vector<const Entry*> win;
    for (const Entry& e : all)
      if (e.file == "sscnes.dat" || e.file == "csdif.dat") win.push_back(&e);
    const fs::path dir = fs::current_path() / ("hw_frame_save_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::function<std::vector<uint8_t>()>> serialize;
    std::vector<es::SaveFile> files;
    for (const Entry* e : win) {
      serialize.push_back(e->writer(true));
      files.emplace_back(dir / e->file);
    }
    std::optional<es::SaveWriter> writer;
    if (queued) {
      writer.emplace();
      es::setSaveWriter(&*writer);
    }
    const es::Binder bind = [](es::ObjectReader&) {};
    for (auto _ : state)
      for (size_t i = 0; i < files.size(); ++i) benchmark::DoNotOptimize(files[i].store(serialize[i](), bind));
    es::setSaveWriter(nullptr);
    writer.reset();
    fs::remove_all(dir);
    state.SetLabel(queued ? "the frame hands the bytes over" : "the frame writes and flushes");
  };
  benchmark::RegisterBenchmark("frame_save/at_once", [](benchmark::State& s) { frameSave(s, false); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("frame_save/queued", [](benchmark::State& s) { frameSave(s, true); })
      ->Unit(benchmark::kMicrosecond);
  return true;
}

const bool registered = registerAll();

}  // namespace
