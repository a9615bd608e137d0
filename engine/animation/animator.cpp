/*
 * Runs a controller's layered state machines for one object and poses the object from their clips.
 * A step moves each layer's state times, tells the behaviours, fires crossed events and then
 * finishes or starts a transition; once all layers are done, the pose is sampled from the
 * resulting states, or held back when no camera would show it. The controller's definitions are
 * only read here, while the parameters and layer runs hold what changes and use the same indices.
 * State behaviours run in the middle of a step, so a counter of callback depth delays or refuses
 * calls that would move the state under them.
 */
#include "engine/animation/animator.h"
#include "engine/animation/controller_refs.h"

#include <algorithm>
#include <cmath>

#include "engine/content/json_fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/core/lookup_counts.h"

namespace engine::animation {

namespace {
const std::vector<int> kRootChain{0};  // the chain of "no state": the root machine only
}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::describeFields(FieldVisitor& v) {
  Component::describeFields(v);
  field(v, "_controller", controllerRef_);
  field(v, "_speed", speed);
  field(v, "_applyClips", applyClips);
  field(v, "_cullPoseWhenUnseen", cullPoseWhenUnseen);
}

void Animator::onCreated() {
  // What the reference keeps (handed on by a build plan) is used as it stands.
  if (!controller_ && !controllerRef_.empty()) setController(controllerRef_.get());
}

void Animator::onUpdate() { advance(world().clock().deltaTime); }

void Animator::setController(AnimatorControllerPtr controller) {
  // build() empties the layer and behaviour lists that a running step or callback still refers to,
  // so the change is refused while the depth is above zero.
  if (callbackDepth_ > 0) {
    log::error("Animator on \"" + std::string(gameObject().name()) +
               "\": the controller cannot change inside a state behaviour; set it outside the animator's step");
    return;
  }
  controller_ = std::move(controller);
  ++controllerChanges_;
  build();
}

// Starts over from the controller: parameters return to their defaults and the layers are not
// started, so the next step enters their default states. The lists made here run parallel to the
// controller's parameters, layers, states and machines, and one index serves both sides.
void Animator::build() {
  params_.clear();
  layers_.clear();
  pose_.clear();
  stateClips_.clear();
  holding_ = false;
  if (!controller_) return;
  // Each list takes its room once (an animator is made at every spawn of its object).
  params_.reserve(controller_->parameters.size());
  for (const ParameterDef& p : controller_->parameters) {
    Param r{p.type};
    // The default is kept in all three forms and the parameter's type decides which is read: 2.6
    // gives f 2.6, i 3 (rounded) and b true.
    r.f = p.defaultValue;
    r.i = int(std::lround(p.defaultValue));
    r.b = p.defaultValue != 0;
    params_.push_back(r);
  }
  layers_.reserve(controller_->layers.size());
  stateClips_.reserve(controller_->layers.size());
  for (const LayerDef& l : controller_->layers) {
    LayerRun run;
    auto make = [this](const std::vector<BehaviourDef>& defs) {
      BehaviourList out;
      if (!defs.empty()) out.reserve(defs.size());
      for (const BehaviourDef& d : defs) {
        // A copy of the behaviour the controller read when it loaded: its own object, with the
        // content's fields and a fresh state, and no text read.
        if (d.prototype && d.copy) {
          if (auto b = d.copy(*d.prototype)) out.push_back(std::move(b));
          continue;
        }
        // Without a prototype to copy, the behaviour is made by type name and its fields are read
        // from the content. A type that cannot be made is left out, so this list can be shorter
        // than its definitions.
        auto b = createStateBehaviour(d.type);
        if (!b) continue;
        content::ContentReport report;  // checked when the controller loaded
        content::JsonFieldReader reader(d.fields, report, controller_->name, "fields", nullptr);
        b->describeFields(reader);
        out.push_back(std::move(b));
      }
      return out;
    };
    run.stateBehaviours.reserve(l.states.size());
    for (const StateDef& s : l.states) run.stateBehaviours.push_back(make(s.behaviours));
    ObjectMemoryList<int>& clips = stateClips_.emplace_back();
    clips.reserve(l.states.size());
    // A state without a clip still takes a place, as -1, so that the list can be indexed by state.
    for (const StateDef& s : l.states) clips.push_back(s.clip ? pose_.addClip(s.clip) : -1);
    run.machineBehaviours.reserve(l.machines.size());
    for (const MachineDef& m : l.machines) run.machineBehaviours.push_back(make(m.behaviours));
    if (l.states.size() > 64) run.listenedBeyond.reserve(l.states.size() - 64);
    // A state is listened to when it or a machine on its chain has a behaviour; other states skip
    // the update calls. The first 64 states have a bit each, later ones an entry: state 70 is
    // entry 6 of listenedBeyond.
    for (size_t st = 0; st < l.states.size(); ++st) {
      bool heard = !run.stateBehaviours[st].empty();
      for (int m : l.machineChain(int(st))) heard = heard || !run.machineBehaviours[size_t(m)].empty();
      if (st < 64)
        run.listenedMask |= uint64_t(heard) << st;
      else
        run.listenedBeyond.push_back(heard ? 1 : 0);
    }
    layers_.push_back(std::move(run));
  }
}

// Parameters -------------------------------------------------------------------------------------

int Animator::paramIndex(std::string_view name) const {
  int ix = controller_ ? controller_->parameterIndex(name) : -1;
  if (ix < 0) warnMissing(name);
  return ix;
}

void Animator::warnMissing(std::string_view name) const {
  std::string key(name);
  // The set of names is kept when the controller changes, so a missing name is logged once in the
  // animator's life, even when it is asked for in every frame.
  if (warned_.insert(key).second)
    log::warning("Animator on \"" + std::string(created() ? gameObject().name() : std::string_view("?")) +
                 "\": no parameter \"" + key + "\" in its controller");
}

bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->parameterIndex(name) >= 0;
}

