/*
 * Adds timed gas releases to the super sheep's flight. The base LogicUpdate calls the overridden
 * UpdateFlight on flying ticks, which moves the sheep first and releases gas when the timer stands
 * at zero; the timer is counted down afterwards. The interval's random share comes from a latch
 * that is kept filled ahead of use and is stored in the snapshot with the timer.
 */
#include "game/equipment/SuperFlatulenceSheepPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_SuperFlatulenceSheepPayload = {
    0xED7C04B3, 0x4E59, 0x2D85, {0x37, 0x90, 0x98, 0x40, 0xED, 0x3D, 0x5B, 0xF2}};

static const QebClassInfo s_SuperFlatulenceSheepPayloadInfo = {"SuperFlatulenceSheepPayload",
                                                               0,
                                                               sizeof(SuperFlatulenceSheepPayload),
                                                               &CLSID_SuperFlatulenceSheepPayload,
                                                               &g_GameUnit,
                                                               0,
                                                               0,
                                                               0,
                                                               nullptr,
                                                               nullptr};
XEntityClass SuperFlatulenceSheepPayload::c_class(&s_SuperFlatulenceSheepPayloadInfo, &SuperSheepPayload::c_class,
                                                  &QebCreateTracked<SuperFlatulenceSheepPayload>, kCategoryEntity,
                                                  nullptr);

SuperFlatulenceSheepPayload::SuperFlatulenceSheepPayload() {
  std::memset(static_cast<void*>(&m_Gas), 0, sizeof(m_Gas));
  // Gives the step a usable value before the first LogicUpdate, because UpdateFlight passes it on
  // with each release.
  m_Gas.m_LatestStep = TaskMan::kLogicStep;
}

SuperFlatulenceSheepPayload::~SuperFlatulenceSheepPayload() = default;

// The tweak values are read after the base drop. A timer of zero makes the first flight tick
// release gas at once.
void SuperFlatulenceSheepPayload::Drop(const PayloadDrop& drop) {
  SuperSheepPayload::Drop(drop);
  GetNumberParam("FartSpeed", m_Gas.m_FartSpeed);
  GetNumberParam("FartSpeedVariation", m_Gas.m_FartSpeedVariation);
  QebScript::ToString(GetTweakDatum(), "?GasSound", m_GasSound);
  m_Gas.m_GasTimer = 0.0f;
  m_Gas.m_LatestStep = TaskMan::kLogicStep;
}

// UpdateFlight runs inside the base call, so a timer set there is already counted down once in the
// same tick.
float SuperFlatulenceSheepPayload::LogicUpdate(float fLogicalTime) {
  SuperSheepPayload::LogicUpdate(fLogicalTime);
  DecrementTimer(m_Gas.m_GasTimer);
  m_Gas.m_LatestStep = TaskMan::kLogicStep;
  if (!m_Gas.m_Latch.IsReady()) FillLatch(m_Gas.m_Latch);
  return TaskMan::kLogicStep;
}

// A release needs a timer of exactly zero. The chained payloads are spawned in simulations too;
// only the sound is left out there.
void SuperFlatulenceSheepPayload::UpdateFlight() {
  SuperSheepPayload::UpdateFlight();
  if (m_Gas.m_GasTimer != 0.0f) return;
  if (!IsInSimulation() && !m_GasSound.IsEmpty()) SoundMan::PlaySoundAt(m_GasSound.c_str(), GetSoundPoint());
  SpawnChainedPayloads(m_Gas.m_LatestStep, GetLegacyPosition(), -1);
  // Take needs a ready latch, and this tick's refill in LogicUpdate comes only after the flight.
  if (!m_Gas.m_Latch.IsReady()) FillLatch(m_Gas.m_Latch);
  // With a FartSpeed of 1.0, a variation of 0.4 and a draw of 0.5 the next interval is 0.5 * 0.4 +
  // 1.0 = 1.2.
  m_Gas.m_GasTimer = m_Gas.m_Latch.Take() * m_Gas.m_FartSpeedVariation + m_Gas.m_FartSpeed;
}

// Checks the base blocks behind this one as well, so pBlock must point at the full chain and not
// just at 24 bytes.
bool SuperFlatulenceSheepPayload::IsValidBlock(const uint8_t* pBlock) {
  FlatulenceBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  const auto timer = [](float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; };
  uint8_t uReady;
  // Reads the latch's first byte, which follows four floats, as a raw byte: a bool holding
  // anything but 0 or 1 must not be read as a bool.
  std::memcpy(&uReady, pBlock + 16, 1);
  return timer(b.m_GasTimer) && timer(b.m_FartSpeed) && timer(b.m_FartSpeedVariation) && timer(b.m_LatestStep) &&
         uReady <= 1 && SuperSheepPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(SuperFlatulenceSheepPayload, SuperSheepPayload, m_Gas)
FLOW_DATA_DEFINE_NAMES(SuperFlatulenceSheepPayload, SuperSheepPayload, m_Gas)

uint32_t SuperFlatulenceSheepPayload::RestoreData(const uint8_t* pIn) {
  if (!IsValidBlock(pIn)) {
    QebAssertFailed("SuperFlatulenceSheepPayload", __LINE__,
                    "0 && \"restored SuperFlatulenceSheepPayload block refused\"");
    // Nothing has been written yet, so a refused block leaves the state as it was, while the
    // returned size still carries the reader past the whole chain.
    return SuperFlatulenceSheepPayload::GetDataSize();
  }
  FlowData::Restore(this, "SuperFlatulenceSheepPayload", &m_Gas, pIn, kOwnDataSize);
  return kOwnDataSize + SuperSheepPayload::RestoreData(pIn + kOwnDataSize);
}
