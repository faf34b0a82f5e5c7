/*
 * Lengthens the rope in proportion to the roper's speed, on top of what the base controller does
 * with input. SetStretch supplies limit and factor, ApplyInput applies the result and remembers
 * it, and the data functions place that state ahead of the base block. Until SetStretch is called
 * both settings are zero and the length stays as the base left it.
 */
#include "game/world/GoatRopePhysics.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_GoatRopePhysicsInfo = {
    "GoatRopePhysics", 0, sizeof(GoatRopePhysics), &CLSID_GoatRopePhysics, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GoatRopePhysics::c_class(&s_GoatRopePhysicsInfo, &NinjaRopePhysics::c_class,
                                      &QebCreateTracked<GoatRopePhysics>, kCategoryEntity, nullptr);

GoatRopePhysics::GoatRopePhysics() {
  m_GoatLd.m_LastStretch = 0.0f;
  m_GoatLd.m_MaxStretch = 0.0f;
  m_GoatLd.m_StretchPerSpeed = 0.0f;
}

void GoatRopePhysics::SetStretch(float fMaxStretch, float fStretchPerSpeed) {
  const auto watch = WatchLogical(m_GoatLd);
  m_GoatLd.m_MaxStretch = fMaxStretch;
  m_GoatLd.m_StretchPerSpeed = fStretchPerSpeed;
}

void GoatRopePhysics::ApplyInput() {
  const auto watch = WatchLogical(m_GoatLd);
  // The base goes first, so the rope test below sees the state its input handling leaves.
  NinjaRopePhysics::ApplyInput();
  if (m_pRoper == nullptr || !m_pRoper->IsOnRope()) return;
  const CollisionVec2 v = m_pRoper->GetVelocity();
  const float fSpeed = static_cast<float>(XMath::Sqrt(static_cast<double>(v.x * v.x + v.y * v.y)));
  const float fStretch = fSpeed * m_GoatLd.m_StretchPerSpeed;
  // With velocity (3, 4), factor 2 and limit 8, speed 5 asks for 10 and gets 8; a length of 106
  // that includes a last stretch of 6 becomes 108.
  const float fAdd = fStretch < m_GoatLd.m_MaxStretch ? fStretch : m_GoatLd.m_MaxStretch;
  // Taking back the last stretch and adding the new one is one change of
  // length, so that an intermediate length never counts as too short.
  m_pRoper->SetRopeLength(m_pRoper->GetRopeLength() - m_GoatLd.m_LastStretch + fAdd);
  // Must equal what was just added, or the next call takes back the wrong amount and the length
  // drifts.
  m_GoatLd.m_LastStretch = fAdd;
}

FLOW_DATA_DEFINE_CHAIN(GoatRopePhysics, NinjaRopePhysics, m_GoatLd)

uint32_t GoatRopePhysics::RestoreData(const uint8_t* pIn) {
  NinjaRopePhysics::Data incoming;
  // The base block is checked from a copy before either block is written.
  std::memcpy(&incoming, pIn + kOwnDataSize, NinjaRopePhysics::kOwnDataSize);
  if (!NinjaRopePhysics::IsValidData(incoming)) {
    // Refused whole: the stretch stays with the rope it belongs to.
    QebAssertFailed("GoatRopePhysics", __LINE__, "0 && \"restored GoatRopePhysics block refused\"");
    return kOwnDataSize + NinjaRopePhysics::GetDataSize();
  }
  FlowData::Restore(this, "GoatRopePhysics", &m_GoatLd, pIn, kOwnDataSize);
  return kOwnDataSize + NinjaRopePhysics::RestoreData(pIn + kOwnDataSize);
}

std::string GoatRopePhysics::GetDataMemberName(uint32_t uOffset) {
  // Offsets 0 to 11 are this class's; 12 becomes the base's 0.
  if (uOffset < kOwnDataSize) return "GoatRopePhysics";
  return NinjaRopePhysics::GetDataMemberName(uOffset - kOwnDataSize);
}

void GoatRopePhysics::GetChecksumText(std::string& strOut) {
  std::string strBase;
  NinjaRopePhysics::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_GoatLd, kOwnDataSize) + strBase;
}
