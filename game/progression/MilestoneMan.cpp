/*
 * Owns the list of milestones and evaluates it a window at a time for the primary gamer. Loading
 * reads all blocks, then resolves the dependencies, and from then on a milestone is known by its
 * index in the list. LogicalUpdate moves the window through the list, and reaching the end marks a
 * pass as complete, which a save started with BeginSavePass waits for before SaveProgress is
 * useful. Milestones call back into the Notice, Award and Report methods while they are evaluated.
 * ResetUserProgress drops everything so that a later load can start afresh.
 */
#include "game/progression/MilestoneMan.h"

#include <algorithm>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/frontend/OverlayMan.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/RewardsMan.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/IXAnalyticsManager.h"

static const QebClassInfo s_MilestoneManInfo = {
    "MilestoneMan", 0, sizeof(MilestoneMan), &CLSID_MilestoneMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass MilestoneMan::c_class(&s_MilestoneManInfo, &Service::c_class, &QebCreateTracked<MilestoneMan>,
                                    kCategoryService, nullptr);

MilestoneMan::MilestoneMan() {
  // A second instance is reported but still takes over as the current one.
  if (spTheInstance != nullptr) QebAssertFailed("MilestoneMan", __LINE__, "spTheInstance == 0");
  spTheInstance = this;
  ReadSettings();
}

MilestoneMan::~MilestoneMan() {
  if (spTheInstance == nullptr) QebAssertFailed("MilestoneMan", __LINE__, "spTheInstance != NULL");
  ClearMilestones();
  // Cleared only by its holder, so destroying a replaced instance leaves the newer one in place.
  if (spTheInstance == this) spTheInstance = nullptr;
}

// Returns a default Gamer when there is no user manager or the primary user is not active;
// LogicalUpdate tests for this with IsValid().
QebPlatform::Gamer MilestoneMan::GetPrimaryGamer() {
  if (UserMan::GetInstance() == nullptr) return QebPlatform::Gamer();
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  if (!UserMan::IsPeepActive(uPeep)) return QebPlatform::Gamer();
  return UserMan::GetPeepSibling(uPeep).GetGamer();
}

void MilestoneMan::ReadSettings() {
  bool bAutoExec = false;
  bool bScriptEditor = false;
  bool bAchievements = true;
  GameOptions::GetBool("?AutoExec", bAutoExec);
  GameOptions::GetBool("?ScriptEditor", bScriptEditor);
  GameOptions::GetBool("?AchvsEnabled", bAchievements);
  // Either of the two modes turns milestones off altogether, and achievements with them.
  m_bMilestonesEnabled = !bAutoExec && !bScriptEditor;
  m_bAchievementsEnabled = m_bMilestonesEnabled && bAchievements;
  m_uWindowStart = 0;
  m_uWindowEnd = 0;
  // Allows the next load. The milestones must have been cleared before, since loading appends to
  // the list.
  m_bLoaded = false;
  // No save is waiting at this point, so the pass counts as done.
  m_bPassComplete = true;
  m_bServerDateUpdatedProgressBlock = false;
  m_bCriteriaRefreshed = false;
}

// Leaves m_bLoaded alone: clearing by itself does not allow a new load, ReadSettings does.
void MilestoneMan::ClearMilestones() {
  // The criteria go from the gamer they were made for, whoever is primary
  // now.
  const QebPlatform::Gamer gamer = m_Gamer;
  m_Gamer = QebPlatform::Gamer();
  for (Milestone* pMilestone : m_Milestones) {
    // Has to come before the delete, because a Milestone has no destructor that would give its
    // criteria back.
    pMilestone->ReleaseCriteria(gamer);
    delete pMilestone;
  }
  m_Milestones.clear();
  m_uWindowStart = 0;
  m_uWindowEnd = 0;
}

void MilestoneMan::LoadMilestones(const QebPlatform::Gamer& gamer) {
  if (m_bLoaded) return;
  if (!m_bMilestonesEnabled) {
    MatchFlowLog("MilestoneMan: milestones off (\"AutoExec\" or \"ScriptEditor\" is set): none read");
    return;
  }
  // The loader reports a file that is missing or does not parse.
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(kMilestonesFile);
  // Called even when no tree was loaded: the list is then empty but counts as loaded, so the file
  // is not tried again until ReadSettings runs.
  LoadMilestonesFrom(pTree.Get(), gamer);
  MatchFlowLog("MilestoneMan: %u milestones read from %s; milestones %s, achievements %s",
               static_cast<unsigned>(m_Milestones.size()), kMilestonesFile, m_bMilestonesEnabled ? "on" : "off",
               m_bAchievementsEnabled ? "on" : "off");
}

void MilestoneMan::LoadMilestonesFrom(const QebScript::Datum* pTree, const QebPlatform::Gamer& gamer) {
  if (!m_bMilestonesEnabled || m_bLoaded) return;
  // Remembered so that ClearMilestones can release the criteria from the same gamer.
  m_Gamer = gamer;
  if (pTree != nullptr) {
    const QebScript::Datum* pMilestones = pTree->FindChild("Milestones");
    if (pMilestones == nullptr) QebAssertFailed("MilestoneMan", __LINE__, "pMilestones != NULL");
    const uint32_t uCount = pMilestones != nullptr ? pMilestones->GetChildCount() : 0;
    for (uint32_t u = 0; u < uCount; ++u) {
      const QebScript::Datum* pBlock = pMilestones->GetChild(u);
      if (pBlock == nullptr) continue;
      auto pMilestone = std::make_unique<Milestone>(!m_bAchievementsEnabled);
      pMilestone->Read(pBlock, gamer);
      m_Milestones.push_back(pMilestone.release());
    }
  }
  // A second loop, because a dependency may name a block that comes later in the file.
  for (Milestone* pMilestone : m_Milestones) pMilestone->ResolveDependencies(m_Milestones);
  m_uWindowStart = 0;
  m_uWindowEnd = std::min(kWindow, GetNumMilestones());
  m_bLoaded = true;
}

float MilestoneMan::LogicalUpdate(float) {
  const QebPlatform::Gamer gamer = GetPrimaryGamer();
  if (!gamer.IsValid()) {
    // Without a signed-in primary user nothing can be evaluated: a pass has
    // nothing to wait for, so a save waiting for one goes on.
    m_uWindowStart = 0;
    m_uWindowEnd = std::min(kWindow, GetNumMilestones());
    m_bPassComplete = true;
    return 1.0f / 60.0f;
  }
  // While the block is up, evaluation waits for m_bCriteriaRefreshed, so that milestones are not
  // judged by criteria from before the server's data. The window stays at the start meanwhile.
  if (m_bServerDateUpdatedProgressBlock) {
    MatchFlowLog("   **** TROPHY  **** m_bServerDateUpdatedProgressBlock  is set  range %d %d \n",
                 static_cast<int>(m_uWindowStart), static_cast<int>(m_uWindowEnd));
    if (!m_bCriteriaRefreshed) return 1.0f / 60.0f;
  }
  // The size test keeps the loop inside the list even if the window's end is out of date.
  for (uint32_t u = m_uWindowStart; u < m_uWindowEnd && u < m_Milestones.size(); ++u)
    m_Milestones[u]->Evaluate(m_Milestones, gamer);
  // With a window of 10 and 25 milestones, three updates would cover 0 to 9, 10 to 19 and 20 to
  // 24; the third one then wraps to 0 and ends the pass.
  m_uWindowStart += kWindow;
  if (m_uWindowStart >= GetNumMilestones()) {
    m_uWindowStart = 0;
    m_bPassComplete = true;
    // Dropped only after a whole pass over the refreshed criteria, since RaiseServerDataBlock put
    // the window back to the start.
    if (m_bServerDateUpdatedProgressBlock) {
      MatchFlowLog(" *****TROPHY**********   Clear the block bool \n");
      m_bServerDateUpdatedProgressBlock = false;
    }
  }
  m_uWindowEnd = std::min(m_uWindowStart + kWindow, GetNumMilestones());
  return 1.0f / 60.0f;
}

// Starts from the first milestone, so that m_bPassComplete turning true again means the whole list
// was evaluated after this call. With an empty list the next update ends the pass at once.
uint32_t MilestoneMan::BeginSavePass() {
  m_uWindowStart = 0;
  m_uWindowEnd = std::min(kWindow, GetNumMilestones());
  m_bPassComplete = false;
  return GetNumMilestones();
}

// Writes under the code of whoever is primary now; milestones whose progress has not risen since
// their last save write nothing.
void MilestoneMan::SaveProgress() {
  const uint64_t uCode = GetPrimaryGamer().GetCode();
  for (Milestone* pMilestone : m_Milestones) pMilestone->SaveProgress(uCode);
}

void MilestoneMan::RaiseServerDataBlock() {
  m_bServerDateUpdatedProgressBlock = true;
  // Cleared with the block raised, so a refresh from before this data does not count for it.
  m_bCriteriaRefreshed = false;
  m_uWindowStart = 0;
  m_uWindowEnd = std::min(kWindow, GetNumMilestones());
  MatchFlowLog(" *****TROPHY**********   SET SET  block bool \n");
}

// The range check behind the index queries below: a bad index gives null, which they turn into a
// neutral answer. The pointer is good until ClearMilestones deletes the milestone.
const Milestone* MilestoneMan::GetMilestone(uint32_t uIndex) const {
  return uIndex < m_Milestones.size() ? m_Milestones[uIndex] : nullptr;
}

// The comparison respects letter case. The index found can be passed to the queries below until
// the list is cleared.
int32_t MilestoneMan::FindMilestone(const char* pszName) const {
  if (pszName == nullptr) return -1;
  for (size_t u = 0; u < m_Milestones.size(); ++u)
    if (std::strcmp(m_Milestones[u]->GetName().c_str(), pszName) == 0) return static_cast<int32_t>(u);
  return -1;
}

bool MilestoneMan::IsMilestoneComplete(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr && p->IsComplete();
}

// Sets the flag alone: no reward, notice or achievement follows, and Evaluate then skips the
// milestone, so its progress and text stay as they are.
void MilestoneMan::SetMilestoneComplete(uint32_t uIndex) {
  if (uIndex < m_Milestones.size()) m_Milestones[uIndex]->SetComplete();
}

bool MilestoneMan::IsMilestoneEnabled(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr && p->IsEnabled();
}

bool MilestoneMan::IsMilestoneVisible(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr && (!p->IsHiddenUntilComplete() || p->IsComplete());
}

const char* MilestoneMan::GetMilestoneName(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetName().c_str() : nullptr;
}

const char* MilestoneMan::GetMilestoneGUIName(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetGUIName().c_str() : nullptr;
}

const char* MilestoneMan::GetMilestoneGUIDescription(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetGUIDescription().c_str() : nullptr;
}

// Points into the milestone's own buffer, so the text can change with the next evaluation and is
// gone once the milestones are cleared.
const char* MilestoneMan::GetMilestoneProgressText(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetProgressText() : nullptr;
}

float MilestoneMan::GetMilestoneProgress(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetProgress() : 0.0f;
}

void MilestoneMan::GetMilestoneProgressValues(uint32_t uIndex, float& fCurrent, float& fMiddle, float& fMaximum) const {
  if (const Milestone* p = GetMilestone(uIndex)) return p->GetDisplayValues(fCurrent, fMiddle, fMaximum);
  // The maximum is 1 rather than 0, so a caller that divides by it gets 0.
  fCurrent = 0.0f;
  fMiddle = 0.0f;
  fMaximum = 1.0f;
}

uint32_t MilestoneMan::GetNumDependencies(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetNumDependencies() : 0;
}

uint32_t MilestoneMan::GetNumCriteria(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetNumCriteria() : 0;
}

uint32_t MilestoneMan::GetNumRewards(uint32_t uIndex) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetNumRewards() : 0;
}

