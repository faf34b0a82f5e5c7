/*
 * Supplies the set-up and checking steps for gadget tests. Class, script and channel registration
 * happens once per process, while the input state and the manager are set up again for each
 * fixture test. A test builds equipment data and owner parameters, sends input events, then ticks
 * the gadget, which reads those parameters and writes its output back into them. Events must be
 * sent before the tick that should see them, because each tick ends by clearing input.
 */
#include "GadgetTestSupport.h"

#include <cstring>
#include <vector>

#include "game/equipment/EquipData.h"
#include "game/input/InputSystem.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace gadgettest {

void PrepareOnce() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  RegisterGadgetClasses();
  equiptest::MountScripts();
  AddGadgetChannels();
}

int32_t Channel(const char* pszName) { return InputSystem::FindChannel(pszName); }

uint32_t Send(int32_t iKind, const char* pszChannel, float fValue) {
  // The entries of the chain the event passes: none consumes input here.
  uint32_t uEntries = 0;
  // Counted before sending, so handlers that add or drop entries can't alter the result.
  for (int32_t n = 0; n < LogicalGuiInput::kNumNodes; ++n)
    uEntries += LogicalGuiInput::GetEntryCount(static_cast<LogicalGuiInput::Node>(n));
  logicalinputtest::Send(iKind, pszChannel != nullptr ? Channel(pszChannel) : 0, fValue);
  return uEntries;
}

// Both key strings are spliced in as raw text, so each entry needs its own closing semicolon or
// brace.
QebPtr<QebScript::Datum> ParseEquip(const std::string& strGadgetKeys, const std::string& strEquipKeys) {
  // One aim wedge over the facing's half-circle, so that any aim can be set.
  const std::string strText =
      "Equip = { " + strEquipKeys + " Gadget = { DeploymentLimit = 1; " + strGadgetKeys +
      " AimAngleHelper = { Style = Press; LoopStyle = None; Speed = 1.0; AccelerationTime = 0.0; UseFacing = true; "
      "ShowReticle = false; AnimAngles = { Min = -180; Max = 180; } "
      "Wedges = { W0 = { Dir = MinToMax; Min = 0.0; Max = 180.0; Anim = \"Aim\"; } } } } }";
  return QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
}

GadgetParams StandingParams() {
  GadgetParams p;
  // The enum values are bit positions, hence the shifts; plain assignment leaves the other owner
  // flags at zero.
  p.m_OwnerFlags.m_Bits = (1u << GadgetParams::kOwner_OnGround) | (1u << GadgetParams::kOwner_FirePermitted);
  p.m_CreatureIndex = 0;
  p.m_Input.m_CurrentTeamIndex = 0;
  p.m_Input.m_CurrentUnitIndex = 0;
  p.m_Input.m_Facing = 1;
  p.m_PosX = 100.0f;
  p.m_PosY = 200.0f;
  return p;
}

void TickOwner(BaseGadget& gadget, GadgetParams& rParams, bool bFollow) {
  rParams.m_Time += 1.0f / 60.0f;
  rParams.ResetOutput();
  gadget.UpdateGadget(rParams);
  Send(GadgetInputEvents::kClear, nullptr, 0.0f);
  // The velocity is added unscaled, as distance per tick: an m_OutVelX of 2 takes x from 100 to
  // 102.
  if (bFollow && rParams.m_RequestFlags.Get(6)) {
    rParams.m_PosX += rParams.m_OutVelX;
    rParams.m_PosY += rParams.m_OutVelY;
  }
}

void ExpectRefusedWhole(TaskObject& object, std::initializer_list<BadWord> words, const std::function<void()>& change) {
  std::vector<uint8_t> good(object.GetDataSize());
  object.SaveData(good.data());
  for (const BadWord& w : words) {
    std::vector<uint8_t> bad = good;
    // A failure here returns at once, skipping the final good restore. In a 16-byte block, 12 is
    // the last offset that fits.
    ASSERT_LE(w.uOffset + sizeof(int32_t), bad.size());
    std::memcpy(bad.data() + w.uOffset, &w.iValue, sizeof(int32_t));
    // Runs once per bad word, so it must bear repeating.
    change();
    std::vector<uint8_t> before(good.size()), after(good.size());
    object.SaveData(before.data());
    EXPECT_EQ(object.RestoreData(bad.data()), good.size()) << w.uOffset;
    object.SaveData(after.data());
    EXPECT_EQ(before, after) << w.uOffset;
  }
  EXPECT_EQ(object.RestoreData(good.data()), good.size());
  std::vector<uint8_t> again(good.size());
  object.SaveData(again.data());
  EXPECT_EQ(again, good);
}

void GadgetManFixture::SetUp() {
  PrepareOnce();
  LogicalGuiInput::Initialise();
  m_pMan = new GadgetMan;
  m_pMan->Initialize();
  GadgetMan::SetMainInstance(m_pMan.Get());
}

void GadgetManFixture::TearDown() {
  if (m_pMan) m_pMan->OnRemoved();
  m_pMan = nullptr;
}

}  // namespace gadgettest
