#include "game/creatures/BaseZarnPlacerLogic.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/teams/TeamLogic.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseZarnPlacerLogic = {
    0x5D613C01, 0xF8D5, 0x4958, {0xBA, 0x52, 0x53, 0xF1, 0x6D, 0x6C, 0xF1, 0x4E}};

static const QebClassInfo s_BaseZarnPlacerLogicInfo = {"BaseZarnPlacerLogic",
                                                       0,
                                                       sizeof(BaseZarnPlacerLogic),
                                                       &CLSID_BaseZarnPlacerLogic,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
XEntityClass BaseZarnPlacerLogic::c_class(&s_BaseZarnPlacerLogicInfo, &BaseEntity::c_class,
                                          &QebCreateTracked<BaseZarnPlacerLogic>, kCategoryEntity, nullptr);

namespace BaseZarnPlacerLogicLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("BaseZarnPlacerLogic.cpp", iLine, pszText); }

constexpr uint32_t kSentryGunMask = 1u << 11;  // TaskType_SentryGun
constexpr float kLogicInterval = 1.0f / 60.0f;

// The placement mode of a creature's match set-up; 3 (not placed) without one.
uint32_t PlacementModeOf(int32_t iTeam, int32_t iUnit) {
  if (!MatchSpec::IsAlive() || iTeam < 0 || iUnit < 0) return BaseZarnPlacerLogic::kMode_NotPlaced;
  return static_cast<uint32_t>(
      MatchSpec::GetZarnPlacementMode(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit)));
}

// The placement radius of the first pooled payload of a kind, 1 without one.
float PooledRadius(int32_t iKind) {
  const PayloadMan* pPayloads = PayloadMan::GetInstance();
  BasePayload* pTemplate = pPayloads != nullptr ? pPayloads->GetPayloadTemplate(iKind) : nullptr;
  const float fRadius = pTemplate != nullptr ? pTemplate->GetPlacementAvoidRadius() : 0.0f;
  return fRadius > 0.0f ? fRadius : 1.0f;
}

}  // namespace BaseZarnPlacerLogicLocal

namespace ZPL = BaseZarnPlacerLogicLocal;

void BaseZarnPlacerLogic::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  if (pfnLog != nullptr) pfnLog(kLeastFormLine);
}

BaseZarnPlacerLogic::BaseZarnPlacerLogic() {
  if (c_pTheInstance != nullptr) ZPL::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  m_Ld.m_DeadZarn = -1;
  m_Ld.m_SettleLimit = 4.0f;
  m_Ld.m_Input.m_EnableMask = 0xFF;
  GameOptions::GetFloat("RandomZarnPlacement_UpLeftRightCheckDist", m_fCheckDistance);
}

BaseZarnPlacerLogic::~BaseZarnPlacerLogic() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void BaseZarnPlacerLogic::Initialize() {
  BaseEntity::Initialize();
  std::memset(m_Ld.m_Teleported, 0, sizeof(m_Ld.m_Teleported));
  m_Ld.m_FailedSearches = 0;
  if (m_Ld.m_uNumZarnsToPlace != 0) ZPL::Report(__LINE__, "m_Ld.m_uNumZarnsToPlace == 0");
  m_Ld.m_uNumZarnsToPlace = 0;
  const ZarnMan* pZarnMan = ZarnMan::GetInstance();
  if (pZarnMan == nullptr) {
    ZPL::Report(__LINE__, "pZarnMan != 0");
  } else {
    for (int32_t i = 0; i < pZarnMan->GetNumZarns(); ++i) {
      const ZarnMan::ZarnRecord* pRecord = pZarnMan->GetZarn(i);
      if (pRecord != nullptr && ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit) <= kMode_Teleport)
        ++m_Ld.m_uNumZarnsToPlace;
    }
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetInPlacement(false);
}

float BaseZarnPlacerLogic::LogicUpdate(float fLogicalTime) {
  BaseEntity::LogicUpdate(fLogicalTime);
  switch (m_Ld.m_MainState) {
    case kMain_Start:
      m_Ld.m_MainState = kMain_Waiting;
      break;
    case kMain_StaticRequested:
      RunStaticPlacement();
      break;
    case kMain_Teleport:
      TeleportStep();
      break;
    case kMain_Waiting:
    case kMain_StaticComplete:
    case kMain_Idle:
      break;
    default:
      ZPL::Report(__LINE__, "0 && \"Invalid Zarn Placer State\"");
      break;
  }
  return ZPL::kLogicInterval;
}

