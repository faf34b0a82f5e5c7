// A task object that is also a Trackable, so that other objects can keep a
// handle to it that outlives it. The base of entities, flow logic, enders
// and statistics. Logical updates only.
#pragma once

#include "game/tasktree/TaskObject.h"
#include "game/tasktree/Trackable.h"
#include "qeb/xapp/XEntityClass.h"

class BaseEntity : public TaskObject, public Trackable {
  QEB_DECLARE_CLASS_RECORD(BaseEntity, XEntityClass)

 public:
  BaseEntity() = default;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float) override { return 1.0f; }
};
