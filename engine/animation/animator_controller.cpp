/*
 * Builds animator controllers from JSON and keeps the loaded ones by name. Parsing runs in a fixed
 * order: parameters first, since states and conditions store them as indexes, then each layer's
 * tree of machines and states, and last the transitions, which wait in a queue because they may
 * point at states read later. Problems are gathered in one report instead of stopping at the
 * first, and any new issue makes the whole result null. Loading by name remembers successes and
 * failures alike until the cache is cleared, which also moves the revision handed to the helpers
 * for kept references.
 */
#include "engine/animation/animator_controller.h"
#include "engine/animation/controller_refs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/animation/state_behaviour.h"
#include "engine/content/content_files.h"
#include "engine/content/json_fields.h"
#include "engine/core/kept_cache_refs.h"
#include "engine/core/lookup_counts.h"

namespace engine::animation {

using nlohmann::json;

// FNV-1a over the bytes, in 32 bits. The arithmetic is unsigned so that overflow wraps, and each
// char goes through uint8_t so that text outside ASCII hashes alike whether char is signed or not.
// The result may be negative as an int.
int pathHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
  return int(h);
}

// Null for two cases: no type of that name, or a type registered without the factory hook. The
// parser reports both as an unknown state behaviour.
std::unique_ptr<StateBehaviour> createStateBehaviour(std::string_view name) {
  const TypeInfo* info = TypeRegistry::instance().findByName(name);
  if (!info) return nullptr;
  auto* f = info->hook<StateBehaviourFactory>(kStateBehaviourFactoryHook);
  return f ? (*f)() : nullptr;
}

// Null when the type or its copy hook is missing. The parser stores the answer unchecked, so a
// behaviour without a copy hook still loads, with a null copy.
StateBehaviourCopy stateBehaviourCopy(std::string_view name) {
  const TypeInfo* info = TypeRegistry::instance().findByName(name);
  if (!info) return nullptr;
  auto* f = info->hook<StateBehaviourCopyHook>(kStateBehaviourCopyHook);
  return f ? (*f)() : nullptr;
}

// A linear search that answers the first match. While a controller is being parsed it sees only
// the parameters appended so far, which the check for duplicates relies on.
int AnimatorController::parameterIndex(std::string_view n) const {
  countLookup(LookupKind::AnimatorName);
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return int(i);
  return -1;
}

namespace {

// Lives for one fromJson call and holds references to its controller, file name and report.
// machine() and state() fill the layers and queue transitions; finishTransitions() must run after
// them, once every index exists.
struct Parser {
  AnimatorController& c;
  const std::string& file;
  content::ContentReport& report;

  // A transition waiting for its target to be known. It names its owner by index, because the
  // vectors of layers, machines and states grow while parsing and a pointer into them would
  // dangle.
  struct Pending {
    int layer, state, machine;  // state >= 0: a state's transition; else the machine's list
    int list;                   // 0: state/any, 1: exit
    json node;
    std::string path;
  };
  std::vector<Pending> pending;

