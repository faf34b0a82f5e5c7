/*
 * Holds the state of the turn in progress: whose turn it is, its timers, wind, water level and
 * progress flags. Setters write the logical block, and some also pass the value on to the world,
 * the particles or the lighting devices, which are not part of that block. One-shot flags outside
 * the block stay up until a reader acknowledges them, and LogicUpdate then lowers them. After a
 * snapshot restore the water level is passed on again, so that the world matches the block.
 */
#include "game/match/BaseTurnStats.h"

#include <cstring>

#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/audio/ChromaMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xspx/ParticleService.h"

inline constexpr GUID CLSID_BaseTurnStats = {
    0xA02764ED, 0x8463, 0x4503, {0xAC, 0x6E, 0x0C, 0x80, 0xB5, 0x31, 0xC7, 0xB4}};

static const QebClassInfo s_BaseTurnStatsInfo = {
    "BaseTurnStats", 0, sizeof(BaseTurnStats), &CLSID_BaseTurnStats, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseTurnStats::c_class(&s_BaseTurnStatsInfo, &BaseEntity::c_class,
                                    &QebCreateTracked<BaseTurnStats>, kCategoryEntity, nullptr);

namespace {

// Reads into a local first, so a failed lookup is reported and leaves the member with the value it
// already had.
void ReadUintOption(const char* pszPath, uint32_t& uOut) {
  uint32_t u = 0;
  const HRESULT hRes = GameOptions::GetUint(pszPath, u);
  if (hRes >= 0)
    uOut = u;
  else
    QebAssertFailed("BaseTurnStats.cpp", __LINE__, "((HRESULT)(hRes) >= 0)");
}

void ReadFloatOption(const char* pszPath, float& fOut) {
  float f = 0.0f;
  const HRESULT hRes = GameOptions::GetFloat(pszPath, f);
  if (hRes >= 0)
    fOut = f;
  else
    QebAssertFailed("BaseTurnStats.cpp", __LINE__, "((HRESULT)(hRes) >= 0)");
}

}  // namespace

BaseTurnStats::BaseTurnStats() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseTurnStats.cpp", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Bytes not set here (weapon selection allowed, padding, turn frames) keep
  // the allocation fill, the same on every machine.
  m_Ld.m_TurnCount = 0;
  m_Ld.m_CurrentTeam = 0;
  m_Ld.m_CurrentZarn = 0;
  m_Ld.m_CurrentUnit = 0;
  m_Ld.m_TurnTime = -1.0f;
  m_Ld.m_Reserved0 = -1;
  m_Ld.m_Wind = 0.0f;
  m_Ld.m_DroppingCrate = 0;
  m_Ld.m_EndOfHotSeatRequested = 0;
  m_Ld.m_InHotSeatTime = 0;
  m_Ld.m_GadgetBusy = 0;
  m_Ld.m_EquipInUse = 0;
  m_Ld.m_DamagePending = 0;
  m_Ld.m_ZarnDamagePending = 0;
  m_Ld.m_RetreatRequested = 0;
  m_Ld.m_RetreatTime = 5.0f;
  m_Ld.m_InRetreatTime = 0;
  m_Ld.m_WeaponUsed = 0;
  m_Ld.m_PlayerActed = 0;
  m_Ld.m_PlayerActedSticky = 0;
  m_Ld.m_ScriptHoldingTurn = 0;
  m_Ld.m_ShotRecorded = 0;
  m_Ld.m_WaitingForScript = 0;
  m_Ld.m_PlayerInControl = 0;
  m_Ld.m_TurnTimeExpired = 0;
  m_Ld.m_InPlacement = 0;
  m_Ld.m_MainPhaseActive = 0;
  // The water starts at the bottom of the world's bounds (those the
  // landscape manager reads from the world system; 0 without one).
  const WS_System* pWorld = WS_System::PeekInstance();
  // Goes through SetWaterLevel and not a plain assignment, so that the world's water planes and
  // the particles start at the same height as the logical level.
  SetWaterLevel(pWorld != nullptr ? pWorld->GetWorldInfoBounds()[3] : 0.0f, false);
  // The target starts equal to the level, so the water begins with no rise outstanding.
  m_Ld.m_TargetWaterLevel = m_Ld.m_WaterLevel;
  m_Ld.m_ReservedVector[0] = m_Ld.m_ReservedVector[1] = m_Ld.m_ReservedVector[2] = 0.0f;
  m_Ld.m_IdleTime = 0.0f;
  m_Ld.m_TurnTimerRunning = 1;
  ReadUintOption("NumWindSegments", m_NumWindSegments);
  ReadUintOption("FarMapWindSegments", m_FarMapWindSegments);
  // The options fill entries 1 to 3; entry 0 has no option and keeps its initial value.
  ReadFloatOption("WaterRiseAmount_Slow", m_WaterRiseAmounts[1]);
  ReadFloatOption("WaterRiseAmount_Medium", m_WaterRiseAmounts[2]);
  ReadFloatOption("WaterRiseAmount_Fast", m_WaterRiseAmounts[3]);
}

