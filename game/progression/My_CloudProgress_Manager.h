// My_CloudProgress_Manager, SaveProgress_toCloud: places kept for saving progress to the online
// service; neither does anything in this version.
#pragma once

#include "engine/core/component.h"
#include "engine/serialization/object_writer.h"

namespace hw {

enum class SyncTask { None = 0, isSaving = 1, isLoading = 2 };

class My_CloudProgress_Manager {
 public:
  My_CloudProgress_Manager() = default;
  SyncTask _currTask = SyncTask::None;
  engine::serialization::ObjectWriter _bf;  // the object serialiser, made with the manager
};

class SaveProgress_toCloud : public engine::Component {};

}  // namespace hw
