// What a request costs the main thread: the once-a-frame look (isDone) while the worker waits on a
// silent server, and starting and abandoning a request (the worker's thread is made in start).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/net/http_get.h"
#include "tests/support/loopback_http_server.h"

namespace {

using engine::net::HttpGet;
using engine::net::HttpOptions;
using engine::net::UrlScheme;

HttpOptions loopback() {
  HttpOptions o;
  o.scheme = UrlScheme::HttpsOrLoopbackHttp;
  return o;
}

void BM_IsDoneWhileWaiting(benchmark::State& state) {
  hw::test::LoopbackHttpServer silent(hw::test::Reply::of(hw::test::Reply::Kind::NeverAnswer));
  HttpGet get;
  get.start("http://127.0.0.1:" + std::to_string(silent.port()) + "/", loopback());
  bool done = false;
  for (auto _ : state) {
    done |= get.isDone();
    benchmark::DoNotOptimize(done);
  }
  if (done) state.SkipWithError("the request ended");
  get.abandon();
  engine::net::waitForWorkers(5);
}
BENCHMARK(BM_IsDoneWhileWaiting);

void BM_StartAndAbandon(benchmark::State& state) {
  hw::test::LoopbackHttpServer silent(hw::test::Reply::of(hw::test::Reply::Kind::NeverAnswer));
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
  for (auto _ : state) {
    HttpGet get;
    get.start(url, loopback());
    get.abandon();
    state.PauseTiming();
    engine::net::waitForWorkers(5);  // one worker at a time, outside the measured part
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartAndAbandon)->Iterations(200);

}  // namespace
