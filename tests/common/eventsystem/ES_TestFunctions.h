// Script functions for the event-system tests: the control flow is all this
// build registers, so the tests register a few functions of their own under
// indices that no real function takes.
#pragma once

#include <memory>

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID.h"

namespace estest {

// Executions of every test function since the last reset.
inline int g_iExecutions = 0;

// Completes at once or never, as its "Completes" argument says.
class Step : public ES_BaseFunction {
 public:
  static constexpr uint16_t kFamily = ES_Types::ES_TYPE_FUNC_QUERIST;
  static constexpr uint16_t kIndex = 90;
  Step() {
    m_Name = "Test Step";
    AddArg("Completes", "bool", &m_bCompletes, false, 1);
    m_bCompletes = true;
  }
  bool Execute() override {
    ++g_iExecutions;
    return m_bCompletes;
  }
  void AcquireIDs() override {}
  void SetCompletes(bool b) { m_bCompletes = b; }
  void SetChainNext(bool b) { m_bChainNext = b; }
  void SetRunsEveryUpdate(bool b) { m_bRunsEveryUpdate = b; }

 private:
  bool m_bCompletes = true;
};

// Every argument type the files know.
class AllArgs : public ES_BaseFunction {
 public:
  static constexpr uint16_t kFamily = ES_Types::ES_TYPE_FUNC_ACTOR;
  static constexpr uint16_t kIndex = 91;
  AllArgs() {
    m_Name = "Test All Args";
    AddArg("Scale", "float32", &fScale, false, 4);
    AddArg("Offset", "XVector2f", afOffset, false, 8);
    AddArg("Position", "XVector3f", afPosition, false, 12);
    AddArg("Colour", "XVector4f", afColour, false, 16);
    AddArg("Enabled", "bool", &bEnabled, false, 1);
    AddArg("Count", "uint32", &uCount, false, 4);
    AddArg("Turn", "int32", &iTurn, false, 4);
    AddArg("ID", "XID", &id, false, 4);
    AddArg("Text", "XString", &strText, false, 4);
    AddArg("Message", "RTMessageIndex", &uMessage, false, 4);
    AddArg("Weapon", "EquipEnum", &iWeapon, true, 4);
  }
  bool Execute() override { return true; }
  void AcquireIDs() override {}

  float fScale = 1.5f;
  float afOffset[2] = {0.0f, 0.0f};
  float afPosition[3] = {0.0f, 0.0f, 0.0f};
  float afColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool bEnabled = false;
  uint32_t uCount = 0;
  int32_t iTurn = 0;
  XID id;
  XString strText;
  uint32_t uMessage = 0;
  int32_t iWeapon = 0;
};

inline std::unique_ptr<ES_BaseFunction> MakeStep() { return std::make_unique<Step>(); }
inline std::unique_ptr<ES_BaseFunction> MakeAllArgs() { return std::make_unique<AllArgs>(); }

inline void RegisterTestFunctions(ES_AvatarRegistrySystem& rRegistry) {
  rRegistry.RegisterFunction(Step::kFamily, Step::kIndex, "Test Step", &MakeStep);
  rRegistry.RegisterFunction(AllArgs::kFamily, AllArgs::kIndex, "Test All Args", &MakeAllArgs);
}

}  // namespace estest