float Animator::getFloat(std::string_view name) const { return getFloatById(paramIndex(name)); }
float Animator::getFloatById(int id) const {
  // A name that was not found arrives here as -1 and reads as 0, so callers need no check of their
  // own.
  if (id < 0 || size_t(id) >= params_.size()) return 0;
  const Param& p = params_[size_t(id)];
  return p.type == ParameterType::Float ? p.f : p.type == ParameterType::Int ? float(p.i) : (p.b ? 1.0f : 0.0f);
}
int Animator::getInteger(std::string_view name) const { return getIntegerById(paramIndex(name)); }
int Animator::getIntegerById(int id) const {
  if (id < 0 || size_t(id) >= params_.size()) return 0;
  const Param& p = params_[size_t(id)];
  // A Float is cut toward zero here, not rounded as the defaults are: 2.9 reads as 2.
  return p.type == ParameterType::Int ? p.i : p.type == ParameterType::Float ? int(p.f) : (p.b ? 1 : 0);
}
bool Animator::getBool(std::string_view name) const { return getBoolById(paramIndex(name)); }
bool Animator::getBoolById(int id) const {
  if (id < 0 || size_t(id) >= params_.size()) return false;
  const Param& p = params_[size_t(id)];
  return p.type == ParameterType::Float ? p.f != 0 : p.type == ParameterType::Int ? p.i != 0 : p.b;
}
void Animator::setFloat(std::string_view name, float value) { setFloatById(paramIndex(name), value); }
// The value is turned into the parameter's own type: 2.9 written to an Int stores 2, and to a Bool
// or Trigger true. A Float takes 0 in place of a value that is not finite, so no NaN reaches the
// conditions.
void Animator::setFloatById(int id, float value) {
  if (id < 0 || size_t(id) >= params_.size()) return;
  Param& p = params_[size_t(id)];
  const Param before = p;
  if (p.type == ParameterType::Int)
    p.i = int(value);
  else if (p.type == ParameterType::Float)
    p.f = std::isfinite(value) ? value : 0.0f;
  else
    p.b = value != 0;
  noteWrite(before, p);
}
void Animator::setInteger(std::string_view name, int value) { setIntegerById(paramIndex(name), value); }
void Animator::setIntegerById(int id, int value) {
  if (id < 0 || size_t(id) >= params_.size()) return;
  Param& p = params_[size_t(id)];
  const Param before = p;
  if (p.type == ParameterType::Int)
    p.i = value;
  else if (p.type == ParameterType::Float)
    p.f = float(value);
  else
    p.b = value != 0;
  noteWrite(before, p);
}
void Animator::setBool(std::string_view name, bool value) { setBoolById(paramIndex(name), value); }
void Animator::setBoolById(int id, bool value) {
  if (id < 0 || size_t(id) >= params_.size()) return;
  Param& p = params_[size_t(id)];
  const Param before = p;
  if (p.type == ParameterType::Int)
    p.i = value ? 1 : 0;
  else if (p.type == ParameterType::Float)
    p.f = value ? 1.0f : 0.0f;
  else
    p.b = value;
  noteWrite(before, p);
}
// A trigger stays up over any number of steps until a transition that names it starts, or until it
// is reset.
void Animator::setTrigger(std::string_view name) { setBool(name, true); }
void Animator::resetTrigger(std::string_view name) { setBool(name, false); }