// The round's placement numbers: the round's first counter (its placement
// seed) modulo 1000 gives n, and n + 1 draws below n are made.
void BaseZarnPlacerLogic::StartStaticPlacement() {
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const uint32_t n = (pStats != nullptr ? pStats->GetPlacementSeed() : 0u) % 1000u;
  for (uint32_t i = 0; i <= n; ++i) QebLogicalRandomIndex(n);
  m_uDraws = n + 1;
  m_Ld.m_MainState = kMain_StaticRequested;
}

bool BaseZarnPlacerLogic::StartsHidden(const Zarn& zarn) {
  Zarn& z = const_cast<Zarn&>(zarn);
  const int32_t iTeam = z.GetTeamIndex(), iUnit = z.GetUnitIndex();
  return MatchSpec::IsAlive() && iTeam >= 0 && iUnit >= 0 &&
         MatchSpec::GetZarnStartsHidden(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit));
}

void BaseZarnPlacerLogic::MakeUnavailable(Zarn& zarn) {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iTeam = zarn.GetTeamIndex(), iUnit = zarn.GetUnitIndex();
  if (pTeams != nullptr && iTeam >= 0 && iUnit >= 0)
    pTeams->SetUnitTakesTurns(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit), false);
}

void BaseZarnPlacerLogic::RunStaticPlacement() {
  ZarnMan* pZarnMan = ZarnMan::GetInstance();
  const int32_t iCount = pZarnMan != nullptr ? pZarnMan->GetNumZarns() : 0;
  bool bStopped = false;
  for (int32_t i = 0; i < iCount; ++i) {
    Zarn* pZarn = pZarnMan->GetZarnEntity(i);
    if (pZarn == nullptr) {
      ZPL::Report(__LINE__, "pZarn != 0");
      continue;
    }
    // Once an automatic placement failed, the later creatures wait.
    if (bStopped) {
      pZarn->Suspend();
      continue;
    }
    const ZarnMan::ZarnRecord* pRecord = pZarnMan->GetZarn(i);
    const uint32_t uMode = ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit);
    if (uMode == kMode_Position) {
      PlaceAtSpecifiedPosition(*pZarn, static_cast<uint32_t>(pRecord->m_Team),
                               static_cast<uint32_t>(pRecord->m_Unit));
    } else if (uMode == kMode_Automatic) {
      CollisionVec2 spot;
      if (!PlaceZarn(*pZarn, false, true, spot)) bStopped = true;
    } else if (uMode == kMode_Teleport) {
      pZarn->Suspend();
    }
  }
  m_Ld.m_MainState = kMain_StaticComplete;
}

void BaseZarnPlacerLogic::PlaceAtSpecifiedPosition(Zarn& zarn, uint32_t uTeam, uint32_t uUnit) {
  const XVector2f& position = MatchSpec::GetZarnPosition(uTeam, uUnit);
  zarn.SetPositionXY(position.x, position.y);
  if (m_Ld.m_uNumZarnsToPlace > 0) --m_Ld.m_uNumZarnsToPlace;
  // A hidden creature takes no turn until something reveals it.
  if (StartsHidden(zarn)) MakeUnavailable(zarn);
  zarn.SaveLastMotion();
  MatchFlowLog("BaseZarnPlacerLogic: creature %d placed at its position (%.2f, %.2f)",
               static_cast<int>(zarn.GetZarnIndex()), static_cast<double>(position.x),
               static_cast<double>(position.y));
}

void BaseZarnPlacerLogic::FinishPlacement(Zarn& zarn, uint32_t, uint32_t) {
  // A hidden creature stays suspended and takes no turn; the others join
  // the play.
  if (StartsHidden(zarn))
    MakeUnavailable(zarn);
  else
    zarn.Resume();
}