// -1 can mean an unknown milestone, a position past the end or a dependency whose name was not
// found.
int32_t MilestoneMan::GetDependencyIndex(uint32_t uIndex, uint32_t uPosition) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetDependencyIndex(uPosition) : -1;
}

int32_t MilestoneMan::GetCriterionIndex(uint32_t uIndex, uint32_t uPosition) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetCriterionIndex(uPosition) : -1;
}

int32_t MilestoneMan::GetRewardId(uint32_t uIndex, uint32_t uPosition) const {
  const Milestone* p = GetMilestone(uIndex);
  return p != nullptr ? p->GetRewardId(uPosition) : -1;
}

void MilestoneMan::NoticeTier(const Milestone& milestone, uint32_t uTier, int32_t iReward) {
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  const char* pszReward =
      pRewards != nullptr && iReward >= 0 ? pRewards->GetRewardGUIName(static_cast<uint32_t>(iReward)) : nullptr;
  MatchFlowLog("MilestoneMan: %s reached tier %u (reward %s)", milestone.GetName().c_str(), static_cast<unsigned>(uTier),
               pszReward != nullptr ? pszReward : "none");
  // The sink hears of the tier even when the reward is unknown (-1); the overlay notice below
  // needs a valid one.
  if (c_pfnTierSink != nullptr) c_pfnTierSink(milestone, uTier, iReward);
  // The notice shows only while the overlay service runs.
  OverlayMan* pOverlays = OverlayMan::GetInstance();
  if (pOverlays == nullptr || pRewards == nullptr || iReward < 0) return;
  const char* pszAsset = pRewards->GetRewardFrontendAsset(static_cast<uint32_t>(iReward));
  OverlayMesh mesh;
  mesh.m_Name = pszAsset != nullptr ? pszAsset : "";
  float fCurrent = 0.0f, fMiddle = 0.0f, fMaximum = 0.0f;
  milestone.GetDisplayValues(fCurrent, fMiddle, fMaximum);
  pOverlays->AddNotification(OverlayMan::kMilestoneQueue, pszReward != nullptr ? pszReward : "",
                             milestone.GetGUIDescription(), mesh, fCurrent, fMiddle, fMaximum);
}

