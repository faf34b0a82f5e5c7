// LogicEntity: an engine task of the logic-entity category (an
// XLogicEntityClass record of kind 11). Logic draws its random numbers from
// the logical generator through the shortcuts, only during logical updates.
#pragma once

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/XLogicEntityClass.h"

inline constexpr GUID CLSID_LogicEntity = {
    0x732D1A3E, 0x98F5, 0x4209, {0xBE, 0x83, 0x64, 0x73, 0x98, 0x48, 0x3A, 0x2D}};

class LogicEntity : public BaseTask {
  QEB_DECLARE_CLASS_RECORD(LogicEntity, XLogicEntityClass)

 public:
  LogicEntity() = default;
  ~LogicEntity() override = default;

  static uint32_t LogicalRandom();
  static float LogicalRandomFloat();
};
