/*
 * Adds target selection in front of an ordinary launcher: the player picks a point, then powers up
 * and fires, and the payload is given that point. AdvanceState inserts the targeting states and
 * leaves the rest to ProjectileGadget. The target helper holds the chosen point from
 * StartTargeting until shutdown or Deselect, and CustomisePayloadDrop reads it at launch. The
 * target sound is flagged during the game step and played by LogicUpdate.
 */
#include "game/gadgets/HomingGadget.h"

#include "game/gadgets/StrikeSupport.h"
#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"

inline constexpr GUID CLSID_HomingGadget = {0x19970EC5, 0x5B79, 0x453D, {0x8A, 0x31, 0xEE, 0x8E, 0x93, 0x0B, 0x4B, 0xB7}};

static const QebClassInfo s_HomingGadgetInfo = {"HomingGadget", 0, sizeof(HomingGadget), &CLSID_HomingGadget,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass HomingGadget::c_class(&s_HomingGadgetInfo, &ProjectileGadget::c_class, &QebCreateTracked<HomingGadget>,
                                   kCategoryEntity, nullptr);

HomingGadget::HomingGadget() {
  std::memset(&m_HomingLd, 0, sizeof(m_HomingLd));
}

HomingGadget::~HomingGadget() = default;

void HomingGadget::Initialize() {
  ProjectileGadget::Initialize();
  m_HomingLd.m_TargetSoundPending = 0;
  m_HomingLd.m_TargetSoundX = m_HomingLd.m_TargetSoundY = 0.0f;
}

void HomingGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  ProjectileGadget::SetUp(iEquip, pEquipDatum);
  // Cleared first so that a name from an earlier SetUp cannot stay behind if the read writes
  // nothing.
  m_strTargetSound.clear();
  ReadTweakText("TargetSound", m_strTargetSound);
}

void HomingGadget::Select(GadgetParams* pParams) {
  // The creature speaks as soon as it takes the launcher.
  if (!IsInSimulation()) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr && pStats != nullptr)
      pSpeech->OnHomingWeapon(static_cast<int32_t>(pStats->GetCurrentZarnIndex()));
  }
  ProjectileGadget::Select(pParams);
}

void HomingGadget::Deselect(GadgetParams* pParams) {
  ProjectileGadget::Deselect(pParams);
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  // Deselecting ends in kDead from any state, also when UpdateTargeting calls it for a cancelled
  // choice.
  SetState(nullptr, kDead);
}

void HomingGadget::UpdateGadget(GadgetParams& rParams) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  ProjectileGadget::UpdateGadget(rParams);
}

// The path is ready, start targeting, targeting, target chosen, deploying, power up; the
// launcher's own steps then lead to firing, and from there to reset or shutdown.
void HomingGadget::AdvanceState(GadgetParams* pParams) {
  switch (GetState()) {
    case kReady:
      SetState(pParams, kStartTargeting);
      break;
    case kStartTargeting:
      SetState(pParams, kTargeting);
      break;
    case kTargeting:
      SetState(pParams, kTargetChosen);
      break;
    case kTargetChosen:
      SetState(pParams, kDeploying);
      break;
    case kDeploying:
      // Power must start from zero here, or a second shot would begin with what the last one left.
      m_LaunchLd.m_fGadgetPower = 0.0f;
      SetState(pParams, kPowerUp);
      break;
    case kFiring:
      // The launcher never waits for its homing payloads.
      SetState(pParams, CanDeployAgain() ? kReset : kShutdown);
      break;
    case kShutdown:
      ProjectileGadget::AdvanceState(pParams);
      // Targeting ends this late because the payload drop still reads the target from the helper.
      if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
      break;
    default:
      // Powering up and reset go on as the launcher's.
      ProjectileGadget::AdvanceState(pParams);
      break;
  }
}

void HomingGadget::UpdateStartTargeting(GadgetParams& rParams) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), false);
  AngledGadget::UpdateStartTargeting(rParams);
  AdvanceState(&rParams);
  StrikeSupport::HoldOwner(rParams);
}