BaseTurnStats::~BaseTurnStats() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The new-turn flag stays at 1 until a reader sets m_NewTurnAck; the next LogicUpdate then clears
// both.
void BaseTurnStats::NextTurn() {
  ++m_Ld.m_TurnCount;
  m_NewTurn = 1;
}

// Stores the time and flashes the lighting devices once for each whole second crossed downwards.
// From 5.2 to 4.9 the truncated values go from 5 to 4 and it flashes; from 4.9 to 4.6 both are 4
// and it does not. A rising time gives no flash.
void BaseTurnStats::SetTurnTime(float fTime) {
  m_Ld.m_TurnTime = fTime;
  ChromaMan* pChroma = ChromaMan::GetInstance();
  if (pChroma != nullptr) {
    const bool bTimed = MatchSpec::IsAlive() && MatchSpec::GetType() != 1;
    // Hot-seat time flashes at any remaining time and in any match type; the turn clock flashes
    // only from 5 seconds down, and not in type 1.
    const bool bRun = (bTimed && fTime <= 5.0f) || IsInHotSeatTime();
    if (bRun && static_cast<int32_t>(m_CountdownMark) > static_cast<int32_t>(fTime)) {
      uint32_t uColour = 0x0000FFu;
      // The team index is checked because SetCurrentTeamIndex also accepts ~0u, for which there is
      // no colour to look up. The mask keeps the low 24 bits of the team colour.
      if (IsInHotSeatTime() && MatchSpec::IsAlive() && m_Ld.m_CurrentTeam < kMaxTeamsPerRound)
        uColour = MatchSpec::GetTeamColour(m_Ld.m_CurrentTeam) & 0x00FFFFFFu;
      const ChromaColorFlashData flash(4, 0, uColour, 0.0667f, 0.0f, 0.0223f, 1.0f);
      pChroma->AddEffectToEveryDevice(flash);
    }
  }
  // Updated even when nothing flashed or no device manager exists, so the next call compares with
  // the latest time and not with an old one.
  m_CountdownMark = fTime;
}

void BaseTurnStats::SetCurrentTeamIndex(uint32_t uTeamIndex) {
  // ~0u is let through besides the real teams, so code that indexes by the current team has to
  // check it first. Other values are reported and the old team stays.
  if (!((uTeamIndex < kMaxTeamsPerRound) || (uTeamIndex == ~0u))) {
    QebAssertFailed("BaseTurnStats.cpp", __LINE__, "(uTeamIndex < kMaxTeamsPerRound) || (uTeamIndex == ~0u)");
    return;
  }
  m_Ld.m_CurrentTeam = uTeamIndex;
}

void BaseTurnStats::SetCurrentZarnIndex(uint32_t uZarnIndex) {
  if (!(uZarnIndex < kMaxZarnsPerRound)) {
    QebAssertFailed("BaseTurnStats.cpp", __LINE__, "uZarnIndex < kMaxZarnsPerRound");
    return;
  }
  m_Ld.m_CurrentZarn = uZarnIndex;
}

void BaseTurnStats::SetCurrentUnitIndex(uint32_t UnitIndex) {
  if (!(UnitIndex < kMaxZarnsPerRound)) {
    QebAssertFailed("BaseTurnStats.cpp", __LINE__, "UnitIndex < kMaxZarnsPerRound");
    return;
  }
  m_Ld.m_CurrentUnit = UnitIndex;
}

float BaseTurnStats::GetWind(bool) const {
  // The physics manager's wind scale joins here with the physics manager.
  return m_Ld.m_Wind;
}