// Queries --------------------------------------------------------------------------------------

float Animator::stateSpeed(const StateDef& s) const {
  // The factors multiply: a state speed of 1.5, an animator speed of 2 and a parameter of 0.5 give
  // 1.5. A product that is not finite becomes 0, so the state's time stands still instead of being
  // spoiled.
  float k = s.speed * speed;
  if (s.speedParameter >= 0) {
    const Param& p = params_[size_t(s.speedParameter)];
    k *= p.type == ParameterType::Int ? float(p.i) : p.f;
  }
  return std::isfinite(k) ? k : 0.0f;
}

float Animator::normalizedTimeOf(int layer, const StateRun& run) const {
  if (run.state < 0) return StateInfo{}.normalizedTime;
  const StateDef& s = controller_->layers[size_t(layer)].states[size_t(run.state)];
  // Not wrapped, so the whole part counts finished laps: 1.25 s in a state of 0.5 s gives 2.5. A
  // state without length reads as 1, which means played through from the start.
  return s.length > 0 ? run.time / s.length : 1.0f;
}

StateInfo Animator::infoOf(int layer, const StateRun& run) const {
  StateInfo info;
  if (run.state < 0) return info;
  const StateDef& s = controller_->layers[size_t(layer)].states[size_t(run.state)];
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.shortNameHash;
  info.length = s.length;
  info.normalizedTime = normalizedTimeOf(layer, run);
  info.speed = stateSpeed(s);
  info.loop = s.loop;
  info.fullPath = s.fullPath;
  info.name = s.name;
  return info;
}

StateInfo Animator::currentStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return infoOf(layer, layers_[size_t(layer)].current);
}
StateInfo Animator::nextStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || !layers_[size_t(layer)].transitioning) return {};
  return infoOf(layer, layers_[size_t(layer)].next);
}
bool Animator::isInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[size_t(layer)].transitioning;
}
bool Animator::isInTransitionTo(int layer, std::string_view stateName) const {
  return isInTransition(layer) && nextStateInfo(layer).isName(stateName);
}

// Full paths are tried before short names. "Attack/Swing" is compared as "Attack.Swing" and again
// with the layer's name in front; after that the name as given is matched against short names,
// where the first state in the layer's order wins.
int Animator::findState(int layer, std::string_view name) const {
  countLookup(LookupKind::AnimatorName);
  const LayerDef& l = controller_->layers[size_t(layer)];
  std::string dotted(name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].fullPath == dotted || l.states[i].fullPath == l.name + "." + dotted) return int(i);
  for (size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].name == name) return int(i);
  return -1;
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
  if (!controller_ || layer < 0 || layer >= layerCount()) {
    log::warning("Animator on \"" + std::string(created() ? gameObject().name() : std::string_view("?")) +
                 "\": Play(\"" + std::string(state) + "\") on layer " + std::to_string(layer) +
                 ", which does not exist");
    return;
  }
  int target = findState(layer, state);
  if (target < 0) {
    log::warning("Animator on \"" + std::string(created() ? gameObject().name() : std::string_view("?")) +
                 "\": Play(\"" + std::string(state) + "\"): no such state in layer \"" +
                 controller_->layers[size_t(layer)].name + "\"");
    return;
  }
  LayerRun& L = layers_[size_t(layer)];
  // Inside a callback the request is only saved, and a later one for the same layer replaces it.
  // It is carried out at the end of that layer's next stepLayer(), or of the one now running.
  if (callbackDepth_ > 0) {
    L.pendingPlay.assign(state);
    L.pendingTime = normalizedTime;
    L.hasPendingPlay = true;
    return;
  }
  ++callbackDepth_;
  // Marking the layer as started keeps the first step from entering the default state over the one
  // played here.
  if (!L.started) {
    L.started = true;
    L.current = {};
  }
  if (L.transitioning) {
    // The state being faded in has already been entered, so it must get its exit call before it is
    // dropped. The flag is cleared first, so queries from that callback no longer report a
    // transition.
    StateRun abandoned = L.next;
    L.transitioning = false;
    exitState(layer, abandoned, target);
  }
  // A duration of 0 switches at once. Playing the current state again restarts it, with an enter
  // call followed by an exit call for the old run.
  switchTo(layer, target, std::isfinite(normalizedTime) ? normalizedTime : 0.0f, 0);
  --callbackDepth_;
}

