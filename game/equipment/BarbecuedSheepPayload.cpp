/*
 * Adds the timed laying of a second payload to a sheep's jumps. Drop arms a timer, LogicUpdate
 * runs it down, and Jump spawns a payload when the timer reads zero, then arms it again. The new
 * payload takes its kind from the equipment data and its owner from the sheep. The three timer
 * floats travel ahead of the sheep's own data, and RestoreData has the whole chain checked before
 * it writes any of it.
 */
#include "game/equipment/BarbecuedSheepPayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BarbecuedSheepPayload = {
    0x6AB78C8B, 0xA3CF, 0xDC09, {0xDE, 0x43, 0x4F, 0x9A, 0x6F, 0x85, 0x94, 0x9A}};

static const QebClassInfo s_BarbecuedSheepPayloadInfo = {
    "BarbecuedSheepPayload", 0, sizeof(BarbecuedSheepPayload), &CLSID_BarbecuedSheepPayload, &g_GameUnit, 0, 0, 0,
    nullptr, nullptr};
XEntityClass BarbecuedSheepPayload::c_class(&s_BarbecuedSheepPayloadInfo, &SheepPayload::c_class,
                                            &QebCreateTracked<BarbecuedSheepPayload>, kCategoryEntity, nullptr);

BarbecuedSheepPayload::BarbecuedSheepPayload() {
  m_ExplodeMode = 1;
  m_Barbecue.m_SpawnTime = 0.0f;
  m_Barbecue.m_DropInterval = 0.5f;
  m_Barbecue.m_DropTimer = 0.0f;
}

BarbecuedSheepPayload::~BarbecuedSheepPayload() = default;

void BarbecuedSheepPayload::Drop(const PayloadDrop& drop) {
  SheepPayload::Drop(drop);
  m_Barbecue.m_SpawnTime = drop.m_SpawnTime;
  // With the constructor's interval of 0.5 the timer starts at 0.5 + 0.5 = 1.0, twice the gap
  // between later drops.
  m_Barbecue.m_DropTimer = m_Barbecue.m_DropInterval + 0.5f;
  m_AltFireDrop = drop.m_AltFire;
}

float BarbecuedSheepPayload::LogicUpdate(float fLogicalTime) {
  SheepPayload::LogicUpdate(fLogicalTime);
  DecrementTimer(m_Barbecue.m_DropTimer);
  m_Barbecue.m_SpawnTime = TaskMan::kLogicStep;
  return TaskMan::kLogicStep;
}

void BarbecuedSheepPayload::Jump(int32_t iAngleDegrees, int32_t iSpeed) {
  SheepPayload::Jump(iAngleDegrees, iSpeed);
  if (m_Barbecue.m_DropTimer != 0.0f) return;
  // Armed before the lookups below, so a jump that finds no manager or no kind name still uses up
  // a full interval.
  m_Barbecue.m_DropTimer = m_Barbecue.m_DropInterval;
  XString strKind;
  PayloadMan* pMan = PayloadMan::GetInstance();
  if (pMan == nullptr || QebScript::ToString(GetTweakDatum(), "ChainedPayloadID", strKind) < 0) return;
  const CollisionVec2 at = GetLegacyPosition();
  // The zero velocity lays the payload where the sheep is instead of throwing it.
  const float afPosVel[4] = {at.x, at.y, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::FindPayloadID(strKind.c_str()), afPosVel, -1);
  drop.m_OwnerZarn = GetOwnerZarnIndex();
  drop.m_OwnerTeam = GetOwnerTeam();
  drop.m_Launcher = GetCollisionID(0);
  drop.m_SpawnTime = m_Barbecue.m_SpawnTime;
  drop.m_Chained = 1;
  drop.m_TrackingExempt = 1;
  drop.m_AltFire = m_AltFireDrop;
  pMan->SpawnPayload(drop);
}

bool BarbecuedSheepPayload::IsValidBlock(const uint8_t* pBlock) {
  BarbecueBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  // isfinite turns away NaN and both infinities; -1.0 passes and 3600.0 does not.
  const auto timer = [](float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; };
  return timer(b.m_SpawnTime) && timer(b.m_DropInterval) && timer(b.m_DropTimer) &&
         SheepPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(BarbecuedSheepPayload, SheepPayload, m_Barbecue)
FLOW_DATA_DEFINE_NAMES(BarbecuedSheepPayload, SheepPayload, m_Barbecue)

uint32_t BarbecuedSheepPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidBlock(pIn)) {
    QebAssertFailed("BarbecuedSheepPayload", __LINE__, "0 && \"restored BarbecuedSheepPayload block refused\"");
    // A refusal leaves the sheep's part unrestored too, but a size is still returned so that the
    // reader can step past the data.
    return BarbecuedSheepPayload::GetDataSize();
  }
  FlowData::Restore(this, "BarbecuedSheepPayload", &m_Barbecue, pIn, kOwnDataSize);
  return kOwnDataSize + SheepPayload::RestoreData(pIn + kOwnDataSize);
}
