#include "engine/content/build_plan.h"

#include <cxxabi.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <typeinfo>
#include <utility>
#include <variant>

#include "engine/content/asset_warmup.h"
#include "engine/content/data_assets.h"
#include "engine/content/object_tree.h"
#include "engine/core/log.h"
#include "engine/core/spare_storage.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine::content {

namespace {

enum class Kind : uint8_t {
  Bool,
  Int32,
  Uint32,
  Int64,
  Float,
  Double,
  String,  // a std::string field (held in the object memory; builds fill it from kept storage)
  Text,    // a text in the object memory (it takes none of the plan's kept string storage)
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Colour,
  CurveValue,
  Enum,
  Ref,
  Asset,
  List,
  Record,
  Element,
  Leave
};

struct RefValue {
  enum class To : uint8_t { Nothing, Local, Outside } to = To::Nothing;
  uint32_t local = 0;  ///< index into the built objects (To::Local)
  ObjectId outside;    ///< an object outside the tree (To::Outside)
};

// Texts of every kind (String, Text, Asset) are held as ObjectMemoryString.
using Value = std::variant<std::monostate, bool, int32_t, uint32_t, int64_t, float, double, glm::vec2, glm::vec3,
                           glm::vec4, glm::quat, Color, Curve, RefValue, size_t, ObjectMemoryString>;

}  // namespace

namespace {
std::string readableTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}
}  // namespace

struct BuildPlan::Entry {
  Kind kind;
  bool answer = true;     // enterList / enterRecord: what the call answered
  uint32_t nameSize = 0;  // a cheap check that the replay visits what was recorded
  Value value;
  const char* assetKind = nullptr;  // Kind::Asset: the asset's folder
  KeepSpareLists keepLists = nullptr;  // Kind::List: keeps room for lists of its element type
  // Kind::Asset naming a template or a data asset: what it resolved to (when recorded, or at the
  // first build that found it cached) and its cache's revision then, handed to every reference the
  // plan builds (AssetRefBase).
  mutable const void* resolved = nullptr;
  mutable uint64_t resolvedRevision = 0;
  // Kind::Asset of another kind: how its references keep what they name (AssetWarmup::Resolver),
  // so what it resolved to is handed on the same way; null when the kind has none.
  AssetWarmup::Resolver keep = nullptr;
};

namespace {

using Entry = BuildPlan::Entry;

/// Writes down every visit of one field description (a writing visitor: it reads the fields).
class TapeRecorder final : public FieldVisitor {
 public:
  using LocalOf = std::vector<std::pair<uint64_t, uint32_t>>;  ///< id value -> local index, sorted
  TapeRecorder(std::vector<Entry>& tape, const LocalOf& local) : tape_(tape), local_(local) {}

