/*
 * Keeps the level's wind particles in step with the wind and moves the water towards its target
 * level. Initialize builds the scenery and wind effect for the current theme, then applies the
 * graphics options. From then on the work is split: GraphicalUpdate steers the effect's emitters
 * and leaves the logical block alone, while LogicUpdate steps the water by a fixed tick.
 * StartWaterRise sets the target in BaseTurnStats and takes an activity handle, and the tick that
 * reaches the target calls EndWaterRise to give it back. That handle is the whole logical block,
 * written through SetLogical.
 */
#include "game/world/BackgroundMan.h"

#include <cmath>
#include <string>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/effects/BaseBackground.h"
#include "game/effects/EffectsMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/CameraMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_BackgroundManInfo = {
    "BackgroundMan", 0, sizeof(BackgroundMan), &CLSID_BackgroundMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BackgroundMan::c_class(&s_BackgroundManInfo, &BaseManager::c_class, &QebCreateTracked<BackgroundMan>,
                                    kCategoryEntity, nullptr);

namespace BackgroundManLocal {

// Reporting does not replace handling the failure: callers still return, skip the step or use a
// fallback after it.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("BackgroundMan.cpp", iLine, pszExpression); }

}  // namespace BackgroundManLocal

BackgroundMan::BackgroundMan() {
  if (c_pTheInstance != nullptr) BackgroundManLocal::Report(__LINE__, "c_pTheInstance == 0");
  // A second instance is reported but still takes over as the current one.
  c_pTheInstance = this;
}

BackgroundMan::~BackgroundMan() {
  if (c_pTheInstance == nullptr) BackgroundManLocal::Report(__LINE__, "c_pTheInstance != 0");
  // Cleared only by the instance it points to, so destroying an older one leaves its successor
  // reachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void BackgroundMan::Initialize() {
  BaseManager::Initialize();
  // Must come before the build, which returns early on an unchanged hash. Starting from the empty
  // name's hash makes a named theme count as new, even if the same theme was built before an
  // earlier Initialize.
  m_uThemeHash = QebScript::Token::CalcHash("");
  BuildForCurrentTheme();
  m_fLastWind = m_fLastWindOffset = kNoWind;
  SetLogical(m_Ld.m_RaiseWaterActivityID, ActivityMan::kInvalidHandle);
  m_fWaterRiseSpeed = 0.0f;
  GameOptions::GetFloat("WaterRiseSpeed", m_fWaterRiseSpeed);
  // SelectWindMode gives 8, 4 or 2 for any real wind, so mode 0 guarantees a mismatch and the
  // first ApplyWind sends the emitter edges.
  m_uWindMode = 0;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    if (m_hWindEffect != -1) pEffects->SetEmittersEnabled(m_hWindEffect, m_bWindVisible);
  } else {
    BackgroundManLocal::Report(__LINE__, "pEffectsMan");
  }
  // These defaults stand when there is no app to read the graphics settings from.
  m_bSkyBox = m_bWindVisible = true;
  const GameApp* pApp = GameApp::GetInstance();
  if (pApp == nullptr) {
    BackgroundManLocal::Report(__LINE__, "pGameApp");
    return;
  }
  const GameCommandLineOptions::GraphicsSettings& graphics = pApp->GetCommandLineOptions().GetGraphics();
  m_bSkyBox = graphics.m_SkyBox;
  SyncSkyBox();
  m_bWindVisible = graphics.m_WindParticles;
  if (WS_System::PeekInstance() == nullptr) BackgroundManLocal::Report(__LINE__, "pWSSystem");
  SetHighQualityWater(graphics.m_WaterQuality == 1);
}

void BackgroundMan::SetHighQualityWater(bool bOn) {
  m_bHighQualityWater = bOn;
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetWaterGeomManager().SetHighQuality(bOn);
  if (TaskMan* pTaskMan = TaskMan::GetInstance()) pTaskMan->SetGraphicalUpdateAll(1);
}