// Stepping -------------------------------------------------------------------------------------

void Animator::advance(float dt) {
  // Written as a negated comparison so that NaN is turned away along with negative steps. A step
  // of 0 is accepted and still updates behaviours and checks transitions.
  if (!controller_ || !(dt >= 0)) return;
  for (int l = 0; l < layerCount(); ++l) {
    if (!alive()) return;  // a behaviour destroyed the object
    stepLayer(l, dt);
  }
  if (!applyClips || !alive()) return;
  // Only the writing of the pose is left out for an unseen object: the layers above have been
  // stepped, with their events and callbacks.
  if (!poseMayShow()) {
    holdPose();
    return;
  }
  if (holding_) settleHeldPose();
  holding_ = false;
  applyPoseNow();
}

bool Animator::poseMayShow() {
  if (!cullPoseWhenUnseen) return true;
  const CameraDraws* draws = world().service<CameraDraws>();
  if (!draws) return true;  // a world that says nothing of its cameras: drawn in full
  if (draws->drawsNothing) return false;  // nothing shows at all: no need to know what is below
  GameObject& root = gameObject();
  // The list of material targets is gathered again only when the hierarchy's version has changed,
  // since walking the subtree is too costly for every frame.
  if (!watchedKnown_ || watchedVersion_ != root.hierarchyVersion()) {
    watchedKnown_ = true;
    watchedVersion_ = root.hierarchyVersion();
    watched_.clear();
    forEachMaterialTarget(
        root,
        [](void* self, Component* c, MaterialFloatTarget* m) {
          static_cast<Animator*>(self)->watched_.push_back({Handle<Component>(c), m});
        },
        this);
  }
  if (watched_.empty()) return true;  // moves nothing a camera draws
  // The handle is asked first because the target is a plain pointer, usable only while its
  // component lives.
  for (const Watched& w : watched_)
    if (w.component.get() && w.target->mayBeSeen(*draws)) return true;
  return false;
}

// A snapshot of what samplePose() needs from a layer. Keeping one lets a pose that was held back
// be sampled later, after the layer has moved on.
Animator::PoseInputs Animator::inputsOf(int layer) const {
  const LayerRun& L = layers_[size_t(layer)];
  return {L.current, L.next, L.transitioning, L.transitionElapsed, L.transitionDuration, L.shownClip};
}

// Tells which clip an upper layer leaves on its channels: the incoming state's, else the current
// one's, else -1. While a clip fades out to an empty state its index stays; the first pose after
// the fade still sees that index and gives the channels back, and then it becomes -1.
int Animator::shownAfter(int layer, const PoseInputs& in) const {
  if (in.current.state < 0) return in.shownClip;
  const LayerDef& def = controller_->layers[size_t(layer)];
  const ObjectMemoryList<int>& clips = stateClips_[size_t(layer)];
  const StateDef& cs = def.states[size_t(in.current.state)];
  const StateDef* ns = in.transitioning ? &def.states[size_t(in.next.state)] : nullptr;
  return ns && ns->clip ? clips[size_t(in.next.state)] : cs.clip ? clips[size_t(in.current.state)] : -1;
}

