#include "engine/core/sequence.h"

#include <algorithm>

#include "engine/core/clock.h"

namespace engine {
namespace {

void setWait(Sequence::Handle h, WaitKind kind) {
  auto& p = h.promise();
  p.wait = {};
  p.wait.kind = kind;
  p.wait.frameSet = p.runner->clock().frameCount;
}

}  // namespace

void NextFrame::await_suspend(Sequence::Handle h) const { setWait(h, WaitKind::NextFrame); }

void WaitFrames::await_suspend(Sequence::Handle h) const {
  setWait(h, WaitKind::Frames);
  h.promise().wait.frames = count < 1 ? 1 : count;
}

void EndOfFrame::await_suspend(Sequence::Handle h) const { setWait(h, WaitKind::EndOfFrame); }

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  setWait(h, WaitKind::GameTime);
  h.promise().wait.deadline = h.promise().runner->clock().time + seconds;
}

void WaitUnscaledSeconds::await_suspend(Sequence::Handle h) const {
  setWait(h, WaitKind::UnscaledTime);
  h.promise().wait.deadline = h.promise().runner->clock().unscaledTime + seconds;
}

void WaitRealtimeSeconds::await_suspend(Sequence::Handle h) const {
  setWait(h, WaitKind::RealTime);
  h.promise().wait.deadline = h.promise().runner->clock().realtimeSinceStartup + seconds;
}

void WaitUntil::await_suspend(Sequence::Handle h) const {
  setWait(h, WaitKind::Until);
  h.promise().wait.until = condition;
}

bool WaitForSequence::await_suspend(Sequence::Handle h) const {
  if (!h.promise().runner->running(sequence)) return false;  // ended already: go on now
  setWait(h, WaitKind::Sequence);
  h.promise().wait.sequence = sequence.id;
  return true;
}

bool Sequence::await_suspend(Handle awaiting) {
  SequenceRunner* runner = awaiting.promise().runner;
  SequenceHandle inner = runner->start(awaiting.promise().host, std::move(*this));
  return WaitForSequence{inner}.await_suspend(awaiting);
}

SequenceRunner::~SequenceRunner() {
  for (auto& e : entries_)
    if (e->h) e->h.destroy();
}

SequenceHandle SequenceRunner::start(ObjectId host, Sequence sequence) {
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->host = host;
  e->h = h;
  h.promise().runner = this;
  h.promise().host = host;
  Entry* raw = e.get();
  entries_.push_back(std::move(e));
  byId_[raw->id] = raw;
  SequenceHandle handle{raw->id};
  resume(*raw);
  return handle;
}

bool SequenceRunner::running(SequenceHandle handle) const {
  auto it = byId_.find(handle.id);
  return it != byId_.end() && !it->second->ended;
}

void SequenceRunner::stop(SequenceHandle handle) {
  auto it = byId_.find(handle.id);
  if (it == byId_.end() || it->second->ended) return;
  finish(*it->second);
}

void SequenceRunner::stopAllOn(ObjectId host) {
  if (host.isNone()) return;
  // finish() can destroy frames whose destructors stop more sequences: walk by index.
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (!e.ended && e.host == host) finish(e);
  }
}

void SequenceRunner::finish(Entry& e) {
  e.ended = true;
  byId_.erase(e.id);
  if (!e.running && e.h) {
    Sequence::Handle h = e.h;
    e.h = nullptr;
    h.destroy();
  }
}

bool SequenceRunner::ready(const Entry& e) const {
  const WaitState& w = e.h.promise().wait;
  if (w.kind == WaitKind::EndOfFrame) return false;
  if (clock_.frameCount <= w.frameSet) return false;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Frames: return clock_.frameCount - w.frameSet >= w.frames;
    case WaitKind::GameTime: return clock_.time >= w.deadline;
    case WaitKind::UnscaledTime: return clock_.unscaledTime >= w.deadline;
    case WaitKind::RealTime: return clock_.realtimeSinceStartup >= w.deadline;
    case WaitKind::Until: return !w.until || w.until();
    case WaitKind::Sequence: return !running(SequenceHandle{w.sequence});
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void SequenceRunner::resume(Entry& e) {
  ++depth_;
  e.running = true;
  e.h.resume();
  e.running = false;
  --depth_;
  if (e.ended || e.h.done()) {
    if (!e.ended) {
      e.ended = true;
      byId_.erase(e.id);
    }
    if (e.h) {
      Sequence::Handle h = e.h;
      e.h = nullptr;
      h.destroy();
    }
  }
}

void SequenceRunner::resumeFramePhase() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->ended || !e->h || e->running) continue;
    if (ready(*e)) resume(*e);
  }
  compact();
}

void SequenceRunner::resumeEndOfFramePhase() {
  size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = entries_[i].get();
    if (e->ended || !e->h || e->running) continue;
    if (e->h.promise().wait.kind == WaitKind::EndOfFrame) resume(*e);
  }
  compact();
}

void SequenceRunner::compact() {
  if (depth_ != 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->ended && !e->h; }),
                 entries_.end());
}

}  // namespace engine