  // Optional text and number settings: a wrong kind or a number outside float range is an issue.
  void text(const json& o, const char* key, std::string& out, const std::string& path) {
    // A missing key leaves `out` as it was, so callers put the default there first.
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!it->is_string())
      return report.add(file, path + "." + key, "expected text, not " + content::ContentFields::brief(*it));
    out = it->get<std::string>();
  }
  // True only when a value was read, which lets a caller tell a missing setting from one set to 0.
  bool number(const json& o, const char* key, float& out, const std::string& path) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    if (!content::toFloat(*it, out)) {
      report.add(file, path + "." + key, "expected a finite number, not " + content::ContentFields::brief(*it));
      return false;
    }
    return true;
  }
  void flag(const json& o, const char* key, bool& out, const std::string& path) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (!it->is_boolean()) return report.add(file, path + "." + key, "expected true or false");
    out = it->get<bool>();
  }

  // Each unknown key is an issue, and so refuses the controller: a misspelt setting shows up at
  // load instead of being silently ignored.
  void unknownKeys(const json& o, std::initializer_list<const char*> keys, const std::string& path) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string k = it.key();
      if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
        report.add(file, path + "." + k, "unknown setting");
    }
  }

  // Creates one instance of each behaviour at load and reads its fields into it, so mistakes in
  // them surface here. That instance is kept as the prototype. A faulty entry is skipped but the
  // loop goes on, so one load reports the problems of the later entries too.
  void behaviours(const json& o, std::vector<BehaviourDef>& out, const std::string& path) {
    auto b = o.find("behaviours");
    if (b == o.end()) return;
    if (!b->is_array()) return report.add(file, path + ".behaviours", "expected a list");
    for (size_t i = 0; i < b->size(); ++i) {
      const json& e = (*b)[i];
      std::string p = path + ".behaviours[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("type") || !e["type"].is_string()) {
        report.add(file, p, "a behaviour needs \"type\"");
        continue;
      }
      unknownKeys(e, {"type", "fields"}, p);
      BehaviourDef d;
      d.type = e["type"].get<std::string>();
      d.fields = e.value("fields", json::object());
      auto made = createStateBehaviour(d.type);
      if (!made) {
        report.add(file, p + ".type", "unknown state behaviour \"" + d.type + "\"");
        continue;
      }
      if (!d.fields.is_object()) {
        report.add(file, p + ".fields", "expected a record { ... }");
        continue;
      }
      content::JsonFieldReader reader(d.fields, report, file, p + ".fields", nullptr);
      made->describeFields(reader);
      reader.finish();
      d.copy = stateBehaviourCopy(d.type);
      d.prototype = std::move(made);
      out.push_back(std::move(d));
    }
  }

  // Queues only. Entries keep their authored order here and again when finishTransitions() appends
  // them, and the animator depends on it: the first transition that may start wins.
  void transitions(const json& o, const char* key, int layer, int state, int machine, int list,
                   const std::string& path) {
    auto t = o.find(key);
    if (t == o.end()) return;
    if (!t->is_array()) return report.add(file, path + "." + key, "expected a list");
    for (size_t i = 0; i < t->size(); ++i)
      pending.push_back({layer, state, machine, list, (*t)[i], path + "." + key + "[" + std::to_string(i) + "]"});
  }

  // Reads one machine and, by recursion, those inside it. `relPath` is the path below the layer
  // with slashes, empty for the root, while fullPath starts with the layer's name and uses dots:
  // state "Hit" in machine "Combat" has relPath "Combat" and fullPath "Base Layer.Combat.Hit".
  void machine(const json& m, LayerDef& layer, int layerIx, int parent, const std::string& name,
               const std::string& relPath, const std::string& path) {
    if (!m.is_object()) return report.add(file, path, "expected a state machine { ... }");
    unknownKeys(
        m, {"name", "defaultState", "states", "stateMachines", "anyStateTransitions", "exitTransitions", "behaviours"},
        path);
    // The index this machine is about to get. A parent is added before its children, so its index
    // is lower than theirs, and the root of a layer is 0.
    int ix = int(layer.machines.size());
    MachineDef md;
    md.name = name;
    md.fullPath = parent < 0 ? layer.name : layer.machines[size_t(parent)].fullPath + "." + name;
    md.fullPathHash = pathHash(md.fullPath);
    md.parent = parent;
    // Added before its contents are read, because states and sub-machines look up this fullPath.
    // From here on the machine is reached by index, as the recursion below may reallocate the
    // vector.
    layer.machines.push_back(std::move(md));
    behaviours(m, layer.machines[size_t(ix)].behaviours, path);
    transitions(m, "anyStateTransitions", layerIx, -1, ix, 0, path);
    transitions(m, "exitTransitions", layerIx, -1, ix, 1, path);
    if (auto s = m.find("states"); s != m.end()) {
      if (!s->is_array())
        report.add(file, path + ".states", "expected a list");
      else
        for (size_t i = 0; i < s->size(); ++i)
          state((*s)[i], layer, layerIx, ix, relPath, path + ".states[" + std::to_string(i) + "]");
    }
    if (auto sm = m.find("stateMachines"); sm != m.end()) {
      if (!sm->is_array())
        report.add(file, path + ".stateMachines", "expected a list");
      else
        for (size_t i = 0; i < sm->size(); ++i) {
          const json& e = (*sm)[i];
          std::string p = path + ".stateMachines[" + std::to_string(i) + "]";
          if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
            report.add(file, p, "a state machine needs \"name\"");
            continue;
          }
          std::string n = e["name"];
          machine(e, layer, layerIx, ix, n, relPath.empty() ? n : relPath + "/" + n, p);
        }
    }
    // The default state, resolved once every child is known.
    std::string def;
    text(m, "defaultState", def, path);
    int found = -1;
    if (!def.empty()) {
      // The name is relative to this machine: "Hit" inside "Combat" is looked up as "Combat/Hit".
      // It may also name a sub-machine, whose own default is already set because its recursion has
      // returned.
      found = resolve(layer, relPath.empty() ? def : relPath + "/" + def);
      if (found < 0) report.add(file, path + ".defaultState", "no state or state machine \"" + def + "\" here");
    } else {
      // With no default named, the first state directly in this machine is taken, in authored
      // order.
      for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].machine == ix) {
          found = int(s);
          break;
        }
      // A machine without states of its own borrows the default of its first direct sub-machine
      // that has one. Children always follow their parent in the list, so the search starts at ix
      // + 1. If nothing is found the default stays -1.
      if (found < 0)
        for (size_t k = size_t(ix) + 1; k < layer.machines.size(); ++k)
          if (layer.machines[k].parent == ix && layer.machines[k].defaultState >= 0) {
            found = layer.machines[k].defaultState;
            break;
          }
    }
    layer.machines[size_t(ix)].defaultState = found;
  }

  /// A state index by relative path, or a machine's default state.
  int resolve(const LayerDef& layer, const std::string& rel) {
    // Slashes become dots to match fullPath, so "Combat/Hit" and "Combat.Hit" find the same state.
    // States are searched before machines, so a state wins over a machine with the same path. A
    // machine without a default state answers -1, just as an unknown name does.
    std::string dotted = layer.name + "." + rel;
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    for (size_t s = 0; s < layer.states.size(); ++s)
      if (layer.states[s].fullPath == dotted) return int(s);
    for (const MachineDef& m : layer.machines)
      if (m.fullPath == dotted) return m.defaultState;
    return -1;
  }

  void state(const json& s, LayerDef& layer, int layerIx, int machineIx, const std::string& relPath,
             const std::string& path) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      return report.add(file, path, "a state needs \"name\"");
    unknownKeys(s, {"name", "clip", "length", "speed", "speedParameter", "loop", "behaviours", "transitions", "events"},
                path);
    StateDef d;
    d.name = s["name"];
    d.fullPath = layer.machines[size_t(machineIx)].fullPath + "." + d.name;
    d.fullPathHash = pathHash(d.fullPath);
    d.shortNameHash = pathHash(d.name);
    d.machine = machineIx;
    // The clip supplies length and loop first, and the settings read further down override them.
    // The reference is recorded before loading, so it is listed whether or not the clip loads.
    if (auto cl = s.find("clip"); cl != s.end()) {
      if (!cl->is_string()) {
        report.add(file, path + ".clip", "expected a clip name");
      } else if (!cl->get<std::string>().empty()) {
        report.assetRefs.emplace_back(AnimationClip::kAssetKind, cl->get<std::string>());
        d.clip = AnimationClips::load(cl->get_ref<const std::string&>());
        if (d.clip) {
          d.length = d.clip->length;
          d.loop = d.clip->wrapMode == WrapMode::Loop;
        }
      }
    }
    number(s, "length", d.length, path);
    number(s, "speed", d.speed, path);
    // Written as a negated comparison so that NaN becomes 0 as well as negative lengths.
    if (!(d.length > 0)) d.length = 0;
    flag(s, "loop", d.loop, path);
    std::string speedParameter;
    text(s, "speedParameter", speedParameter, path);
    // Can be resolved at once, unlike a transition's target, because all parameters are read
    // before the first layer.
    if (!speedParameter.empty()) {
      d.speedParameter = c.parameterIndex(speedParameter);
      if (d.speedParameter < 0) report.add(file, path + ".speedParameter", "no parameter \"" + speedParameter + "\"");
    }
    behaviours(s, d.behaviours, path);
    if (auto ev = s.find("events"); ev != s.end()) {
      // The events are wrapped in a clip-shaped record so that the clip parser reads and checks
      // them; only its events are kept.
      json wrapped = {{"events", *ev}};
      auto clip = AnimationClip::fromJson(wrapped, d.name, file, report);
      if (clip) d.events = clip->events;
    }
    // The state's own events count whatever its length, but those of the clip count only when the
    // clip has a length above 0.
    d.firesEvents = !d.events.empty() || (d.clip && d.clip->length > 0 && !d.clip->events.empty());
    // Taken before the push, since `d` is moved from and the queued transitions need the state's
    // index.
    int stateIx = int(layer.states.size());
    layer.states.push_back(std::move(d));
    transitions(s, "transitions", layerIx, stateIx, machineIx, 0, path);
    (void)relPath;
  }

  // Runs once, after all layers are read. Entries or conditions with a mistake are skipped to go
  // on collecting issues; the shortened lists never reach an animator, because fromJson then
  // returns null.
  void finishTransitions() {
    for (Pending& p : pending) {
      LayerDef& layer = c.layers[size_t(p.layer)];
      const json& t = p.node;
      if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
        report.add(file, p.path, "a transition needs \"to\"");
        continue;
      }
      unknownKeys(t, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"}, p.path);
      TransitionDef d;
      std::string to = t["to"];
      // Tested before the look-up, so "exit" is a reserved word: a state of that name directly in
      // the root machine cannot be a target.
      if (to == "exit") {
        if (p.machine == 0 && p.state < 0) report.add(file, p.path + ".to", "\"exit\" needs a sub-state machine");
        d.destination = TransitionDef::kExit;
      } else {
        // Targets are relative to the layer, not to the machine holding the transition:
        // "Combat/Hit" is written the same from anywhere in it. Naming a machine stores the index
        // of its default state, fixed from now on.
        d.destination = resolve(layer, to);
        if (d.destination < 0) {
          report.add(file, p.path + ".to", "no state or state machine \"" + to + "\" in layer \"" + layer.name + "\"");
          continue;
        }
      }
      // The presence of the key decides, not its value: "exitTime": 0 still makes a transition
      // with an exit time.
      d.hasExitTime = number(t, "exitTime", d.exitTime, p.path);
      // A negative duration becomes 0, which means an immediate switch; a missing one keeps the
      // default of TransitionDef.
      if (number(t, "duration", d.duration, p.path)) d.duration = std::max(0.0f, d.duration);
      number(t, "offset", d.offset, p.path);
      flag(t, "canTransitionToSelf", d.canTransitionToSelf, p.path);
      if (auto cs = t.find("conditions"); cs != t.end()) {
        if (!cs->is_array())
          report.add(file, p.path + ".conditions", "expected a list");
        else
          for (size_t i = 0; i < cs->size(); ++i) {
            const json& cj = (*cs)[i];
            std::string cp = p.path + ".conditions[" + std::to_string(i) + "]";
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) {
              report.add(file, cp, "a condition needs \"parameter\"");
              continue;
            }
            ConditionDef cd;
            cd.parameter = c.parameterIndex(cj["parameter"].get<std::string>());
            if (cd.parameter < 0) {
              report.add(file, cp + ".parameter", "no parameter \"" + cj["parameter"].get<std::string>() + "\"");
              continue;
            }
            static const std::map<std::string, ConditionMode> modes{
                {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
                {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
                {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
            // A condition without a mode tests "if", so a bool or trigger needs only its
            // parameter's name.
            std::string mode = "if";
            text(cj, "mode", mode, cp);
            auto m = modes.find(mode);
            if (m == modes.end()) {
              report.add(file, cp + ".mode", "unknown mode \"" + mode + "\"");
              continue;
            }
            cd.mode = m->second;
            number(cj, "threshold", cd.threshold, cp);
            d.conditions.push_back(cd);
          }
      }
      // The state is tested first because a state's transition also carries the index of its
      // machine.
      if (p.state >= 0)
        layer.states[size_t(p.state)].transitions.push_back(std::move(d));
      else if (p.list == 0)
        layer.machines[size_t(p.machine)].anyStateTransitions.push_back(std::move(d));
      else
        layer.machines[size_t(p.machine)].exitTransitions.push_back(std::move(d));
    }
  }
};

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const json& j, const std::string& name,
                                                                 const std::string& file,
                                                                 content::ContentReport& report) {
  // The report may already hold issues from the caller; only those added from here on refuse this
  // controller.
  size_t before = report.issues.size();
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  Parser p{*c, file, report, {}};
  p.unknownKeys(j, {"format", "version", "parameters", "layers"}, "controller");
  if (auto ps = j.find("parameters"); ps != j.end()) {
    if (!ps->is_array())
      report.add(file, "parameters", "expected a list");
    else
      for (size_t i = 0; i < ps->size(); ++i) {
        const json& e = (*ps)[i];
        std::string path = "parameters[" + std::to_string(i) + "]";
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
          report.add(file, path, "a parameter needs \"name\"");
          continue;
        }
        p.unknownKeys(e, {"name", "type", "default"}, path);
        ParameterDef d;
        d.name = e["name"];
        std::string type = "float";
        p.text(e, "type", type, path);
        if (type == "float")
          d.type = ParameterType::Float;
        else if (type == "int")
          d.type = ParameterType::Int;
        else if (type == "bool")
          d.type = ParameterType::Bool;
        else if (type == "trigger")
          d.type = ParameterType::Trigger;
        else
          report.add(file, path + ".type", "expected \"float\", \"int\", \"bool\" or \"trigger\"");
        // Defaults are stored as a float for every type: true becomes 1, false becomes 0, and an
        // int default of 3 becomes 3.0.
        if (auto dv = e.find("default"); dv != e.end()) {
          if (dv->is_number())
            p.number(e, "default", d.defaultValue, path);
          else if (dv->is_boolean())
            d.defaultValue = dv->get<bool>() ? 1.0f : 0.0f;
          else
            report.add(file, path + ".default", "expected a number or true/false");
        }
        // Checked before the parameter is added, so it is not compared with itself. Two different
        // names with the same hash are refused as well, because a ParamKey is found by hash and
        // could not tell them apart.
        d.key = ParamKey::hashOf(d.name);
        if (c->parameterIndex(d.name) >= 0)
          report.add(file, path + ".name", "parameter \"" + d.name + "\" twice");
        else if (c->parameterIndex(ParamKey(d.key, d.name)) >= 0)
          report.add(file, path + ".name", "parameter \"" + d.name + "\" has the hash of another parameter's name");
        c->parameters.push_back(std::move(d));
      }
  }
  auto ls = j.find("layers");
  if (ls == j.end() || !ls->is_array() || ls->empty()) {
    report.add(file, "layers", "a controller needs a list of one or more layers");
  } else {
    for (size_t i = 0; i < ls->size(); ++i) {
      const json& e = (*ls)[i];
      std::string path = "layers[" + std::to_string(i) + "]";
      if (!e.is_object() || !e.contains("stateMachine")) {
        report.add(file, path, "a layer needs \"stateMachine\"");
        continue;
      }
      p.unknownKeys(e, {"name", "stateMachine"}, path);
      c->layers.emplace_back();
      // The default name counts from the position in the file, so the third layer is "Layer 2".
      // The name must be final before machine() runs, because every full path in the layer starts
      // with it.
      c->layers.back().name = i == 0 ? std::string("Base Layer") : "Layer " + std::to_string(i);
      p.text(e, "name", c->layers.back().name, path);
      // The layer index comes from the list built so far and not from `i`, which runs ahead once a
      // faulty layer has been skipped.
      p.machine(e["stateMachine"], c->layers.back(), int(c->layers.size() - 1), -1, "", "", path + ".stateMachine");
      if (c->layers.back().states.empty()) report.add(file, path, "a layer needs at least one state");
    }
    p.finishTransitions();
  }
  if (report.issues.size() != before) return nullptr;
  for (LayerDef& layer : c->layers)
    for (StateDef& s : layer.states) {
      // Walks from the state's machine up to the root, whose parent is -1, then reverses, so the
      // chain runs from the outermost machine inwards. A state in machine 1, whose parent is 0,
      // collects 1, 0 and ends with 0, 1.
      s.machineChain.clear();
      for (int m = s.machine; m >= 0; m = layer.machines[size_t(m)].parent) s.machineChain.push_back(m);
      std::reverse(s.machineChain.begin(), s.machineChain.end());
    }
  return c;
}

