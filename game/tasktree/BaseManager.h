// A task object for match-wide managers: logical updates only.
#pragma once

#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/XEntityClass.h"

class BaseManager : public TaskObject {
  QEB_DECLARE_CLASS_RECORD(BaseManager, XEntityClass)

 public:
  BaseManager() = default;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float) override { return 1.0f; }
};