// Rebuilds the scenery when the theme's hash differs from the stored one, and creates the wind
// effect if none is held. With the hash unchanged, nothing is touched.
void BackgroundMan::BuildForCurrentTheme() {
  // Without a world there is no theme (the empty name's hash); a theme
  // without a description still counts as a change of theme.
  WS_System* pWorld = WS_System::PeekInstance();
  const QebScript::Datum* pTheme = pWorld != nullptr ? ThemeMan::GetCurrentTheme() : nullptr;
  const uint32_t uHash = pTheme != nullptr ? ThemeMan::GetCurrentThemeHash()
                                           : QebScript::Token::CalcHash(pWorld != nullptr ? pWorld->GetWorldInfo().m_ThemeName.c_str() : "");
  if (uHash == m_uThemeHash) return;
  // The old scenery leaves the task tree while the pointer still names it; only then is the
  // reference dropped.
  if (m_pBackground != nullptr) TaskMan::RemoveChild(this, m_pBackground.Get());
  m_pBackground = nullptr;
  // Stored before the scenery is created, so a failed creation is not tried again until the hash
  // changes.
  m_uThemeHash = uHash;
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseBackground, "the level background");
  // The class is checked before the static_cast. An object of another kind leaves m_pBackground
  // null, which GetBackground then returns.
  if (pObject != nullptr && pObject->GetClass()->IsKindOf(&BaseBackground::c_class)) {
    m_pBackground = static_cast<BaseBackground*>(pObject.Get());
    AddChild(m_pBackground.Get());
  }
  // The default name stays unless the theme has a WindParticleName under Background. A theme that
  // gives an empty name gets no wind effect.
  m_WindParticleName = kDefaultWindParticle;
  if (pTheme != nullptr)
    if (const QebScript::Datum* pBackground = pTheme->FindChild("Background"))
      if (const QebScript::Datum* pName = pBackground->FindChild("WindParticleName"))
        m_WindParticleName = pName->GetValueText();
  // A held handle means the effect already exists, and a second one would overwrite the handle
  // needed to stop the first.
  if (m_hWindEffect != -1 || m_WindParticleName.IsEmpty()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) {
    BackgroundManLocal::Report(__LINE__, "pEffectsMan");
    return;
  }
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  m_hWindEffect = pEffects->CreateParticleEffect(m_WindParticleName.c_str(), 0, afWhite);
  // The effect is one of the round's logical effects: it is started here,
  // on the tick that builds the theme. The frames only steer its emitters
  // (GraphicalUpdate), so how many are drawn, and when, never reaches the
  // logical data.
  if (m_hWindEffect != -1) pEffects->StartParticleEffect(m_hWindEffect, true);
}

// The limit itself is not light wind: 0.1 gives mode 8 with offset -0.25, 0.25 gives mode 4 with
// offset 0, and -0.5 gives mode 2 with offset 0.
void BackgroundMan::SelectWindMode(float fWind, uint32_t* puMode, float* pfOffset) {
  if (std::fabs(fWind) < 0.25f) {
    *puMode = 8;
    *pfOffset = -0.25f;
    return;
  }
  *puMode = fWind > 0.0f ? 4u : (fWind < 0.0f ? 2u : 0u);
  *pfOffset = 0.0f;
}

