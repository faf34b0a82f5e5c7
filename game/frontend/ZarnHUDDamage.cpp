#include "game/frontend/ZarnHUDDamage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"

static const QebClassInfo s_ZarnHUDDamageInfo = {"ZarnHUDDamage", 0, sizeof(ZarnHUDDamage), &CLSID_ZarnHUDDamage, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDDamage::c_class(&s_ZarnHUDDamageInfo, &BaseEntity::c_class, &QebCreateTracked<ZarnHUDDamage>, kCategoryEntity, nullptr);

ZarnHUDDamage::ZarnHUDDamage() {
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  m_Ld.m_Colour[0] = 1.0f;
  m_Ld.m_Colour[3] = 1.0f;
  m_Ld.m_bIdle = true;
}

void ZarnHUDDamage::Start(float fX, float fY, float fZ, uint32_t uAmount, int32_t iStyle) {
  const float afPos[3] = {fX, fY, fZ};
  std::memcpy(m_Ld.m_Position, afPos, sizeof(afPos));
  std::memcpy(m_Ld.m_StartPosition, afPos, sizeof(afPos));
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%u", uAmount);
  m_Text = sz;
  m_bDirty = true;
  m_Ld.m_bIdle = false;
  const bool bHealing = iStyle == kStyle_Healing;
  m_Ld.m_Colour[0] = bHealing ? 0.0f : 1.0f;
  m_Ld.m_Colour[1] = bHealing ? 1.0f : 0.0f;
  m_Ld.m_Colour[2] = 0.0f;
  m_Ld.m_Colour[3] = 1.0f;
}

float ZarnHUDDamage::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  if (!m_Ld.m_bIdle) {
    m_Ld.m_Position[1] += kRisePerTick;
    if (m_Ld.m_Position[1] >= m_Ld.m_StartPosition[1] + kRiseHeight) m_Ld.m_bIdle = true;
  }
  return TaskMan::kLogicStep;
}

bool ZarnHUDDamage::IsValidBlock(const uint8_t* pBlock) {
  uint8_t uIdle = 0;
  std::memcpy(&uIdle, pBlock + offsetof(Block, m_bIdle), 1);
  if (uIdle > 1) return false;
  float afFloats[10];
  std::memcpy(afFloats, pBlock, sizeof(afFloats));
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  if (uIdle == 1) return true;
  // A showing number must still be able to finish its rise: its height lies
  // within the rise, and small enough that each tick's step still counts.
  const float fY = afFloats[1], fStartY = afFloats[4];
  return fY >= fStartY && fY < fStartY + kRiseHeight && std::fabs(fStartY) < kMaxHeight;
}

FLOW_DATA_DEFINE_CHAIN(ZarnHUDDamage, BaseEntity, m_Ld)

uint32_t ZarnHUDDamage::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  if (IsValidBlock(pIn)) FlowData::Restore(this, "ZarnHUDDamage", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnHUDDamage::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ZarnHUDDamage";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnHUDDamage::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