// Compares which channels two snapshots would write, not their values, so times and weights are
// ignored.
bool Animator::sameChannels(int layer, const PoseInputs& a, const PoseInputs& b) const {
  if (a.current.state != b.current.state) return false;
  // The next state counts only during a transition, because finishTransition() leaves the old one
  // in its field.
  if ((a.transitioning ? a.next.state : -1) != (b.transitioning ? b.next.state : -1)) return false;
  if (layer == 0 || a.current.state < 0) return true;
  // An upper layer that just ended a fade-out writes that clip's channels once more.
  const StateDef& cs = controller_->layers[size_t(layer)].states[size_t(a.current.state)];
  auto fading = [&cs](const PoseInputs& in) { return !in.transitioning && !cs.clip ? in.shownClip : -1; };
  return fading(a) == fading(b);
}

// While the same clips go on, skipped poses need no work, as the next written pose covers the same
// channels. When a layer's channels have changed, the last held snapshot is sampled for all
// layers, so one difference is enough to stop looking.
void Animator::settleHeldPose() {
  for (int l = 0; l < layerCount(); ++l)
    if (!sameChannels(l, layers_[size_t(l)].held, inputsOf(l))) {
      samplePose(true);
      pose_.holdBack();
      return;
    }
}

void Animator::holdPose() {
  // Nothing is written; what a channel the next written pose leaves alone would hold is kept.
  if (holding_) settleHeldPose();
  holding_ = true;
  ++posesHeld_;
  for (int l = 0; l < layerCount(); ++l) {
    LayerRun& L = layers_[size_t(l)];
    // The snapshot must be taken before shownClip is moved on below, since it records the clip
    // shown before this pose. It also replaces the previous snapshot, which is why settling comes
    // first.
    L.held = inputsOf(l);
    if (l > 0) L.shownClip = shownAfter(l, L.held);
  }
}

// The order matters: time moves first, behaviours and events then see the new time, and the
// transition is decided last with any parameters they have set. A saved play() comes after all of
// it.
void Animator::stepLayer(int layer, float dt) {
  LayerRun& L = layers_[size_t(layer)];
  const LayerDef& def = controller_->layers[size_t(layer)];
  // While this is above zero, play() on this animator only saves its request and setController()
  // refuses, so the references to the layer and its definitions stay good through the callbacks
  // below.
  ++callbackDepth_;
  if (!L.started) {
    L.started = true;
    int first = def.machines[0].defaultState >= 0 ? def.machines[0].defaultState : 0;
    // The first step adds no time. A previous time of -1 lets an event at 0 count as crossed in
    // this same step.
    L.current = {first, 0, -1};
    enterState(layer, L.current, -1);
  } else {
    L.current.time += dt * stateSpeed(def.states[size_t(L.current.state)]);
    if (L.transitioning) {
      L.next.time += dt * stateSpeed(def.states[size_t(L.next.state)]);
      L.transitionElapsed += dt;
    }
  }
  if (L.current.state >= 0 && listened(L, L.current.state)) updateState(layer, L.current);
  if (L.transitioning && L.next.state >= 0 && listened(L, L.next.state)) updateState(layer, L.next);
  fireEvents(layer, L.current);
  if (L.transitioning) fireEvents(layer, L.next);

  // A running transition is not interrupted by another one; only play() cuts it short. The state
  // it ends in has its own transitions checked from the next step on.
  if (L.transitioning) {
    if (L.transitionElapsed >= L.transitionDuration) finishTransition(layer);
  } else if (L.current.state >= 0) {
    // A check that would start nothing again (same state and values, the time below every
    // holding transition's start) is not made.
    const float n = normalizedTimeOf(layer, L.current);
    if (skipQuietChecks && L.quietState == L.current.state && L.quietValues == paramValues_ && n < L.quietBelow) {
      ++checksLeftOut_;
    } else {
      ++checksMade_;
      if (const TransitionDef* chosen = chooseTransition(layer, L, n)) startTransition(layer, *chosen);
    }
  }
  --callbackDepth_;
  if (L.hasPendingPlay && callbackDepth_ == 0) {
    // Cleared before the call, so a request made by a callback inside this play() is kept for the
    // layer's next step instead of being lost.
    L.hasPendingPlay = false;
    play(L.pendingPlay, layer, L.pendingTime);
  }
}