void BackgroundMan::ApplyWind() {
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr || m_hWindEffect == -1) return;
  pEffects->SetWindLimits(m_hWindEffect, 60.0f, 500.0f);
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const float fWind = pStats != nullptr ? pStats->GetWind(false) : 0.0f;
  uint32_t uMode = 0;
  float fOffset = 0.0f;
  SelectWindMode(fWind, &uMode, &fOffset);
  // Wind and offset are scaled alike: a wind of 0.1 gives {6, -15, 0} and a wind of 0.5 gives {30,
  // 0, 0}.
  const float afParams[3] = {fWind * 60.0f, fOffset * 60.0f, 0.0f};
  pEffects->SetWindVector(m_hWindEffect, afParams);
  // The effect restarts only when the wind turns or changes mode. The
  // restart is its emitters' alone: a frame queues no command.
  const bool bTurned = std::signbit(fWind) != std::signbit(m_fLastWind);
  // The sign is tested apart from the mode because light wind has one mode for both directions:
  // going from 0.1 to -0.1 stays in mode 8 but must still restart.
  if (bTurned || uMode != m_uWindMode || !m_bEmittersReady) {
    if (pEffects->SetEmitterEdges(m_hWindEffect, static_cast<int32_t>(uMode)) >= 0) {
      // The mode is recorded only once the edges were accepted, so after a refusal it still
      // differs and is sent again next frame.
      m_uWindMode = uMode;
      pEffects->RestartEmission(m_hWindEffect);
    }
  }
  m_fLastWind = fWind;
  m_fLastWindOffset = fOffset;
  // Read after any restart and used by the next frame's test.
  m_bEmittersReady = pEffects->HaveAllEmittersFilled(m_hWindEffect);
}

float BackgroundMan::GraphicalUpdate(float) {
  ApplyWind();
  // Compared with the effect's own state: the start on the building tick
  // turns its emitters on whatever the display option says.
  if (m_hWindEffect != -1) {
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      if (pEffects->AreEmittersEnabled(m_hWindEffect) != m_bWindVisible)
        pEffects->SetEmittersEnabled(m_hWindEffect, m_bWindVisible);
    } else {
      BackgroundManLocal::Report(__LINE__, "pEffectsMan");
    }
  }
  return 0.0f;
}

void BackgroundMan::StartWaterRise(int32_t iRate) {
  if (iRate < 0 || iRate >= BaseTurnStats::kWaterRiseRate_Count) {
    // A rate from a damaged match set-up would read past the amounts.
    BackgroundManLocal::Report(__LINE__, "waterRiseRate >= 0 && waterRiseRate < kWaterRiseRate_Count");
    return;
  }
  if (iRate == 0) return;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) {
    BackgroundManLocal::Report(__LINE__, "pStats");
    return;
  }
  const float fLevel = pStats->GetWaterLevel(false);
  // The target is counted from the present level, not from the previous target. With an amount of
  // 3, a rise begun at level 2 aims for 5; another begun when the water is at 4 aims for 7.
  pStats->SetTargetWaterLevel(fLevel + pStats->GetWaterRiseAmount(iRate));
  // Water that has nowhere to go holds no activity: nothing would ever end
  // it, and the turn waits for the activities to end.
  if (std::fabs(pStats->GetTargetWaterLevel() - fLevel) <= 1e-9f) return;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) {
    BackgroundManLocal::Report(__LINE__, "activityManager");
    return;
  }
  // A rise started while one runs keeps the one activity.
  if (m_Ld.m_RaiseWaterActivityID != ActivityMan::kInvalidHandle) pActivities->RemoveActivity(m_Ld.m_RaiseWaterActivityID);
  const int32_t iHandle = pActivities->AddActivity(ActivityOwner::None());
  pActivities->SetActivityFlag(iHandle, 1);
  pActivities->SetInterest(iHandle, Interest::kInterest_Low);
  SetLogical(m_Ld.m_RaiseWaterActivityID, iHandle);
}

void BackgroundMan::EndWaterRise() {
  if (m_Ld.m_RaiseWaterActivityID == ActivityMan::kInvalidHandle)
    BackgroundManLocal::Report(__LINE__, "m_Ld.raiseWaterActivityID != kInvalidActivityHandle");
  else if (ActivityMan* pActivities = ActivityMan::GetInstance())
    pActivities->RemoveActivity(m_Ld.m_RaiseWaterActivityID);
  // Cleared even when no activity was held or no manager exists, so IsWaterRising turns false
  // either way.
  SetLogical(m_Ld.m_RaiseWaterActivityID, ActivityMan::kInvalidHandle);
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->EndWaterRise();
}