void HomingGadget::UpdateTargeting(GadgetParams& rParams) {
  AngledGadget::UpdateTargeting(rParams);
  // While the owner cannot deploy (jumping, falling) the choice waits.
  if (CanDeploy(rParams) && m_pTargetHelper != nullptr && m_pTargetHelper->UpdateTargeting()) {
    // A cancelled choice also arrives as a finished one, so it has to be sorted out before
    // anything is reported as deployed.
    if (m_pTargetHelper->IsCancelled()) {
      Deselect(&rParams);
    } else {
      if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
      if (!IsInSimulation()) {
        if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetWeaponSelectAllowed(true);
      }
      AdvanceState(&rParams);
      if (!IsInSimulation()) {
        // The position is copied now because the helper's target may have changed by the time
        // LogicUpdate plays the sound.
        m_HomingLd.m_TargetSoundPending = 1;
        m_HomingLd.m_TargetSoundX = m_pTargetHelper->GetTargetX();
        m_HomingLd.m_TargetSoundY = m_pTargetHelper->GetTargetY();
      }
    }
  }
  StrikeSupport::HoldOwner(rParams);
}

void HomingGadget::UpdateTargetChosen(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  // Either of the two bits in 0x18 counts as a release. The state waits for that or for the helper
  // to report its target as chosen.
  const bool bReleased = (GetInputState(kInput_Fire) & 0x18) != 0;
  if (bReleased || (m_pTargetHelper != nullptr && m_pTargetHelper->IsTargetChosen())) {
    // Inputs are reset before moving on, so the press that picked the target is not carried into
    // the power-up.
    ResetInputs();
    AdvanceState(&rParams);
  }
}

void HomingGadget::CustomisePayloadDrop(PayloadDrop& drop, GadgetParams& rParams) {
  ProjectileGadget::CustomisePayloadDrop(drop, rParams);
  if (m_pTargetHelper == nullptr) return;
  // Written after the base has filled the drop, so the chosen point replaces any target set there.
  // Without a helper the base's values stand.
  drop.m_Target[0] = m_pTargetHelper->GetTargetX();
  drop.m_Target[1] = m_pTargetHelper->GetTargetY();
}

float HomingGadget::LogicUpdate(float fLogicalTime) {
  const float fNext = ProjectileGadget::LogicUpdate(fLogicalTime);
  if (!IsInSimulation() && m_HomingLd.m_TargetSoundPending != 0) {
    if (!m_strTargetSound.empty())
      SoundMan::PlaySoundAt(m_strTargetSound.c_str(), XVector2f{m_HomingLd.m_TargetSoundX, m_HomingLd.m_TargetSoundY});
    // Cleared even when no sound is named, so the request does not stay pending.
    m_HomingLd.m_TargetSoundPending = 0;
  }
  return fNext;
}

// ---- logical data ----

bool HomingGadget::IsValidData(const HomingData& d) {
  return d.m_TargetSoundPending <= 1 && std::isfinite(d.m_TargetSoundX) && std::isfinite(d.m_TargetSoundY);
}

FLOW_DATA_DEFINE_CHAIN(HomingGadget, ProjectileGadget, m_HomingLd)

uint32_t HomingGadget::RestoreData(const uint8_t* pIn) {
  HomingData own;
  // Copied into a local first, so the member block stays untouched if the check fails.
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !ProjectileGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "HomingGadget", &m_HomingLd, pIn, kOwnDataSize);
  // The own block comes first and the base's follows directly, so the sizes add up along the
  // chain.
  return kOwnDataSize + ProjectileGadget::RestoreData(pIn + kOwnDataSize);
}

std::string HomingGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "HomingGadget";
  // Offsets past the own block are rebased: kOwnDataSize + 4 asks the base about its offset 4.
  return ProjectileGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void HomingGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  ProjectileGadget::GetChecksumText(strBase);
  // The own text goes before the base's, in the same order as the data blocks.
  strOut = FlowData::ChecksumText(&m_HomingLd, kOwnDataSize) + strBase;
}