  void visit(std::string_view n, bool& v) override { put(Kind::Bool, n, v); }
  void visit(std::string_view n, int32_t& v) override { put(Kind::Int32, n, v); }
  void visit(std::string_view n, uint32_t& v) override { put(Kind::Uint32, n, v); }
  void visit(std::string_view n, int64_t& v) override { put(Kind::Int64, n, v); }
  void visit(std::string_view n, float& v) override { put(Kind::Float, n, v); }
  void visit(std::string_view n, double& v) override { put(Kind::Double, n, v); }
  void visit(std::string_view n, std::string& v) override { putText(Kind::String, n, v); }
  void visitText(std::string_view n, ObjectMemoryString& v) override { putText(Kind::Text, n, v); }
  void visit(std::string_view n, glm::vec2& v) override { put(Kind::Vec2, n, v); }
  void visit(std::string_view n, glm::vec3& v) override { put(Kind::Vec3, n, v); }
  void visit(std::string_view n, glm::vec4& v) override { put(Kind::Vec4, n, v); }
  void visit(std::string_view n, glm::quat& v) override { put(Kind::Quat, n, v); }
  void visit(std::string_view n, Color& v) override { put(Kind::Colour, n, v); }
  void visit(std::string_view n, Curve& v) override { put(Kind::CurveValue, n, v); }
  void visitEnum(std::string_view n, int64_t& value, const EnumInfo&) override { put(Kind::Enum, n, value); }
  void visitRef(std::string_view n, RefSlot slot) override {
    RefValue r;
    if (!slot.current.isNone()) {
      const uint64_t id = slot.current.value();
      auto it = std::lower_bound(local_.begin(), local_.end(), std::pair<uint64_t, uint32_t>{id, 0});
      if (it != local_.end() && it->first == id) {
        r.to = RefValue::To::Local;
        r.local = it->second;
      } else {
        r.to = RefValue::To::Outside;
        r.outside = slot.current;
        outside_ = true;
      }
    }
    put(Kind::Ref, n, r);
  }
  void visitAsset(std::string_view n, AssetRefBase& ref, const char* kind) override {
    putText(Kind::Asset, n, ref.name);
    tape_.back().assetKind = kind;
    // What a template or data asset reference names, quietly: a missing one is reported by its
    // first use, as before.
    if (!kind || ref.empty()) return;
    const std::string_view k(kind);
    if (k == Template::kAssetKind) {
      const Template* t = Template::findLoaded(ref.name);
      if (!t) t = preloadTemplate(std::string(ref.name));
      if (t) {
        tape_.back().resolved = t;
        tape_.back().resolvedRevision = Template::revision();
      }
    } else if (k == DataAsset::kAssetKind) {
      // Only one loaded already: a data asset's load runs its own set-up, which stays where play has it.
      if (const DataAsset* asset = findLoadedDataAsset(ref.name)) {
        tape_.back().resolved = asset;
        tape_.back().resolvedRevision = DataAssets::revision();
      }
    } else if (AssetWarmup::Resolver keep = AssetWarmup::resolverFor(k)) {
      // What the original keeps, or the cached asset (a missing one is reported by its first use).
      tape_.back().keep = keep;
      if (keep(ref)) {
        tape_.back().resolved = ref.resolved;
        tape_.back().resolvedRevision = ref.resolvedRevision;
      }
    }
  }
  void listStorage(KeepSpareLists keep) override { nextListStorage_ = keep; }
  bool enterList(std::string_view n, size_t currentSize, size_t& count) override {
    count = currentSize;
    put(Kind::List, n, currentSize);
    tape_.back().keepLists = std::exchange(nextListStorage_, nullptr);
    return true;
  }
  void enterElement(size_t) override { put(Kind::Element, {}, std::monostate{}); }
  bool enterRecord(std::string_view n) override {
    put(Kind::Record, n, std::monostate{});
    return true;
  }
  void leave() override { put(Kind::Leave, {}, std::monostate{}); }
  bool isReading() const override { return false; }
  bool referencedOutside() const { return outside_; }