// The direction mode gives the sign and the power gives the strength: mode 2 with power 3 makes
// -0.3. With power 0 the strength is random, so 5 out of 10 segments in mode 1 makes 0.5. An
// unknown mode keeps the sign at 0 and therefore gives no wind.
void BaseTurnStats::RandomiseWind(int32_t iDirectionMode, int32_t iPower) {
  float fWind = 0.0f;
  // With wind disabled, or without a match specification, the wind is 0 and no logical random
  // number is drawn.
  if (MatchSpec::IsAlive() && MatchSpec::GetIsWindEnabled()) {
    float fSign = 0.0f;
    switch (iDirectionMode) {
      case 0:
        // This draw comes before the one for the strength. Both use the logical random source, so
        // adding, dropping or swapping draws changes the numbers that later logic receives.
        fSign = QebLogicalRandomFloat() > 0.5f ? 1.0f : -1.0f;
        break;
      case 1:
        fSign = 1.0f;
        break;
      case 2:
        fSign = -1.0f;
        break;
      default:
        QebAssertFailed("BaseTurnStats.cpp", __LINE__, "false");
        break;
    }
    if (iPower != 0) {
      if (!(iPower < kWindPowerMax)) QebAssertFailed("BaseTurnStats.cpp", __LINE__, "Power < kWindPowerMax");
      fWind = fSign * static_cast<float>(iPower) / 10.0f;
    } else if (m_NumWindSegments != 0) {
      // The narrowing near the map's edge needs the landscape's bounds and the
      // current creature's position, which join with the landscape manager.
      const uint32_t n = m_NumWindSegments;
      const uint32_t k = QebLogicalRandomIndex(n + 1);
      fWind = fSign * static_cast<float>(k) / static_cast<float>(m_NumWindSegments);
    }
  }
  m_Ld.m_Wind = fWind;
  // The level's wind-driven nodes (engine objects, particles) read it from
  // the runtime scene graph.
  if (WS_System* pWorld = WS_System::PeekInstance())
    if (WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph()) {
      // Written for a calm turn too, otherwise the level's nodes would keep moving in the previous
      // turn's wind.
      pRuntime->m_Wind[0] = fWind;
      pRuntime->m_Wind[1] = 0.0f;
    }
}

// With bLegacy the level arrives with the opposite sign and is negated before it is stored.
void BaseTurnStats::SetWaterLevel(float fLevel, bool bLegacy) {
  m_Ld.m_WaterLevel = bLegacy ? -fLevel : fLevel;
  // The drawn sea follows the logical one: the world's water planes, and
  // the particles that die where they sink into it. Logic reads only the
  // level kept here.
  WS_System* pWorld = WS_System::PeekInstance();
  // The logical level is already stored, so it holds even without a world. When the world has this
  // height already, the particles are skipped as well.
  if (pWorld == nullptr || pWorld->GetWaterHeight() == m_Ld.m_WaterLevel) return;
  pWorld->SetWaterHeight(m_Ld.m_WaterLevel);
  if (ParticleService* pParticles = ParticleService::GetInstance())
    pParticles->SetGroundLevel(m_Ld.m_WaterLevel);
}

// An out-of-range rate is reported and answers 0, which means no rise.
float BaseTurnStats::GetWaterRiseAmount(int32_t rateOfRising) const {
  if (!(rateOfRising >= 0 && rateOfRising < kWaterRiseRate_Count)) {
    QebAssertFailed("BaseTurnStats.cpp", __LINE__,
                    "rateOfRising >= 0 && rateOfRising < kWaterRiseRate_Count");
    return 0.0f;
  }
  return m_WaterRiseAmounts[rateOfRising];
}

void BaseTurnStats::SetPlayerActed(bool b) {
  m_Ld.m_PlayerActed = b ? 1 : 0;
  if (b) m_Ld.m_PlayerActedSticky = 1;
}

// An action outlasts one clear: SetPlayerActed(true) raises both flags, the first call here drops
// only the sticky one, and the second drops m_PlayerActed.
void BaseTurnStats::ClearPlayerActed() {
  if (m_Ld.m_PlayerActedSticky) {
    m_Ld.m_PlayerActedSticky = 0;
  } else {
    m_Ld.m_PlayerActed = 0;
  }
}

float BaseTurnStats::LogicUpdate(float) {
  // Each one-shot flag falls only after its acknowledgement, so a reader that runs late in the
  // tick, or some ticks later, still sees it.
  if (m_NewTurnAck) m_NewTurn = m_NewTurnAck = 0;
  if (m_GadgetDoneAck) m_GadgetDone = m_GadgetDoneAck = 0;
  if (m_ParachuteToggledAck) m_ParachuteToggled = m_ParachuteToggledAck = 0;
  m_Change1.Update();
  m_Change2.Update();
  return TaskMan::kLogicStep;
}

FLOW_DATA_DEFINE_CHAIN(BaseTurnStats, BaseEntity, m_Ld)

uint32_t BaseTurnStats::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseTurnStats", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

void BaseTurnStats::PostRestoreSnapshot() {
  // The restore rewrites only the logical block, so the world may still show the water from before
  // it. The stored level already has its final sign, hence false.
  SetWaterLevel(m_Ld.m_WaterLevel, false);
  BaseEntity::PostRestoreSnapshot();
}

std::string BaseTurnStats::GetDataMemberName(uint32_t uOffset) {
  // Offsets past this block are passed to BaseEntity with the block's size taken off, matching the
  // order in which RestoreData reads the two parts.
  if (uOffset < kOwnDataSize) return "BaseTurnStats";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseTurnStats::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