bool BaseZarnPlacerLogic::PlaceZarn(Zarn& zarn, bool bTeleportEffect, bool bNeedGround,
                                    CollisionVec2& spotOut) {
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  ZarnMan* pZarnMan = ZarnMan::GetInstance();
  float afBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};
  if (pLand != nullptr) pLand->GetWorldBounds(afBounds);
  const float fCount = static_cast<float>(pZarnMan != nullptr ? pZarnMan->GetNumZarns() : 0);
  const float fSpacing = (afBounds[2] - afBounds[0]) / (fCount + 1.0f) * 0.5f;
  const float fSentryRadius = ZPL::PooledRadius(PayloadEnum::kPayload_SentryGun);
  const float fMineRadius = ZPL::PooledRadius(PayloadEnum::kPayload_Mine);

  LandscapeMan::PlacementParams params;
  params.pEntity = &zarn;
  params.avoidMask = 0xA04;  // creatures, mines and sentry guns
  params.avoidRadius = 1.5f * fMineRadius;
  params.spacingRadius = fSpacing;
  params.minSpacingRadius = 0.0f;
  params.attemptsPerRadius = 15;
  params.requireOpenSide = true;
  params.openSideLength = m_fCheckDistance;

  PhysicsMan* pMainPhysics = PhysicsMan::GetMainInstance();
  uint32_t uSentryRejections = 0;
  bool bPlaced = false;
  CollisionVec2 spot{0.0f, 0.0f};
  for (;;) {
    if (uSentryRejections >= kMaxSentryRejections || m_Ld.m_FailedSearches > kMaxFailedSearches) {
      if (!PlaceZarnRandomly(zarn, bTeleportEffect, bNeedGround, spot)) return false;
      bPlaced = true;
      break;
    }
    bool bAreaAboveClear = false;
    if (pLand == nullptr || !pLand->FindPlacementPosition(params, spot, bAreaAboveClear, "Zarn")) {
      ++m_Ld.m_FailedSearches;
      continue;
    }
    if (pMainPhysics != nullptr &&
        pMainPhysics->GetFirstEntityInRange(spot, fSentryRadius, ZPL::kSentryGunMask, nullptr, nullptr) !=
            nullptr) {
      ++uSentryRejections;
      continue;
    }
    const CollisionMask* pMask = zarn.GetCollisionMask();
    spot.y += pMask != nullptr ? static_cast<float>(pMask->GetHeight()) * 0.5f : 0.0f;
    zarn.SetPositionXY(spot.x, spot.y);
    if (bTeleportEffect) ShowTeleportEffect(spot);
    bPlaced = true;
    break;
  }
  if (!bPlaced) return false;
  if (m_Ld.m_uNumZarnsToPlace > 0) --m_Ld.m_uNumZarnsToPlace;
  FinishPlacement(zarn, 0, 0);
  zarn.SaveLastMotion();
  spotOut = spot;
  MatchFlowLog("BaseZarnPlacerLogic: creature %d placed at (%.2f, %.2f)",
               static_cast<int>(zarn.GetZarnIndex()), static_cast<double>(spot.x),
               static_cast<double>(spot.y));
  return true;
}

// The fall-back: random points of the world (legacy coordinates), a hole
// blasted where the creature would be buried.
bool BaseZarnPlacerLogic::PlaceZarnRandomly(Zarn& zarn, bool bTeleportEffect, bool bNeedGround,
                                            CollisionVec2& spotOut) {
  float afBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  if (pLand != nullptr) pLand->GetWorldBounds(afBounds);
  const float fLeft = afBounds[0], fTop = afBounds[1], fRight = afBounds[2], fBottom = afBounds[3];
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) {
    ZPL::Report(__LINE__, "pBTS != nullptr");
    return false;
  }
  const CollisionMask* pMask = zarn.GetCollisionMask();
  const float fMaskHeight = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;

  const auto finishAt = [&](float px, float py) {
    spotOut = {px, -py};
    if (bTeleportEffect) ShowTeleportEffect(spotOut);
    zarn.SetLegacyPositionXY(px, py);
    zarn.SetPositionXY(px, -py);
    FinishPlacement(zarn, 0, 0);
    return true;
  };

  constexpr int32_t kAttempts = 21;
  for (int32_t iAttempt = 1; iAttempt <= kAttempts; ++iAttempt) {
    const float r1 = QebLogicalRandomFloat();
    const float r2 = QebLogicalRandomFloat();
    const float x = (r1 - 0.5f) * (fRight - fLeft);
    const float y = (r2 - 0.5f) * (fTop - fBottom - 40.0f);
    const float fWater = pStats->GetWaterLevel(false);
    if (fWater != fBottom)
      ZPL::Report(__LINE__,
                  "fWaterLevel == landscapeBounds.GetBottom() && \"starting with different water levels "
                  "isn't supported\"");
    if (zarn.QueryCollisionAt(x, y - 20.0f) != nullptr) {
      BlastHole(x, y - 20.0f);
      return finishAt(x, y);
    }
    if (bNeedGround) {
      const float fProbeY = y - 20.0f - 16.0f - fMaskHeight;
      if (!(zarn.QueryCollisionAt(x, fProbeY) != nullptr && fProbeY > fWater)) continue;
    }
    const float s = pLand != nullptr ? pLand->FindSurfaceY({x, y - 20.0f}, 20.0f) : -1.0f;
    if ((s > 0.0f && std::fabs(y - 20.0f - s) > 25.0f) || s < 0.0f) {
      zarn.MoveIfFreeXY(x, y - 20.0f);
      return finishAt(x, y - 20.0f);
    }
    if (iAttempt == kAttempts) {
      BlastHole(x, y - 20.0f);
      return finishAt(x, y);
    }
    return finishAt(x, y - 20.0f);
  }
  return false;
}