const TransitionDef* Animator::chooseTransition(int layer, LayerRun& L, float n) {
  // In authored order, the first transition whose conditions hold and whose start time has come;
  // the earliest start time of those whose conditions hold but whose time has not come is kept.
  const LayerDef& def = controller_->layers[size_t(layer)];
  const int state = L.current.state;
  // With conditions met but start times of 0.8 and 1.0 still ahead, 0.8 is kept, and checks can
  // rest until then. Infinity means that no transition is waiting for time, so only another state
  // or a parameter change calls for a new check.
  float below = std::numeric_limits<float>::infinity();
  auto mayStart = [this, n, &below](const TransitionDef& t) {
    if (!paramsHold(t)) return false;
    const float from = startsFrom(t);
    if (!(n < from)) return true;
    below = std::min(below, from);
    return false;
  };
  // Cleared until the search has come up empty, so a check that finds a transition leaves no quiet
  // mark behind.
  L.quietState = -1;
  for (int m : def.machineChain(state))
    for (const TransitionDef& t : def.machines[size_t(m)].anyStateTransitions) {
      // Otherwise a condition that stays true would start the state anew at each check.
      if (!t.canTransitionToSelf && t.destination == state) continue;
      if (mayStart(t)) return &t;
    }
  for (const TransitionDef& t : def.states[size_t(state)].transitions)
    if (mayStart(t)) return &t;
  L.quietState = state;
  L.quietValues = paramValues_;
  L.quietBelow = below;
  return nullptr;
}

bool Animator::conditionsHold(const TransitionDef& t, const StateRun& from, int layer) const {
  float n = normalizedTimeOf(layer, from);
  if (t.hasExitTime && n < t.exitTime) return false;
  if (!t.hasExitTime && t.conditions.empty() && n < 1) return false;  // a bare transition waits one length
  return paramsHold(t);
}

