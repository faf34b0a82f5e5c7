#include "game/equipment/SuperBananaPayload.h"

#include <cstring>

#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/tasktree/TaskMan.h"

namespace SuperBananaPayloadLocal {

// Input 0 is the fire control, input 1 the alternative one; shared by every
// bomb and fragment.
const char* const kInputNames[2] = {"ZarnFireWeapon", "ZarnAltFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 2);

}  // namespace SuperBananaPayloadLocal

SuperBananaPayload::SuperBananaPayload(int32_t iExplodeMode) {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_BounceMode = 2;
  m_ExplodeMode = iExplodeMode;
  m_M.m_RotationMode = 1;
  m_CollisionOnlySet = kSetA;
  m_M.m_ImpactSet = 0;
  m_ContactSet = 0;
  std::memset(&m_Banana, 0, sizeof(m_Banana));
  m_Banana.m_Trigger.Clear();
  m_Banana.m_LinkID = -1;
}

SuperBananaPayload::~SuperBananaPayload() = default;

void SuperBananaPayload::Initialize() {
  MissilePayload::Initialize();
  // The link is the payload's handle: unique in the tree and the same in
  // every run, so two runs' snapshots agree.
  m_Banana.m_LinkID = static_cast<int32_t>(GetHandle());
  // Simulation copies never join the input tree.
  m_Link.Register(GetClass()->GetName(), GetHandle(), &PayloadTriggerHandler<SuperBananaPayload>, this,
                  IsInSimulation());
}

void SuperBananaPayload::OnRemoved() {
  m_Link.Unregister();
  MissilePayload::OnRemoved();
}

void SuperBananaPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  m_Banana.m_TriggerInput = drop.m_AltFire != 0 ? kAltFireInput : kFireInput;
  m_Link.Join(IsInSimulation());
}

void SuperBananaPayload::RemoveFromPlay() {
  m_Link.Leave(IsInSimulation());
  MissilePayload::RemoveFromPlay();
}

void SuperBananaPayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Banana.m_Trigger.OnEvent(rEvent, SuperBananaPayloadLocal::g_ChannelMap, GetInputKey(),
                             "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

float SuperBananaPayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  if (IsInPlay(false, false) && !IsInSea()) {
    const int32_t i = m_Banana.m_TriggerInput;
    // Left its rest state (pressed either way) since the input was last
    // used; a return to rest does not count.
    if ((m_Banana.m_Trigger.GetState(i) & 0xA0) != 0) {
      m_Banana.m_Trigger.Consume(i);
      Explode(GetLegacyPosition());
    }
  }
  return TaskMan::kLogicStep;
}

bool SuperBananaPayload::IsValidBlock(const uint8_t* pBlock) {
  SuperBananaBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  return b.m_LinkID >= 0 && (b.m_TriggerInput == kFireInput || b.m_TriggerInput == kAltFireInput);
}

FLOW_DATA_DEFINE_CHAIN(SuperBananaPayload, MissilePayload, m_Banana)
FLOW_DATA_DEFINE_NAMES(SuperBananaPayload, MissilePayload, m_Banana)

uint32_t SuperBananaPayload::RestoreData(const uint8_t* pIn) {
  // The link is this payload's own for its whole life: a block naming
  // another would listen on a link it never registered.
  SuperBananaBlock b;
  std::memcpy(&b, pIn, sizeof(b));
  if (IsValidBlock(pIn) && b.m_LinkID == m_Banana.m_LinkID)
    FlowData::Restore(this, "SuperBananaPayload", &m_Banana, pIn, kOwnDataSize);
  else
    QebAssertFailed("SuperBananaPayload", __LINE__, "0 && \"restored SuperBananaPayload block refused\"");
  return kOwnDataSize + MissilePayload::RestoreData(pIn + kOwnDataSize);
}