 private:
  template <class T>
  void put(Kind kind, std::string_view name, const T& v) {
    tape_.push_back({kind, true, static_cast<uint32_t>(name.size()), Value(v), nullptr, nullptr});
  }
  void putText(Kind kind, std::string_view name, std::string_view text) {
    tape_.push_back({kind, true, static_cast<uint32_t>(name.size()),
                     Value(std::in_place_type<ObjectMemoryString>, text), nullptr, nullptr});
  }
  std::vector<Entry>& tape_;
  const LocalOf& local_;
  KeepSpareLists nextListStorage_ = nullptr;  // what listStorage said for the list entered next
  bool outside_ = false;
};

/// An empty string with room for `size` characters: from what a plan keeps for its builds, else
/// from freed objects' storage (else new).
std::string roomFor(size_t size, SpareStorage<std::string>& reserved, World& world) {
  std::string s = reserved.takeWithRoom(size);
  if (s.capacity() >= size) return s;
  return world.spareString(size);
}

/// A template or data asset entry not resolved at its cache's revision (the asset was not cached
/// when the plan was recorded, or the cache changed since) looks for it once, quietly: the plan's
/// later builds hand it on without a look-up. An entry of a kind with a resolver asks it the same.
void resolveOnce(const Entry& e, const AssetRefBase& ref) {
  if (!e.assetKind) return;
  // The reference, given what the entry holds, is resolved as the warm-up resolves one (another
  // kind by its resolver, which finds the asset again when what the entry holds is gone); the
  // entry then holds what the reference does.
  ref.resolved = e.resolved;
  ref.resolvedRevision = e.resolvedRevision;
  if (!keepCachedContentAsset(e.assetKind, ref) && (!e.keep || !e.keep(ref))) return;
  e.resolved = ref.resolved;
  e.resolvedRevision = ref.resolvedRevision;
}

/// Replays a recorded field description into a new component.
class TapeReader final : public FieldVisitor {
 public:
  TapeReader(const Entry* begin, const Entry* end, const ObjectMemoryList<Object*>& built, World& world,
             SpareStorage<std::string>& reserved)
      : at_(begin), end_(end), built_(built), world_(world), reserved_(reserved) {}

  /// The replay visited something other than what was recorded.
  bool diverged() const { return diverged_ || at_ != end_; }

  void visit(std::string_view n, bool& v) override { take(Kind::Bool, n, v); }
  void visit(std::string_view n, int32_t& v) override { take(Kind::Int32, n, v); }
  void visit(std::string_view n, uint32_t& v) override { take(Kind::Uint32, n, v); }
  void visit(std::string_view n, int64_t& v) override { take(Kind::Int64, n, v); }
  void visit(std::string_view n, float& v) override { take(Kind::Float, n, v); }
  void visit(std::string_view n, double& v) override { take(Kind::Double, n, v); }
  void visit(std::string_view n, std::string& v) override { takeText(Kind::String, n, v); }
  void visitText(std::string_view n, ObjectMemoryString& v) override {
    if (const Entry* e = next(Kind::Text, n)) v.assign(std::get<ObjectMemoryString>(e->value));
  }
  void visit(std::string_view n, glm::vec2& v) override { take(Kind::Vec2, n, v); }
  void visit(std::string_view n, glm::vec3& v) override { take(Kind::Vec3, n, v); }
  void visit(std::string_view n, glm::vec4& v) override { take(Kind::Vec4, n, v); }
  void visit(std::string_view n, glm::quat& v) override { take(Kind::Quat, n, v); }
  void visit(std::string_view n, Color& v) override { take(Kind::Colour, n, v); }
  void visit(std::string_view n, Curve& v) override { take(Kind::CurveValue, n, v); }
  void visitEnum(std::string_view n, int64_t& value, const EnumInfo&) override { take(Kind::Enum, n, value); }
  void visitRef(std::string_view n, RefSlot slot) override {
    const Entry* e = next(Kind::Ref, n);
    if (!e) return;
    const auto& r = std::get<RefValue>(e->value);
    Object* target = nullptr;
    if (r.to == RefValue::To::Local)
      target = r.local < built_.size() ? built_[r.local] : nullptr;
    else if (r.to == RefValue::To::Outside)
      target = world_.resolve(r.outside);
    slot.assign(target && slot.accepts(target) ? target : nullptr);
  }
  void visitAsset(std::string_view n, AssetRefBase& ref, const char*) override {
    if (const Entry* e = next(Kind::Asset, n)) {
      ref.name.assign(std::get<ObjectMemoryString>(e->value));
      if (!ref.empty()) resolveOnce(*e, ref);
      ref.resolved = e->resolved;
      ref.resolvedRevision = e->resolvedRevision;
    }
  }
  bool enterList(std::string_view n, size_t, size_t& count) override {
    const Entry* e = next(Kind::List, n);
    count = e ? std::get<size_t>(e->value) : 0;
    return e && e->answer;
  }
  void enterElement(size_t) override { next(Kind::Element, {}); }
  bool enterRecord(std::string_view n) override {
    const Entry* e = next(Kind::Record, n);
    return e && e->answer;
  }
  void leave() override { next(Kind::Leave, {}); }
  bool isReading() const override { return true; }
  bool reusesStorage() const override { return true; }

