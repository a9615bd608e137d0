// CharacterReactions_Anim: shows a character's stun and hit reactions on its animator. Every
// frame it reads the character's stun lock and sets the animator bool "is stunned" when the lock
// changes (held or released); with `_pulseHit_onHealthDrop` set it also pulses the bool "was hit"
// for one frame when the character's usable health fell since the last frame, for a character
// whose own hit step leaves its animator alone (the knight). Parameter ids are taken once, at the
// first frame the animator has a controller; a controller without a parameter leaves that part
// idle. Nothing is looked up by name and nothing is allocated per frame.
#pragma once

#include "engine/core/object.h"
#include "game/foundation/Monobehoover.h"

namespace hw {

class Character;

class CharacterReactions_Anim : public Monobehoover {
 public:
  engine::Handle<Character> _character;
  bool _pulseHit_onHealthDrop = false;

  void describeFields(engine::FieldVisitor& v) override;

  bool stunShown() const { return _stunShown; }
  int hitPulses() const { return _hitPulses; }

 protected:
  void Update_callback() override;

 private:
  const void* _boundController = nullptr;
  int _stunnedId = -1;
  int _wasHitId = -1;
  bool _stunShown = false;
  bool _hitPending = false;
  float _lastHealth = 0;
  bool _hasLastHealth = false;
  int _hitPulses = 0;
};

}  // namespace hw
