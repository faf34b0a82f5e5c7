// A gadget manager over the program's equipment data, with the input
// channels the gadgets map, made the main instance for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "qeb/qebscript/Datum.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace gadgettest {

// Registers the gadget classes and the input channels once.
void PrepareOnce();
// A routed event of a kind on a named channel.
uint32_t Send(int32_t iKind, const char* pszChannel, float fValue = 1.0f);
int32_t Channel(const char* pszName);
// Equipment data whose "Gadget" block holds the given keys, a deployment
// limit of 1 and an aim helper whose one wedge spans 0 to 180 degrees.
// A "PostProcess" record with one explosion screen effect (a vivid flash),
// for the second keys of ParseEquip.
inline constexpr const char* kExplosionScreenEffect =
    " PostProcess = { NumOfEffects = 1; ExplosionEffect1 = { Type = \"Vivid\"; Style = \"Flash\"; "
    "EffectIntensity = 1.0; InDuration = 0.5; OutDuration = 0.5; SustainDuration = 0.0; PlaysParallel = false; } }";
// The second keys go beside the "Gadget" record (a "PostProcess" record, say).
QebPtr<QebScript::Datum> ParseEquip(const std::string& strGadgetKeys, const std::string& strEquipKeys = "");
// A creature of team 0 standing on the ground at (100, 200), facing right,
// allowed to fire.
GadgetParams StandingParams();

// One logic tick of the gadget for its owner: the time moves on, the
// output part is reset, the gadget updates and the routed inputs are
// cleared; with bFollow the owner moves by the velocity the gadget asks
// for, as a creature does.
void TickOwner(BaseGadget& gadget, GadgetParams& rParams, bool bFollow);

// One word written into a saved block.
struct BadWord {
  uint32_t uOffset;
  int32_t iValue;
};
// Each bad word in a copy of the object's saved block makes the restore
// refuse the whole block: it takes the whole size and the object's data
// stays as it was (the change runs first, so that a partial restore would
// show). The good block is restored last and comes back the same.
void ExpectRefusedWhole(TaskObject& object, std::initializer_list<BadWord> words, const std::function<void()>& change);

class GadgetManFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QebAssertCapture m_Asserts;
  QebPtr<GadgetMan> m_pMan;
};

}  // namespace gadgettest
