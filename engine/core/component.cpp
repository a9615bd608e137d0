/*
 * Holds the part of a component that reacts to its enabled flag and hosts sequences. The flag is
 * stored here, while the world runs the enable and disable steps and the sequences.
 */
#include "engine/core/component.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) gameObject_->tellWatchers();
  // On an inactive object only the flag changes; the world is not called.
  if (!alive() || !gameObject_->activeInHierarchy()) return;
  if (enabled) {
    world().enableComponent(this);
  } else {
    world().disableComponent(this);
  }
}

void Component::tellObjectWatchers() const {
  if (gameObject_) gameObject_->tellWatchers();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && created_ && alive() && gameObject_->activeInHierarchy();
}

SequenceHandle Component::startSequence(Sequence sequence) {
  if (!alive() || !gameObject_->activeInHierarchy()) {
    log::warning("sequence not started: " + std::string(gameObject_->name()) + " is inactive or destroyed");
    return {};
  }
  // Sequences are filed under this component's id, which is how stopAllSequences finds them.
  return world().sequences().start(id(), std::move(sequence));
}

void Component::stopSequence(SequenceHandle handle) { world().sequences().stop(handle); }

void Component::stopAllSequences() { world().sequences().stopAllOn(id()); }

std::string Component::typeName() const {
  if (const TypeInfo* t = TypeRegistry::instance().find(typeid(*this))) return t->name;
  return "Component";
}

}  // namespace engine

namespace engine {

// Visitors get the flag itself, so one that writes it bypasses setEnabled and its calls.
void Component::describeFields(FieldVisitor& v) { field(v, "enabled", enabled_); }

}  // namespace engine