void BaseZarnPlacerLogic::BlastHole(float x, float y) const {
  ExplosionMan* pExplosions = ExplosionMan::GetInstance();
  if (pExplosions == nullptr) return;
  ExplosionDesc desc(x, y);
  desc.m_Interest = 2;
  desc.m_LandGougeRadius = 40.0f;
  desc.m_ShockRangeMin = 0.0f;
  desc.m_ShockRangeMax = 1.0f;
  desc.m_ShockDamageMin = desc.m_ShockDamageMax = 0.0f;
  desc.m_PushRangeMin = 0.0f;
  desc.m_PushRangeMax = 1.0f;
  desc.m_PushForceMin = desc.m_PushForceMax = 0.0f;
  desc.m_MaxRepeatDamage = 0.0f;
  desc.m_ParticleHash = 0;
  desc.m_LimitDamage = false;
  desc.m_DegradeDamage = false;
  desc.SetSoundName("");
  desc.SetSimulationID(-1);
  desc.m_DamageGroup = -1;
  desc.CalculateRange();
  pExplosions->DamageLand(desc, true);
}

void BaseZarnPlacerLogic::ShowTeleportEffect(const CollisionVec2& spot) const {
  const float afPosition[2] = {spot.x, spot.y};
  const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (EffectsMan* pEffects = EffectsMan::GetInstance())
    pEffects->SpawnTransientParticle("PFX_TeleportIn", 16, afPosition, afColour);
  SoundMan::PlaySoundAt("Zarns/Weapons/ZarnSpawn", XVector2f{spot.x, spot.y});
}

void BaseZarnPlacerLogic::StartTeleportPlacement() {
  m_Ld.m_MainState = kMain_Teleport;
  m_Ld.m_TeleportState = m_Ld.m_uNumZarnsToPlace > 0 ? 1u : 0u;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetInPlacement(false);
}

// Each creature still to teleport is placed automatically, in index order,
// in one step; then the placement is finished.
void BaseZarnPlacerLogic::TeleportStep() {
  if (m_Ld.m_TeleportState == 1) {
    ZarnMan* pZarnMan = ZarnMan::GetInstance();
    const int32_t iCount = pZarnMan != nullptr ? pZarnMan->GetNumZarns() : 0;
    for (int32_t i = 0; i < iCount && i < static_cast<int32_t>(kMaxZarns); ++i) {
      Zarn* pZarn = pZarnMan->GetZarnEntity(i);
      const ZarnMan::ZarnRecord* pRecord = pZarnMan->GetZarn(i);
      if (pZarn == nullptr || pRecord == nullptr || m_Ld.m_Teleported[i] != 0) continue;
      if (ZPL::PlacementModeOf(pRecord->m_Team, pRecord->m_Unit) != kMode_Teleport) continue;
      m_Ld.m_Teleported[i] = 1;
      CollisionVec2 spot;
      if (!PlaceZarn(*pZarn, true, false, spot)) {
        ZPL::Report(__LINE__, "bPlaced");
        continue;
      }
      m_Ld.m_AutoSpot[0] = spot.x;
      m_Ld.m_AutoSpot[1] = spot.y;
    }
    m_Ld.m_TeleportState = 11;
  } else if (m_Ld.m_TeleportState == 11) {
    m_Ld.m_TeleportState = 0;
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance())
    pStats->SetTurnTimerRunning(m_Ld.m_TeleportState == 0 || m_Ld.m_TeleportState == 11);
}

FLOW_DATA_DEFINE_CHAIN(BaseZarnPlacerLogic, BaseEntity, m_Ld)
FLOW_DATA_DEFINE_NAMES(BaseZarnPlacerLogic, BaseEntity, m_Ld)

uint32_t BaseZarnPlacerLogic::RestoreData(const uint8_t* pIn) {
  FlowData::Restore(this, "BaseZarnPlacerLogic", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseEntity::RestoreData(pIn + kOwnDataSize);
}