namespace {
// A name is in one of the two collections at most, as load() adds it to the one that fits the
// outcome. std::less<> lets both be searched with a string_view without building a string.
struct ControllerCache {
  std::map<std::string, AnimatorControllerPtr, std::less<>> loaded;
  std::set<std::string, std::less<>> failed;
  // Checks a kept reference (controller_refs.h): changes with every clearCache, never 0.
  uint64_t revision = 1;
};
ControllerCache& controllerCache() {
  static ControllerCache c;
  return c;
}

}  // namespace

// A failed name is remembered, so a broken or absent file is read and logged once and then answers
// null until clearCache(). An empty name answers null without a log entry or a record of failure.
AnimatorControllerPtr AnimatorControllers::load(std::string_view wanted) {
  countLookup(LookupKind::AnimatorController);
  if (wanted.empty()) return nullptr;
  ControllerCache& c = controllerCache();
  if (auto it = c.loaded.find(wanted); it != c.loaded.end()) return it->second;
  if (c.failed.find(wanted) != c.failed.end()) return nullptr;
  const std::string name(wanted);
  content::ContentReport report;
  auto file = content::assetPath(AnimatorController::kAssetKind, name);
  auto j = content::readContentFile(file, AnimatorController::kContentKind, report);
  AnimatorControllerPtr ctrl = j ? AnimatorController::fromJson(*j, name, file.string(), report) : nullptr;
  if (!ctrl) {
    report.logFirst("animator controller \"" + name + "\" (the object stays unanimated)");
    c.failed.insert(name);
    return nullptr;
  }
  c.loaded.emplace(name, ctrl);
  return ctrl;
}

