// VillagerHudSlots_Panel: the HUD's fixed row of villager health bars. A new villager takes the
// first free slot in layout order; a slot is free when it holds no villager or one that no longer
// exists (so a restart frees every slot without a call). With every slot taken the panel logs an
// error line and binds nothing; the villager plays on without a bar.
#pragma once

#include <vector>

#include "game/foundation/Monobehoover.h"

namespace hw {

class Healthbar_UI_2D;
class Villager;

class VillagerHudData : public Monobehoover {
 public:
  void AssociateVillager(Villager* villager);
  void ForgetVillager();
  Villager* GetVillager() const;
  Healthbar_UI_2D* healthbar_UI_2D() const;
  bool isFree() const { return GetVillager() == nullptr; }
  void describeFields(engine::FieldVisitor& v) override;

  engine::Handle<Healthbar_UI_2D> _healthbar_UI_2D;

 private:
  engine::Handle<Villager> _villager;
};

class VillagerHudSlots_Panel : public Monobehoover {
 public:
  static VillagerHudSlots_Panel* instance() { return _instance.get(); }
  static void ResetInstance_forTests() { _instance = {}; }

  VillagerHudData* associate_villager_withHUD(Villager* villager);
  void rmv_vilager_from_its_HUD(Villager* villager);
  void describeFields(engine::FieldVisitor& v) override;

  std::vector<engine::Handle<VillagerHudData>> _villager_hud_data;

 protected:
  void Awake_callback() override;

 private:
  static inline engine::Handle<VillagerHudSlots_Panel> _instance;
};

}  // namespace hw