void MilestoneMan::NoticeCompleted(const Milestone& milestone) {
  // A saved milestone completes again after each load, so the log keeps it apart from a new
  // completion.
  if (milestone.WasCompleteInSave())
    MatchFlowLog("MilestoneMan: milestone %s is complete in the save", milestone.GetName().c_str());
  else
    MatchFlowLog("MilestoneMan: milestone %s completed", milestone.GetName().c_str());
}

void MilestoneMan::AwardAchievement(const QebPlatform::Gamer& gamer, const char* pszName) {
  // Called before the name is checked, so the sink also sees a null or empty name.
  if (c_pfnAchievementSink != nullptr) c_pfnAchievementSink(pszName);
  if (pszName == nullptr || pszName[0] == '\0') return;
  // The gamer's portal queues the award and sends it until the store
  // confirms it; a gamer on no portal keeps it in the save only.
  QebPlatform::Gamer target = gamer;  // a handle: the copy names the same gamer
  target.AwardAchievement(pszName);
  const bool bQueued = target.HasAchievement(pszName);
  // insert() reports true only for a name not yet in the set, so repeated awards of one
  // achievement are logged once.
  if (m_AchievementsLogged.insert(pszName).second)
    MatchFlowLog(bQueued ? "MilestoneMan: achievement %s is queued on the gamer's portal"
                         : "MilestoneMan: achievement %s: the gamer is on no portal, kept in the save only",
                 pszName);
}