// Goes past the cache in both directions: each call parses anew and load() will not find the
// result. The file name is put together only to label issues.
AnimatorControllerPtr AnimatorControllers::fromText(const std::string& text, const std::string& name,
                                                    content::ContentReport& report) {
  std::string file = std::string(AnimatorController::kAssetKind) + "/" + name + ".json";
  auto j = content::parseContent(text, file, AnimatorController::kContentKind, report);
  return j ? AnimatorController::fromJson(*j, name, file, report) : nullptr;
}

// Drops only the cache's share of each controller; objects that still hold one keep using it.
// Failed names get a new try at the next load.
void AnimatorControllers::clearCache() {
  controllerCache().loaded.clear();
  controllerCache().failed.clear();
  ++controllerCache().revision;
}

// The loader passed along is load() itself, so a controller reached through a reference shares its
// cache and its record of failures with those loaded by name.
AnimatorControllerPtr resolveAsset(const AssetRef<AnimatorController>& ref) {
  ControllerCache& c = controllerCache();
  return resolveCachedEntry(ref, c.loaded, [&c] { return c.revision; },
                            [](std::string_view name) { return AnimatorControllers::load(name); });
}

// Passes no loader, unlike resolveAsset(), so only controllers already in the cache are on offer
// here.
bool keepCachedController(const AssetRefBase& ref) {
  return keepCachedEntry(ref, controllerCache().loaded, controllerCache().revision, LookupKind::AnimatorController);
}

}  // namespace engine::animation
