/*
 * Runs the skunk's two-stage trigger and its timed gas. The input link, registered in Initialize
 * and joined in Drop, feeds events into the trigger; LogicUpdate reads that trigger after the
 * animal's own step. One float, m_GasTimer, holds both the stage and the countdown: -1 means not
 * releasing, and other values count towards the next release. GasStep both starts the countdown
 * and spawns the gas.
 */
#include "game/equipment/SkunkPayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_SkunkPayload = {0x365F5F1B, 0x1F19, 0xF1B7, {0xEC, 0xC2, 0xA6, 0x48, 0x19, 0x5F, 0x33, 0x4B}};

static const QebClassInfo s_SkunkPayloadInfo = {"SkunkPayload", 0, sizeof(SkunkPayload), &CLSID_SkunkPayload,
                                                &g_GameUnit,    0, 0, 0, nullptr, nullptr};
XEntityClass SkunkPayload::c_class(&s_SkunkPayloadInfo, &AnimalPayload::c_class, &QebCreateTracked<SkunkPayload>,
                                   kCategoryEntity, nullptr);

namespace SkunkPayloadLocal {
// The fire control only; the alternative fire flag of the drop is not used.
const char* const kInputNames[1] = {"ZarnFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 1);
}  // namespace SkunkPayloadLocal

SkunkPayload::SkunkPayload() {
  std::memset(&m_Skunk, 0, sizeof(m_Skunk));
  m_Skunk.m_Trigger.Clear();
  m_Skunk.m_GasTimer = -1.0f;
}

SkunkPayload::~SkunkPayload() = default;

void SkunkPayload::Initialize() {
  AnimalPayload::Initialize();
  // Every skunk under one owner number would have its second link refused
  // by the input tree, and that skunk would never hear its owner.
  m_Link.Register(kInputKey, GetHandle(), &PayloadTriggerHandler<SkunkPayload>, this, IsInSimulation());
}

void SkunkPayload::OnRemoved() {
  m_Link.Unregister();
  AnimalPayload::OnRemoved();
}

void SkunkPayload::OnTriggerEvent(const LogicalGuiInput::Event& rEvent) {
  m_Skunk.m_Trigger.OnEvent(rEvent, SkunkPayloadLocal::g_ChannelMap, kInputKey, "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

void SkunkPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  m_Link.Join(IsInSimulation());
  // Sets the stage back to not releasing, so the first press after a drop starts the gas and does
  // not explode the skunk.
  m_Skunk.m_GasTimer = -1.0f;
}

void SkunkPayload::RemoveFromPlay() {
  m_Link.Leave(IsInSimulation());
  AnimalPayload::RemoveFromPlay();
}

void SkunkPayload::GasStep(float fStep) {
  if (IsDrowning()) return;
  float& t = m_Skunk.m_GasTimer;
  // The first call only starts the countdown and spawns nothing. The exact comparison works
  // because -1 is assigned as a marker and is exact in a float.
  if (t == -1.0f) {
    t = kReleaseInterval;
    return;
  }
  if (t > 0.0f) return;
  float fOffsetX = 0.0f, fOffsetY = 0.0f;
  GetNumberParam("PoisonOffsetFaceX", fOffsetX);
  GetNumberParam("PoisonOffsetY", fOffsetY);
  const CollisionVec2 at = GetLegacyPosition();
  // The facing sign mirrors the horizontal offset only. With an offset of -8 at x = 100, a sign of
  // 1 gives 92 and a sign of -1 gives 108.
  SpawnChainedPayloads(fStep, {at.x + fOffsetX * GetFacingSign(), at.y + fOffsetY}, -1);
  // Restarts from the full interval, so time overrun in the last step is not carried over.
  t = kReleaseInterval;
}

float SkunkPayload::LogicUpdate(float fLogicalTime) {
  AnimalPayload::LogicUpdate(fLogicalTime);
  if (IsInPlay(false, false) && !IsInSea()) {
    DecrementTimer(m_Skunk.m_GasTimer);
    // Taken before the trigger is handled: the press that starts the gas must not be seen as a
    // second press in the same step. It also means a release that is due comes before the
    // explosion.
    const bool bReleasing = m_Skunk.m_GasTimer != -1.0f;
    if (bReleasing) GasStep(TaskMan::kLogicStep);
    if ((m_Skunk.m_Trigger.GetState(0) & 0xA0) != 0) {
      if (!bReleasing) {
        float fFuse = 0.0f;
        GetNumberParam("PoisonTriggerFuseTimeSecs", fFuse);
        GasStep(TaskMan::kLogicStep);
        SetFuse(fFuse);
      } else {
        Explode(GetLegacyPosition());
      }
    }
  }
  return TaskMan::kLogicStep;
}

bool SkunkPayload::IsValidBlock(const uint8_t* pBlock) {
  SkunkBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  // Unlike the sheep's check of the same name, this one also covers the animal's block behind it,
  // so RestoreData needs just one call. The timer may be -1 but nothing lower, and must stay under
  // 3600.
  return std::isfinite(b.m_Trigger.m_Values[0]) && std::isfinite(b.m_Trigger.m_RestValues[0]) &&
         std::isfinite(b.m_GasTimer) && b.m_GasTimer >= -1.0f && b.m_GasTimer < 3600.0f &&
         AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(SkunkPayload, AnimalPayload, m_Skunk)
FLOW_DATA_DEFINE_NAMES(SkunkPayload, AnimalPayload, m_Skunk)

uint32_t SkunkPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidBlock(pIn)) {
    QebAssertFailed("SkunkPayload", __LINE__, "0 && \"restored SkunkPayload block refused\"");
    return SkunkPayload::GetDataSize();
  }
  // The skunk's 16 bytes are restored first, then the animal reads on from the byte behind them.
  FlowData::Restore(this, "SkunkPayload", &m_Skunk, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