 private:
  const Entry* next(Kind kind, std::string_view name) {
    if (diverged_ || at_ == end_ || at_->kind != kind || at_->nameSize != name.size()) {
      diverged_ = true;
      return nullptr;
    }
    return at_++;
  }
  template <class T>
  void take(Kind kind, std::string_view name, T& out) {
    if (const Entry* e = next(kind, name)) out = std::get<T>(e->value);
  }
  /// A text too long for the field's storage goes into storage the plan keeps for its builds, or
  /// a freed component's, when one has room.
  void takeText(Kind kind, std::string_view name, std::string& out) {
    const Entry* e = next(kind, name);
    if (!e) return;
    const auto& text = std::get<ObjectMemoryString>(e->value);
    if (text.size() > out.capacity()) out = roomFor(text.size(), reserved_, world_);
    out.assign(text.data(), text.size());
  }
  const Entry* at_;
  const Entry* end_;
  const ObjectMemoryList<Object*>& built_;
  World& world_;
  SpareStorage<std::string>& reserved_;
  bool diverged_ = false;
};

}  // namespace

BuildPlan::BuildPlan() = default;
BuildPlan::~BuildPlan() = default;

namespace {
void countTree(const GameObject& go, size_t& objects, size_t& components) {
  ++objects;
  components += go.components().size();
  for (const GameObject* k : go.children())
    if (k->alive()) countTree(*k, objects, components);
}
}  // namespace

std::unique_ptr<BuildPlan> BuildPlan::record(const GameObject& root, bool rootActive, std::string_view what) {
  auto plan = std::make_unique<BuildPlan>();
  BuildPlan& p = *plan;
  // Sized once: a copy records a plan per call.
  size_t objects = 0, components = 0;
  countTree(root, objects, components);
  p.nodes_.reserve(objects);
  p.components_.reserve(components);
  p.built_.reserve(objects + components);  // the first build needs the room as much as later ones
  // Objects in pre-order (parents first, children in order), each with its components. The walk's
  // lists are on loan from the thread's spares: templates recorded at the load leave them roomy,
  // so copies recorded later (pages, cards, end panels) make none of their own.
  struct RecordingScratch {};
  SpareStorage<std::vector<std::pair<const GameObject*, int>>>::Lease stackLease(
      threadSpares<std::vector<std::pair<const GameObject*, int>>, RecordingScratch>());
  SpareStorage<std::vector<Component*>>::Lease sourcesLease(threadSpares<std::vector<Component*>, RecordingScratch>());
  SpareStorage<TapeRecorder::LocalOf>::Lease localLease(threadSpares<TapeRecorder::LocalOf, RecordingScratch>());
  std::vector<std::pair<const GameObject*, int>>& stack = *stackLease;
  stack.reserve(objects);
  stack.emplace_back(&root, -1);
  std::vector<Component*>& sources = *sourcesLease;
  sources.reserve(components);
  TapeRecorder::LocalOf& objectLocal = *localLease;
  objectLocal.reserve(objects + components);
  while (!stack.empty()) {
    auto [go, parent] = stack.back();
    stack.pop_back();
    const int index = static_cast<int>(p.nodes_.size());
    Node& n = p.nodes_.emplace_back();
    n.name = go->name();
    n.tag.assign(go->tag);
    n.parent = parent;
    n.layer = go->layer();
    n.active = parent < 0 ? rootActive : go->activeSelf();
    n.position = go->transform().localPosition();
    n.rotation = go->transform().localRotation();
    n.scale = go->transform().localScale();
    n.firstComponent = static_cast<uint32_t>(p.components_.size());
    objectLocal.emplace_back(go->id().value(), static_cast<uint32_t>(index));
    for (Component* c : go->components()) {
      if (!c->alive()) continue;
      const TypeInfo* info = TypeRegistry::instance().find(typeid(*c));
      if (!info || !info->componentFactory) {
        const std::string whose = what.empty() ? "copying " + std::string(root.name()) : std::string(what);
        log::warning(whose + ": component type not registered, left out: " + readableTypeName(typeid(*c)));
        continue;
      }
      p.components_.push_back({info, {}});
      sources.push_back(c);
    }
    n.componentCount = static_cast<uint32_t>(p.components_.size()) - n.firstComponent;
    const auto& kids = go->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if ((*it)->alive()) stack.emplace_back(*it, index);
  }
  // Components take the local indices after the objects'.
  const auto firstComponent = static_cast<uint32_t>(p.nodes_.size());
  for (size_t i = 0; i < sources.size(); ++i)
    objectLocal.emplace_back(sources[i]->id().value(), firstComponent + static_cast<uint32_t>(i));
  std::sort(objectLocal.begin(), objectLocal.end());
  // Each component's visits are written into a scratch tape on loan (roomy after the load's
  // recordings), then moved into a tape of their exact size.
  SpareStorage<std::vector<Entry>>::Lease tapeLease(threadSpares<std::vector<Entry>, RecordingScratch>());
  std::vector<Entry>& scratch = *tapeLease;
  for (size_t i = 0; i < sources.size(); ++i) {
    ComponentStep& step = p.components_[i];
    scratch.clear();
    TapeRecorder recorder(scratch, objectLocal);
    sources[i]->describeFields(recorder);
    p.referencesOutside_ = p.referencesOutside_ || recorder.referencedOutside();
    step.tape.reserve(scratch.size());
    step.tape.assign(std::make_move_iterator(scratch.begin()), std::make_move_iterator(scratch.end()));
  }
  scratch.clear();
  return plan;
}