void MilestoneMan::ReportAchievement(const QebPlatform::Gamer& gamer, const char* pszName) {
  // Counts the report even when there is no analytics manager to send it.
  ++m_uAchievementReports;
  if (IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(true))
    pAnalytics->SendAchievement(gamer.GetUniqueId(), pszName);
}

void MilestoneMan::ResetUserProgress() {
  MatchFlowLog("MilestoneMan: the players' milestones, criteria and rewards are forgotten until the next sign-in");
  if (MilestoneMan* pMilestones = GetInstance()) {
    // Milestones go first, so that they can still hand their criteria back before the criteria
    // manager drops its gamers. ReadSettings then clears m_bLoaded, which lets the next load read
    // the file again.
    pMilestones->ClearMilestones();
    pMilestones->ReadSettings();
  }
  if (CriteriaMan* pCriteria = CriteriaMan::GetInstance()) {
    pCriteria->RemoveAllGamers();
    pCriteria->ResetUpdateWindow();
  }
  if (RewardsMan* pRewards = RewardsMan::GetInstance()) {
    pRewards->ClearRewards();
    pRewards->LoadRewards();
  }
}

// Returns the sink it replaces, so a caller can put it back afterwards; null turns the calls off.
MilestoneMan::TierSink MilestoneMan::SetTierSink(TierSink pfnSink) {
  const TierSink pfnPrevious = c_pfnTierSink;
  c_pfnTierSink = pfnSink;
  return pfnPrevious;
}

MilestoneMan::AchievementSink MilestoneMan::SetAchievementSink(AchievementSink pfnSink) {
  const AchievementSink pfnPrevious = c_pfnAchievementSink;
  c_pfnAchievementSink = pfnSink;
  return pfnPrevious;
}
