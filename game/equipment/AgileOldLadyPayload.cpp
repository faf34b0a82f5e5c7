/*
 * Adds a jump on command to the animal payload. Initialize registers the input handler, and Drop
 * reads the jump settings, picks the control to obey and joins the link; from then on events
 * collect in the trigger record, and the logical update turns a press into a jump. RemoveFromPlay
 * leaves the link and OnRemoved unregisters it.
 */
#include "game/equipment/AgileOldLadyPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_AgileOldLadyPayload = {
    0x1A3E2C3F, 0x2B51, 0xC47D, {0x63, 0x17, 0x0C, 0xC7, 0xCE, 0xB9, 0x3F, 0x13}};

static const QebClassInfo s_AgileOldLadyPayloadInfo = {
    "AgileOldLadyPayload", 0, sizeof(AgileOldLadyPayload), &CLSID_AgileOldLadyPayload, &g_GameUnit, 0, 0, 0,
    nullptr, nullptr};
XEntityClass AgileOldLadyPayload::c_class(&s_AgileOldLadyPayloadInfo, &AnimalPayload::c_class,
                                          &QebCreateTracked<AgileOldLadyPayload>, kCategoryEntity, nullptr);

namespace AgileOldLadyPayloadLocal {
// The order matters: m_TriggerInput is an index into these two.
const char* const kInputNames[2] = {"ZarnFireWeapon", "ZarnAltFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 2);
}  // namespace AgileOldLadyPayloadLocal

AgileOldLadyPayload::AgileOldLadyPayload() {
  std::memset(&m_Agile, 0, sizeof(m_Agile));
  m_Agile.m_Trigger.Clear();
  m_Agile.m_LinkID = -1;
}

AgileOldLadyPayload::~AgileOldLadyPayload() = default;

void AgileOldLadyPayload::Initialize() {
  AnimalPayload::Initialize();
  // Kept in the block so that RestoreData can refuse one saved for another object.
  m_Agile.m_LinkID = static_cast<int32_t>(GetHandle());
  m_Link.Register(kInputKey, GetHandle(), &PayloadTriggerHandler<AgileOldLadyPayload>, this, IsInSimulation());
}

void AgileOldLadyPayload::OnRemoved() {
  // The link was given this object's pointer, so it is cut before the base removes the object.
  m_Link.Unregister();
  AnimalPayload::OnRemoved();
}

void AgileOldLadyPayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Agile.m_Trigger.OnEvent(rEvent, AgileOldLadyPayloadLocal::g_ChannelMap, kInputKey,
                            "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

void AgileOldLadyPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  QebScript::ToNumber(GetTweakDatum(), "UserJumpClearAngle", m_Agile.m_UserJumpAngle);
  QebScript::ToNumber(GetTweakDatum(), "UserJumpClearSpeed", m_Agile.m_UserJumpSpeed);
  QebScript::ToString(GetTweakDatum(), "?GasSound", m_GasSound);
  // A drop with m_AltFire set listens to index 1, ZarnAltFireWeapon, and any other to index 0.
  m_Agile.m_TriggerInput = drop.m_AltFire != 0 ? 1 : 0;
  m_Link.Join(IsInSimulation());
}

void AgileOldLadyPayload::RemoveFromPlay() {
  m_Link.Leave(IsInSimulation());
  AnimalPayload::RemoveFromPlay();
}

float AgileOldLadyPayload::LogicUpdate(float fLogicalTime) {
  const float fAnswer = AnimalPayload::LogicUpdate(fLogicalTime);
  if (IsInPlay(false, false) && !IsInSea()) {
    const int32_t i = m_Agile.m_TriggerInput;
    if ((m_Agile.m_Trigger.GetState(i) & 0xA0) != 0 && IsOnGround(true)) {
      // Consumed before the jump, so that one press does not jump again at the next update.
      m_Agile.m_Trigger.Consume(i);
      Jump(m_Agile.m_UserJumpAngle, m_Agile.m_UserJumpSpeed);
      ReleaseGas(m_GasSound);
    }
  } else {
    DropActivityInterest();
  }
  return fAnswer;
}

bool AgileOldLadyPayload::IsValidBlock(const uint8_t* pBlock) {
  AgileBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  for (int32_t i = 0; i < 2; ++i)
    if (!std::isfinite(b.m_Trigger.m_Values[i]) || !std::isfinite(b.m_Trigger.m_RestValues[i])) return false;
  // The trigger input is used as an index into two channels, so any value but 0 or 1 must be
  // refused.
  return b.m_LinkID >= -1 && (b.m_TriggerInput == 0 || b.m_TriggerInput == 1) && b.m_UserJumpAngle >= -360 &&
         b.m_UserJumpAngle <= 360 && b.m_UserJumpSpeed >= -100000 && b.m_UserJumpSpeed <= 100000 &&
         AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(AgileOldLadyPayload, AnimalPayload, m_Agile)
FLOW_DATA_DEFINE_NAMES(AgileOldLadyPayload, AnimalPayload, m_Agile)

uint32_t AgileOldLadyPayload::RestoreData(const uint8_t* pIn) {
  AgileBlock b;
  std::memcpy(&b, pIn, sizeof(b));
  // The check covers the animal's part as well and comes before the first write, so a refused
  // block leaves the current state untouched.
  if (!IsValidBlock(pIn) || b.m_LinkID != m_Agile.m_LinkID) {
    QebAssertFailed("AgileOldLadyPayload", __LINE__, "0 && \"restored AgileOldLadyPayload block refused\"");
    // The qualified call is not virtual: it gives the size from this class down, without what a
    // derived class may put in front.
    return AgileOldLadyPayload::GetDataSize();
  }
  FlowData::Restore(this, "AgileOldLadyPayload", &m_Agile, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