void BuildPlan::forEachAsset(const std::function<void(const char* kind, std::string_view name)>& visit) const {
  for (const ComponentStep& step : components_)
    for (const Entry& e : step.tape)
      if (e.kind == Kind::Asset && e.assetKind)
        if (const auto& name = std::get<ObjectMemoryString>(e.value); !name.empty()) visit(e.assetKind, name);
}

void BuildPlan::resolveAssets() const {
  AssetRefBase ref;
  for (const ComponentStep& step : components_)
    for (const Entry& e : step.tape)
      if (e.kind == Kind::Asset && e.assetKind)
        if (const auto& name = std::get<ObjectMemoryString>(e.value); !name.empty()) {
          ref.name.assign(name);
          resolveOnce(e, ref);
        }
}

void BuildPlan::reserveTexts(size_t builds) {
  const size_t inside = std::string().capacity();
  auto keep = [this, inside](size_t size) {
    if (size <= inside) return;
    // Room for any size of its capacity class (see SpareStorage), so that whichever text of the
    // class takes it, the others of the class still find room.
    std::string room;
    room.reserve((size_t(2) << (std::bit_width(size) - 1)) - 1);
    texts_.giveBack(std::move(room));
  };
  for (size_t b = 0; b < builds; ++b) {
    for (const Node& n : nodes_) keep(n.tag.size());  // (names live in the object memory)
    for (const ComponentStep& step : components_)
      for (const Entry& e : step.tape)
        if (e.kind == Kind::String)
          keep(std::get<ObjectMemoryString>(e.value).size());  // (asset names live in the object memory)
  }
}

void BuildPlan::reserveLists(size_t builds) {
  for (const ComponentStep& step : components_)
    for (const Entry& e : step.tape) {
      const size_t count = e.kind == Kind::List ? std::get<size_t>(e.value) : 0;
      // Room for any size of its capacity class, as for texts.
      if (count > 0 && e.keepLists) e.keepLists((size_t(2) << (std::bit_width(count) - 1)) - 1, builds);
    }
}