// All conditions must hold, and an empty list does. Triggers are only read here, so one stays up
// while its transition waits for its start time.
bool Animator::paramsHold(const TransitionDef& t) const {
  for (const ConditionDef& c : t.conditions) {
    const Param& p = params_[size_t(c.parameter)];
    float v = p.type == ParameterType::Float ? p.f : p.type == ParameterType::Int ? float(p.i) : (p.b ? 1.0f : 0.0f);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::consumeTriggers(const TransitionDef& t) {
  for (const ConditionDef& c : t.conditions)
    if (Param& p = params_[size_t(c.parameter)]; p.type == ParameterType::Trigger && p.b) {
      p.b = false;
      // The quiet check in stepLayer() compares this counter, so a lowered trigger has to count as
      // a change of values.
      ++paramValues_;
    }
}

void Animator::startTransition(int layer, const TransitionDef& t) {
  // The triggers go down before an exit is resolved, so an exit transition that asks for the same
  // trigger no longer finds it set.
  consumeTriggers(t);
  int dest =
      t.destination == TransitionDef::kExit ? resolveExit(layer, layers_[size_t(layer)].current.state) : t.destination;
  if (dest < 0) return;
  switchTo(layer, dest, t.offset, t.duration);
}

// Climbs from the state's machine toward the root. At each machine the first exit transition that
// holds wins, then the parent's default state; a parent without one sends the search a level
// higher. A negative result makes startTransition() stay where it is.
int Animator::resolveExit(int layer, int state) {
  const LayerDef& def = controller_->layers[size_t(layer)];
  const StateRun& from = layers_[size_t(layer)].current;
  for (int m = def.states[size_t(state)].machine; m > 0; m = def.machines[size_t(m)].parent) {
    for (const TransitionDef& t : def.machines[size_t(m)].exitTransitions)
      if (t.destination != TransitionDef::kExit && conditionsHold(t, from, layer)) {
        consumeTriggers(t);
        return t.destination;
      }
    int parent = def.machines[size_t(m)].parent;
    if (parent >= 0 && def.machines[size_t(parent)].defaultState >= 0) return def.machines[size_t(parent)].defaultState;
  }
  return def.machines[0].defaultState;
}

void Animator::switchTo(int layer, int destination, float normalizedStart, float duration) {
  LayerRun& L = layers_[size_t(layer)];
  const StateDef& d = controller_->layers[size_t(layer)].states[size_t(destination)];
  // The previous time lies a hair before the start, so an event exactly there still fires: from a
  // start of 0.25, an event at 0.25 is crossed by the next step.
  StateRun to{destination, normalizedStart * d.length, normalizedStart - 1e-6f};
  // For large starts the small difference is lost in float rounding: 100 minus 0.000001 is 100
  // again. Then -1 is taken, so that the event at the start is not missed.
  if (to.prevNormalized >= normalizedStart) to.prevNormalized = -1;
  // An immediate switch puts the new state in place, enters it and then exits the old one, so
  // during the exit call currentStateInfo() already names the new state. With a duration, the old
  // state stays current and gets its exit in finishTransition().
  if (duration <= 0 || L.current.state < 0) {
    StateRun prev = L.current;
    L.current = to;
    enterState(layer, L.current, prev.state);
    if (prev.state >= 0) exitState(layer, prev, destination);
  } else {
    L.next = to;
    L.transitioning = true;
    L.transitionElapsed = 0;
    L.transitionDuration = duration;
    enterState(layer, L.next, L.current.state);
  }
}

void Animator::finishTransition(int layer) {
  LayerRun& L = layers_[size_t(layer)];
  StateRun prev = L.current;
  L.current = L.next;
  L.transitioning = false;
  exitState(layer, prev, L.current.state);
}

// Machines are told of an enter only if the state being left was not inside them: going from
// machine 1 to machine 2 nested in it reports 2 alone. The root never gets this call, but its
// behaviours do hear of the state.
void Animator::enterState(int layer, const StateRun& run, int fromState) {
  const LayerDef& def = controller_->layers[size_t(layer)];
  LayerRun& L = layers_[size_t(layer)];
  const std::vector<int>& toChain = def.machineChain(run.state);
  const std::vector<int>& fromChain = fromState >= 0 ? def.machineChain(fromState) : kRootChain;
  for (int m : toChain)
    if (m != 0 && std::find(fromChain.begin(), fromChain.end(), m) == fromChain.end())
      for (auto& b : L.machineBehaviours[size_t(m)])
        b->onStateMachineEnter(*this, def.machines[size_t(m)].fullPathHash);
  StateInfo info = infoOf(layer, run);
  for (auto& b : L.stateBehaviours[size_t(run.state)]) b->onStateEnter(*this, info, layer);
  for (int m : toChain)
    for (auto& b : L.machineBehaviours[size_t(m)]) b->onStateEnter(*this, info, layer);
}

void Animator::exitState(int layer, const StateRun& run, int toState) {
  const LayerDef& def = controller_->layers[size_t(layer)];
  LayerRun& L = layers_[size_t(layer)];
  StateInfo info = infoOf(layer, run);
  const std::vector<int>& fromChain = def.machineChain(run.state);
  for (auto& b : L.stateBehaviours[size_t(run.state)]) b->onStateExit(*this, info, layer);
  for (int m : fromChain)
    for (auto& b : L.machineBehaviours[size_t(m)]) b->onStateExit(*this, info, layer);
  const std::vector<int>& toChain = toState >= 0 ? def.machineChain(toState) : kRootChain;
  // Runs the chain backwards, so machines are left in the reverse of the order in which
  // enterState() enters them.
  for (auto it = fromChain.rbegin(); it != fromChain.rend(); ++it)
    if (*it != 0 && std::find(toChain.begin(), toChain.end(), *it) == toChain.end())
      for (auto& b : L.machineBehaviours[size_t(*it)])
        b->onStateMachineExit(*this, def.machines[size_t(*it)].fullPathHash);
}

void Animator::updateState(int layer, const StateRun& run) {
  if (run.state < 0) return;
  LayerRun& L = layers_[size_t(layer)];
  if (!listened(L, run.state)) return;  // most states have no behaviour: nothing to tell
  const LayerDef& def = controller_->layers[size_t(layer)];
  StateInfo info = infoOf(layer, run);
  for (auto& b : L.stateBehaviours[size_t(run.state)]) b->onStateUpdate(*this, info, layer);
  for (int m : def.machineChain(run.state))
    for (auto& b : L.machineBehaviours[size_t(m)]) b->onStateUpdate(*this, info, layer);
}

namespace {
bool crossed(float prev, float cur, float at, bool loop) {
  // The range leaves out its start and includes its end, so an event exactly on a step's end fires
  // in that step and not again in the next.
  if (!loop) return prev < at && at <= cur;
  // Tries the event in each lap the step touched. From 0.9 to 1.1 an event at 0.05 is missed in
  // lap 0 but found at 1.05 in lap 1. A step over several laps still reports it once.
  for (float k = std::max(0.0f, std::floor(prev)); k <= std::floor(cur); k += 1)
    if (prev < k + at && k + at <= cur) return true;
  return false;
}
}  // namespace

void Animator::fireEvents(int layer, StateRun& run) {
  if (run.state < 0) return;
  const StateDef& s = controller_->layers[size_t(layer)].states[size_t(run.state)];
  float n = s.length > 0 ? run.time / s.length : 1.0f;  // normalizedTimeOf
  float prev = run.prevNormalized;
  // Stored before anything is sent, and also for states that fire no events, so a stretch of time
  // is never looked at twice.
  run.prevNormalized = n;
  if (!s.firesEvents || !(n > prev)) return;
  // State event times are already fractions of the state, while clip events are in seconds and are
  // divided by the clip's length: 0.25 s in a clip of 0.5 s is 0.5. A handler may destroy the
  // object, hence the check before each send.
  for (const ClipEvent& e : s.events)
    if (crossed(prev, n, e.time, s.loop) && alive()) sendAnimationEvent(gameObject(), e.function, e.argument);
  if (s.clip && s.clip->length > 0)
    for (const ClipEvent& e : s.clip->events)
      if (crossed(prev, n, e.time / s.clip->length, s.loop) && alive())
        sendAnimationEvent(gameObject(), e.function, e.argument);
}

void Animator::applyPoseNow() {
  samplePose(false);
  // Must follow the sampling, which still reads the clip shown by the previous pose to end a
  // fade-out.
  for (int l = 1; l < layerCount(); ++l) layers_[size_t(l)].shownClip = shownAfter(l, inputsOf(l));
  pose_.apply(false);
}

void Animator::samplePose(bool held) {
  auto clipTime = [](const StateDef& s, float n) {
    // A loop keeps the fraction and a single run stops at its end: for a clip of 0.5 s, 2.25
    // samples at 0.125 s when looping and at 0.5 s otherwise.
    float f = s.loop ? n - std::floor(n) : std::min(n, 1.0f);
    return f * s.clip->length;
  };
  pose_.bindTo(gameObject());
  pose_.beginPose();
  for (int l = 0; l < layerCount(); ++l) {
    const PoseInputs L = held ? layers_[size_t(l)].held : inputsOf(l);
    const LayerDef& def = controller_->layers[size_t(l)];
    if (L.current.state < 0) continue;
    const ObjectMemoryList<int>& clips = stateClips_[size_t(l)];
    const StateDef& cs = def.states[size_t(L.current.state)];
    const StateDef* ns = L.transitioning ? &def.states[size_t(L.next.state)] : nullptr;
    // The share of the incoming state: 0.1 s into a transition of 0.4 s gives 0.25.
    const float w = !ns                         ? 0.0f
                    : L.transitionDuration > 0 ? std::clamp(L.transitionElapsed / L.transitionDuration, 0.0f, 1.0f)
                                               : 1.0f;
    // The lowest layer has nothing beneath it, so its current clip is set outright and the
    // incoming one is blended in by w.
    if (l == 0) {
      if (cs.clip) pose_.setClip(clips[size_t(L.current.state)], clipTime(cs, normalizedTimeOf(l, L.current)));
      if (ns && ns->clip) pose_.blendClip(clips[size_t(L.next.state)], clipTime(*ns, normalizedTimeOf(l, L.next)), w);
      continue;
    }
    // An upper layer lies over the layers below: a state without a clip leaves them as they are,
    // and a transition from or to one fades the other state's clip in or out over them.
    if (cs.clip)
      pose_.layerClip(clips[size_t(L.current.state)], clipTime(cs, normalizedTimeOf(l, L.current)),
                      ns && !ns->clip ? 1 - w : 1.0f);
    else if (!ns && L.shownClip >= 0)
      pose_.layerClip(L.shownClip, 0, 0);  // the fade-out ended: its channels go back to the pose below
    // When both states have clips, the current one was laid at full weight and this one covers it
    // by w, so the layers below do not show through halfway.
    if (ns && ns->clip) pose_.layerClip(clips[size_t(L.next.state)], clipTime(*ns, normalizedTimeOf(l, L.next)), w);
  }
}

}  // namespace engine::animation
