// Entity: an engine task of the entity category (an XEntityClass record of
// kind 9). Graphical code draws its random numbers from the graphical
// generator through the shortcuts.
#pragma once

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_Entity = {0x4A9C4CF0, 0xF085, 0x4FDC, {0xA6, 0x1F, 0x29, 0xAE, 0xB8, 0x2F, 0x48, 0xE8}};

class Entity : public BaseTask {
  QEB_DECLARE_CLASS_RECORD(Entity, XEntityClass)

 public:
  Entity() = default;
  ~Entity() override = default;

  static uint32_t GraphicalRandom();
  static float GraphicalRandomFloat();
};