void BuildPlan::prepareBuilds(size_t builds) const {
  if (builds == 0 || !HW_KEEP_SPARE_STORAGE) return;
  World scratch;
  prepareBuilds(scratch, builds);
  // The scratch world frees every tree at its end, all alive until then.
}

void BuildPlan::prepareBuilds(World& scratch, size_t builds) const {
  if (builds == 0 || !HW_KEEP_SPARE_STORAGE) return;
  BuildOptions o;
  o.holdActivation = true;
  for (size_t b = 0; b < builds; ++b)
    if (!build(scratch, o)) return;  // (logged by the build)
}

void BuildPlan::keepFieldStorage(GameObject& root) {
  for (Component* c : root.components()) c->keepsFieldStorage_ = true;
  for (GameObject* k : root.children()) keepFieldStorage(*k);
}

void BuildPlan::markInheritedLayers(const GameObject& other) {
  // The same pre-order walk as record().
  std::vector<const GameObject*> stack{&other};
  for (size_t i = 0; !stack.empty(); ++i) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (i >= nodes_.size()) return;
    nodes_[i].inheritLayer = go->layer() != nodes_[i].layer;
    const auto& kids = go->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if ((*it)->alive()) stack.push_back(*it);
  }
}

GameObject* BuildPlan::build(World& world, const BuildOptions& options) const {
  if (nodes_.empty()) return nullptr;
  ObjectMemoryList<Object*> nested;
  ObjectMemoryList<Object*>& built = building_ ? nested : built_;
  const bool outermost = !building_;
  building_ = true;
  built.assign(nodes_.size() + components_.size(), nullptr);
  Scene* scene = options.scene ? options.scene : world.activeScene();

  // Objects and components, the root held inactive so no created step runs yet.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    const bool isRoot = n.parent < 0;
    GameObject* parent = isRoot ? options.parent : static_cast<GameObject*>(built[static_cast<size_t>(n.parent)]);
    // (the name is copied into the object memory)
    GameObject* go = world.createObject(n.name, parent, isRoot ? false : n.active);
    if (isRoot && !options.parent && go->scene() != scene) world.moveToScene(go, scene);
    if (!n.inheritLayer) go->setLayer(n.layer);
    if (n.tag.size() > go->tag.capacity()) go->tag = roomFor(n.tag.size(), texts_, world);
    go->tag.assign(n.tag.data(), n.tag.size());
    go->transform().setLocalPoseUnchecked(n.position, n.rotation, n.scale);  // recorded from a transform
    built[i] = go;
    go->reserveComponents(n.componentCount);
    for (uint32_t k = n.firstComponent; k < n.firstComponent + n.componentCount; ++k) {
      Component* c = go->addComponent(components_[k].type->componentFactory());
      if (c) c->keepsFieldStorage_ = true;
      built[nodes_.size() + k] = c;
    }
  }

  // Fields, now that every reference target exists.
  auto* root = static_cast<GameObject*>(built[0]);
  bool diverged = false;
  for (size_t k = 0; k < components_.size() && !diverged; ++k) {
    const ComponentStep& step = components_[k];
    TapeReader reader(step.tape.data(), step.tape.data() + step.tape.size(), built, world, texts_);
    static_cast<Component*>(built[nodes_.size() + k])->describeFields(reader);
    if (reader.diverged()) {
      log::error("building " + std::string(nodes_[0].name) + ": the fields of " + step.type->name +
                 " no longer match the prepared form; nothing was built");
      diverged = true;
    }
  }
  std::fill(built.begin(), built.end(), nullptr);
  if (outermost) building_ = false;
  if (diverged) {
    world.destroyImmediate(root);
    return nullptr;
  }

  if (options.overridePose) {
    root->transform().setPosition(options.position);
    root->transform().setRotation(options.rotation);
  }
  if (!options.holdActivation) root->setActive(nodes_[0].active);
  return root;
}

}  // namespace engine::content