float BackgroundMan::LogicUpdate(float) {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) {
    BackgroundManLocal::Report(__LINE__, "pStats");
    return TaskMan::kLogicStep;
  }
  const float fLevel = pStats->GetWaterLevel(false);
  const float fTarget = pStats->GetTargetWaterLevel();
  // Moves the water one step and clamps it to the target. From 10 to 10.5 with a step of 0.2 it
  // passes 10.2 and 10.4; the next value, 10.6, is beyond the target, so the level becomes exactly
  // 10.5 and the rise ends. A lower target works the same way downwards.
  if (std::fabs(fTarget - fLevel) > 1e-9f) {
    // Without a positive speed the water takes its target at once rather
    // than holding the turn for ever.
    const float fStep = m_fWaterRiseSpeed > 0.0f ? m_fWaterRiseSpeed * TaskMan::kLogicStep : std::fabs(fTarget - fLevel);
    bool bDone = false;
    if (fTarget > fLevel) {
      const float fNext = fLevel + fStep;
      bDone = fNext >= fTarget;
      pStats->SetWaterLevel(bDone ? fTarget : fNext, false);
    } else {
      const float fNext = fLevel - fStep;
      bDone = fTarget >= fNext;
      pStats->SetWaterLevel(bDone ? fTarget : fNext, false);
    }
    if (bDone) EndWaterRise();
  }
  // The water sound sits on the water line under the camera.
  if (const CameraMan* pCamera = CameraMan::GetInstance()) {
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
      float afGoal[3] = {};
      pCamera->GetGoalPosition(afGoal);
      // The level is read again because the step above may have changed it in this tick.
      const float afAt[3] = {afGoal[0], pStats->GetWaterLevel(false), 0.0f};
      pSound->SetMusicTrackPosition(kWaterSoundSlot, afAt);
    } else {
      BackgroundManLocal::Report(__LINE__, "pSoundResMan");
    }
  }
  return TaskMan::kLogicStep;
}

void BackgroundMan::StopWind() {
  if (m_hWindEffect == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    // Stopped before it is destroyed, since both calls need the handle that is cleared below.
    pEffects->StopParticleEffect(m_hWindEffect, false);
    pEffects->DestroyParticleEffect(m_hWindEffect);
  } else {
    BackgroundManLocal::Report(__LINE__, "pEffectsMan");
  }
  // Cleared even without an effects manager. It makes a repeated call do nothing and lets a later
  // theme build create a new effect.
  m_hWindEffect = -1;
  m_fLastWind = m_fLastWindOffset = kNoWind;
}

void BackgroundMan::SyncSkyBox() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) {
    BackgroundManLocal::Report(__LINE__, "pWSSystem");
    return;
  }
  WS_WaterGeomManager& rWater = pWorld->GetWaterGeomManager();
  // The world's water is told only when its state differs from the flag, so repeated calls cost no
  // change.
  if (rWater.IsBackgroundVisible() != m_bSkyBox) rWater.SetBackgroundVisible(m_bSkyBox);
}

void BackgroundMan::OnRemoved() {
  BaseManager::OnRemoved();
  m_pBackground = nullptr;
  // Forgetting the theme goes with dropping the scenery; with the old hash kept, a build for the
  // same theme would return without making it again.
  m_uThemeHash = QebScript::Token::CalcHash("");
  m_fLastWind = m_fLastWindOffset = kNoWind;
}

FLOW_DATA_DEFINE_CHAIN(BackgroundMan, BaseManager, m_Ld)

uint32_t BackgroundMan::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BackgroundMan", &m_Ld, pIn, kOwnDataSize);
  // This class's block comes first and the base class's data follows, so the base starts reading
  // where the own block ended. The sum tells the caller how far the whole chain reached.
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

std::string BackgroundMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BackgroundMan";
  // Offsets past the own block are rebased for the base class: with 4 bytes here, offset 6 becomes
  // the base's offset 2.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void BackgroundMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // Own block first, then the base, in the same order as RestoreData reads them.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
