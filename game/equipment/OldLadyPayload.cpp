/*
 * Runs a payload that releases gas again and again while it is in play and out of the sea. Drop
 * loads the sound and the delay and starts the timer, and LogicUpdate counts it down after the
 * base update. RestoreData puts the two timers back from a snapshot once they and the base chain
 * have passed IsValidBlock.
 */
#include "game/equipment/OldLadyPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_OldLadyPayload = {
    0xC59DE9EF, 0x4BCF, 0x2041, {0x58, 0xBF, 0x63, 0xB0, 0x4E, 0x48, 0x81, 0xA6}};

static const QebClassInfo s_OldLadyPayloadInfo = {"OldLadyPayload", 0, sizeof(OldLadyPayload), &CLSID_OldLadyPayload,
                                                  &g_GameUnit,      0, 0, 0, nullptr, nullptr};
XEntityClass OldLadyPayload::c_class(&s_OldLadyPayloadInfo, &AnimalPayload::c_class,
                                     &QebCreateTracked<OldLadyPayload>, kCategoryEntity, nullptr);

OldLadyPayload::OldLadyPayload() {
  m_Lady.m_NextInterval = 0.0f;
  m_Lady.m_GasTimer = -1.0f;
}

OldLadyPayload::~OldLadyPayload() = default;

void OldLadyPayload::Drop(const PayloadDrop& drop) {
  AnimalPayload::Drop(drop);
  QebScript::ToString(GetTweakDatum(), "?GasSound", m_GasSound);
  GetNumberParam("GasDelay", m_GasDelay);
  m_Lady.m_GasTimer = m_Lady.m_NextInterval = m_GasDelay;
}

float OldLadyPayload::LogicUpdate(float fLogicalTime) {
  const float fAnswer = AnimalPayload::LogicUpdate(fLogicalTime);
  if (IsInPlay(false, false) && !IsInSea()) {
    DecrementTimer(m_Lady.m_GasTimer);
    // Gas goes off on an exact 0, so the -1 set at construction does not trigger it.
    if (m_Lady.m_GasTimer == 0.0f) {
      m_Lady.m_GasTimer = m_Lady.m_NextInterval;
      // Drawn one release ahead: with a delay of 4 and a draw of 0.25 at the first release, the
      // gaps run 4, 4, then 1.
      m_Lady.m_NextInterval = DrawRandomFloat() * m_GasDelay;
      ReleaseGas(m_GasSound);
    }
  } else {
    DropActivityInterest();
  }
  return fAnswer;
}

bool OldLadyPayload::IsValidBlock(const uint8_t* pBlock) {
  OldLadyBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  const auto timer = [](float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; };
  return timer(b.m_NextInterval) && timer(b.m_GasTimer) && AnimalPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(OldLadyPayload, AnimalPayload, m_Lady)
FLOW_DATA_DEFINE_NAMES(OldLadyPayload, AnimalPayload, m_Lady)

uint32_t OldLadyPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidBlock(pIn)) {
    QebAssertFailed("OldLadyPayload", __LINE__, "0 && \"restored OldLadyPayload block refused\"");
    // Nothing has been written at this point; returning the size of the whole chain lets the
    // caller step past the base blocks as well.
    return OldLadyPayload::GetDataSize();
  }
  FlowData::Restore(this, "OldLadyPayload", &m_Lady, pIn, kOwnDataSize);
  return kOwnDataSize + AnimalPayload::RestoreData(pIn + kOwnDataSize);
}
