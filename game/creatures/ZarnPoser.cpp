/*
 * Drives a creature's body animation as a state machine over a logical block, m_Ld, that can be
 * checked, restored and checksummed. SetUp loads the clip library, animation groups and body
 * clips; SetAction then switches state, and LogicUpdate advances it by one fixed step per call,
 * moving clip times, gadget, thought bubble, tail, positions and one-shot sounds. Random choices
 * come from latches held in the block and refilled at the end of each tick. Meshes, sounds and
 * effects follow the block, and many state-changing methods return early in simulation. Initialize
 * must run before SetUp, because it clears what SetUp fills.
 */
#include "game/creatures/ZarnPoser.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/TweakCache.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

static const QebClassInfo s_ZarnPoserInfo = {"ZarnPoser", 0, sizeof(ZarnPoser), &CLSID_ZarnPoser,
                                             &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnPoser::c_class(&s_ZarnPoserInfo, &ZarnPoserCore::c_class, &QebCreateTracked<ZarnPoser>,
                                kCategoryEntity, nullptr);

// Indexed by the kClip_ values, so the order here must match that enum: LoadBodyClips stores the
// clip and length of name c at index c, and a swapped pair would make one action run on another's
// length.
const char* const ZarnPoser::kBodyClipNames[kNumBodyClips] = {
    "Walk",    "Fall",     "Breathe",  "Jump",           "JumpUp",       "Backflip",     "Forwardflip",
    "JumpStart", "Land",   "SkidToStand", "Recover",     "Surrender",    "RecoverBurried", "Electrocuted",
    "Blastflight", "Skid", "Ninjarope", "Tarzan",        "UnderWater",   "UnderWaterMouth", "Vault"};
// Index 3, "TintBurnt", is used by number in LoadBodyClips and StartTint, so the entries cannot be
// reordered without changing both.
const char* const ZarnPoser::kTintNames[6] = {"TintPoisoned", "TintElectrocuted", "TintElectrocutedToPoisoned",
                                              "TintBurnt",    "TintBurntToPoisoned", "TintNone"};
// The index is the thought number kept in m_Thought. The last three entries share one clip name,
// so 15, the value a poser starts with and returns to once a bubble has closed, shows "Question".
const char* const ZarnPoser::kThoughtNames[kNumThoughts] = {
    "MultiKill",   "Revenge",    "ShowOff",    "KillEnemy",    "Drown",       "KnockOnMine", "HitBarrel", "SeeTarget",
    "DestroyLand", "BewareWater", "BewareMine", "BewareBarrel", "BewareCliff", "Question",    "Question",  "Question"};

namespace ZarnPoserLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("ZarnPoser", iLine, pszText); }

// The sign tested is that of GetFloat's result, not of the option: a negative result puts the
// default back, whatever the call left in f, while a negative option value that was read
// successfully is returned as it is.
float OptionOr(const char* pszKey, float fDefault) {
  float f = fDefault;
  if (GameOptions::GetFloat(pszKey, f) < 0) f = fDefault;
  return f;
}

// -1 stands for no clip and no speech line. The padding is cleared too, because slots are part of
// the block that is checksummed as raw bytes.
void ResetSlot(ZarnPoser::Slot& s) {
  s.m_iClip = -1;
  s.m_fTime = 0.0f;
  s.m_fWeight = 0.0f;
  s.m_fSpeed = 1.0f;
  s.m_fLength = 0.0f;
  s.m_iSpeech = -1;
  s.m_bSpeechPlayed = 0;
  std::memset(s.m_Pad, 0, sizeof(s.m_Pad));
}

// A hidden child mesh of the poser's.
QebPtr<BaseMesh> CreateChildMesh(TaskObject* pParent, const char* pszWhat) {
  QebPtr<BaseMesh> pMesh = BaseMesh::CreateChild(pParent, pszWhat);
  pMesh->SetOwnerName("ZarnPoser");
  return pMesh;
}

// Falls back to a bare sound attached to the parent by hand when Create yields nothing, so the
// caller gets an object either way and can give it another sound ID later.
QebPtr<BaseSound> CreateChildSound(TaskObject* pParent, const char* pszSoundID) {
  QebPtr<BaseSound> pSound = BaseSound::Create(pszSoundID, pParent);
  if (pSound == nullptr) {
    pSound = new BaseSound;
    pParent->AddChild(pSound.Get());
    pSound->SetSoundID(pszSoundID);
  }
  return pSound;
}

}  // namespace ZarnPoserLocal

// With no round ender present the round counts as not ending, so a dying creature then waits for
// its clip before the gravestone shows.
bool ZarnPoser::IsRoundEnding() {
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  return pEnder != nullptr && !pEnder->IsSignalled(BaseFlowEnder::kEnd_None);
}

// Marks every clip id as not found before anything is loaded, so code that tests for
// kInvalidAnimID works on a poser that has not been set up.
ZarnPoser::ZarnPoser() {
  for (int32_t& i : m_aiBodyClip) i = kInvalidAnimID;
  for (float& f : m_afBodyLength) f = 0.0f;
  for (int32_t& i : m_aiTint) i = kInvalidAnimID;
  for (int32_t& i : m_aiPrevGadgetClips) i = kInvalidAnimID;
  for (int32_t& i : m_aiReplaced) i = kInvalidAnimID;
  for (int32_t& i : m_aiBubbleClip) i = kInvalidAnimID;
  for (int32_t& i : m_aiGadgetMeshClips) i = kInvalidAnimID;
  ResetAnimationState();
}

ZarnPoser::~ZarnPoser() { ReleaseGraphics(); }

void ZarnPoser::ResetAnimationState() {
  if (IsInSimulation()) return;
  ZarnPoserCore::ResetAnimationState();
}

// Puts the block into its starting state and reads the tuning options. Clearing m_bGroupsLoaded
// makes the next SetUp read the animation groups again, and clearing m_bVisibilityApplied keeps
// the poser from being ready to suspend until then.
void ZarnPoser::Initialize() {
  ZarnPoserCore::Initialize();
  Data& d = m_Ld;
  // Every byte has a set value (padding included), so peers compare equal.
  std::memset(static_cast<void*>(&d), 0, sizeof(d));
  // Constructed in place after the memset, which would otherwise wipe whatever state the latch
  // constructor sets.
  for (XRandomLatch& r : d.m_Rands) new (&r) XRandomLatch();
  d.m_Facing = 2;
  d.m_GadgetPhase = kNoGadget;
  d.m_LastPhase = d.m_PrevPhase = static_cast<int32_t>(kNoGadget);
  ZarnPoserLocal::ResetSlot(d.m_Main);
  ZarnPoserLocal::ResetSlot(d.m_GadgetSlot);
  ZarnPoserLocal::ResetSlot(d.m_Tint);
  for (int32_t& i : d.m_GadgetClips) i = kInvalidAnimID;
  d.m_SkidEffect = -1;
  d.m_ForcedGroup = -1;
  d.m_Thought = 15;
  d.m_ThoughtEndDone = 1;
  // -1 means that no skid dust is fading; LogicUpdate clamps a running fade at 0, so counting down
  // cannot run into this marker.
  d.m_SkidFade = -1.0f;
  d.m_OverlayClip = -1;
  d.m_Tail[0] = d.m_Tail[1] = d.m_Tail[2] = 1.0f;
  d.m_MeshScale[0] = d.m_MeshScale[1] = 1.0f;
  d.m_MeshScale[2] = 0.01f;
  d.m_ShowDuringFire = 1;
  m_Record = PoseRecord();
  m_fActingMin = ZarnPoserLocal::OptionOr("ZarnActingRandomTimeMin", 1.0f);
  m_fActingMax = ZarnPoserLocal::OptionOr("ZarnActingRandomTimeMax", 3.0f);
  m_fWalkSoundLoop = ZarnPoserLocal::OptionOr("ZarnWalkAnimSoundLooptime", 0.5833f);
  m_fBlastedDelay = ZarnPoserLocal::OptionOr("ZarnBlastedAnimDelay", 0.0f);
  m_bGroupsLoaded = false;
  m_bVisibilityApplied = false;
  CreateOwnedEntities();
}

void ZarnPoser::CreateOwnedEntities() {
  // Made once: a poser initialised again keeps its children.
  for (QebPtr<BaseSound>& pSound : m_apGadgetSounds)
    if (pSound == nullptr) pSound = ZarnPoserLocal::CreateChildSound(this, "");
  if (m_pWalkSound == nullptr) m_pWalkSound = ZarnPoserLocal::CreateChildSound(this, kWalkSound);
  if (m_pGravestone == nullptr) m_pGravestone = ZarnPoserLocal::CreateChildMesh(this, "the gravestone mesh");
  if (m_pSurrenderFlag == nullptr) m_pSurrenderFlag = ZarnPoserLocal::CreateChildMesh(this, "the surrender flag mesh");
}

// Works down a ladder: the team's own gravestone id, then the "Gravestone" entry, then the
// built-in default name. No match or a negative team goes straight to the built-in name. The
// result is empty when the entry finally used has a null resource string, and SetUpGravestone then
// leaves the gravestone mesh as it was.
std::string ZarnPoser::ResolveGravestoneResource(int32_t iTeam) {
  std::string strName = kDefaultGravestone;
  if (iTeam < 0 || !MatchSpec::IsAlive()) return strName;
  const XString& gid = MatchSpec::GetTeamGravestoneGID(static_cast<uint32_t>(iTeam));
  if (gid.c_str() == nullptr || gid.c_str()[0] == '\0') return strName;
  RGGraveStone* pController = RGGraveStone::GetController();
  auto* pEntry = pController != nullptr ? pController->FindEntry(gid.c_str()) : nullptr;
  if (pEntry == nullptr || pEntry->record.Resource.c_str() == nullptr || pEntry->record.Resource.c_str()[0] == '\0') {
    // An id without a resource (or one no group answers) takes the default
    // group's gravestone.
    pEntry = pController != nullptr ? pController->FindEntry("Gravestone") : nullptr;
    if (pEntry == nullptr) {
      ZarnPoserLocal::Report(__LINE__, "pData != NULL");
      return strName;
    }
  }
  const char* pszResource = pEntry->record.Resource.c_str();
  return pszResource != nullptr ? std::string(pszResource) : std::string();
}

void ZarnPoser::SetUpGravestone(int32_t iTeam) {
  const std::string strName = ResolveGravestoneResource(iTeam);
  if (m_pGravestone != nullptr && !strName.empty()) {
    BaseMesh& grave = *m_pGravestone;
    grave.SetResourceName(strName.c_str());
    grave.SetLayer(kGameMidLayer);
    grave.SetVisible(false);
    grave.SetScale(1.0f, 1.0f, 0.01f);
    // Gravestones sway out of step with each other.
    const int32_t iGo = grave.FindDescriptorAnimation("Go");
    if (iGo != kInvalidAnimID) {
      // A random point within the clip: a draw of 0.25 on a 4 s clip starts the sway at 1 s. The
      // time is set once more after the restart, so the mesh ends up at fStart whatever the
      // restart does to it.
      const float fStart = QebLogicalRandomFloat() * grave.GetDescriptorAnimationLength(iGo);
      grave.PlayAnimation(iGo, 1.0f, true, false, fStart, 0, 0);
      grave.RestartAnimation(iGo);
      grave.SetAnimationTime(fStart, false, iGo);
    }
  }
  if (m_pSurrenderFlag != nullptr) {
    BaseMesh& flag = *m_pSurrenderFlag;
    flag.SetResourceName(kSurrenderFlagMesh);
    flag.SetLayer(kGameMidLayer);
    flag.SetVisible(false);
    flag.SetScale(1.0f, 1.0f, 0.01f);
  }
}

// Reuses a bubble that already exists, so a second SetUp does not add another child. The resource
// is named before the clips are looked up, since the lookup goes through the mesh's clip library.
void ZarnPoser::CreateThoughtBubble() {
  if (m_pThoughtBubble == nullptr) m_pThoughtBubble = ZarnPoserLocal::CreateChildMesh(this, "the thought bubble mesh");
  if (m_pThoughtBubble == nullptr) return;
  BaseMesh& bubble = *m_pThoughtBubble;
  bubble.SetResourceName(kThoughtBubbleMesh);
  bubble.SetLayer(kGameMidLayer);
  bubble.SetVisible(false);
  bubble.SetScale(1.0f, 1.0f, 0.01f);
  FindBubbleClips();
}

// The clips are found by name again whenever the bubble's clip library is
// another than the one they were found in (set-up, a reloaded resource).
void ZarnPoser::FindBubbleClips() {
  const XAnimClipLibrary* pLibrary = m_pThoughtBubble != nullptr ? m_pThoughtBubble->GetClipLibrary() : nullptr;
  // A null library is not treated as unchanged, so the ids are cleared and the search is tried
  // again on the next call, until the mesh has a library.
  if (pLibrary == m_pBubbleClipsOf && pLibrary != nullptr) return;
  m_pBubbleClipsOf = pLibrary;
  for (int32_t& i : m_aiBubbleClip) i = kInvalidAnimID;
  if (pLibrary == nullptr) return;
  const BaseMesh& bubble = *m_pThoughtBubble;
  m_aiBubbleClip[kBubble_Start] = bubble.FindDescriptorAnimation("Start");
  m_aiBubbleClip[kBubble_End] = bubble.FindDescriptorAnimation("End");
  m_aiBubbleClip[kBubble_Loop] = bubble.FindDescriptorAnimation("Loop");
  for (int32_t k = 0; k < kNumThoughts; ++k)
    m_aiBubbleClip[kBubble_FirstThought + k] = bubble.FindDescriptorAnimation(kThoughtNames[k]);
}

void ZarnPoser::StopWalkSound() {
  if (m_pWalkSound != nullptr) m_pWalkSound->Stop(0);
}

// Stopped, then started again where the creature is drawn, unless the sound
// is muted: a muted walk stays silent through its restarts too.
void ZarnPoser::RestartWalkSound() {
  if (m_pWalkSound == nullptr) return;
  m_pWalkSound->Stop(0);
  if (!m_pWalkSound->IsMuted()) m_pWalkSound->PlayAt(XVector2f{m_Ld.m_SoundPos[0], m_Ld.m_SoundPos[1]}, 0);
}

void ZarnPoser::StopGadgetSounds() {
  for (QebPtr<BaseSound>& pSound : m_apGadgetSounds)
    if (pSound != nullptr) pSound->Stop(0);
}

// The index is unsigned, so the one comparison also turns away a negative number passed by a
// caller. An index out of range is ignored without a report.
void ZarnPoser::PlayGadgetSound(uint32_t i) {
  if (i < 2 && m_apGadgetSounds[i] != nullptr)
    m_apGadgetSounds[i]->PlayAt(XVector2f{m_Ld.m_MeshPos[0], m_Ld.m_MeshPos[1]}, 0);
}


// ---- set-up, groups and clips ----

void ZarnPoser::SetUp(uint32_t uZarnIndex, int32_t iTeam, int32_t iUnit) {
  LoadClipLibrary();
  m_Ld.m_Action = kIdle;
  m_Ld.m_uZarnIndex = uZarnIndex;
  // Only creatures of AI teams get a thought bubble. m_HasBubble is part of the block, and both
  // ShowThoughtBubble and UpdateThoughtBubble do nothing while it is 0.
  if (iTeam >= 0 && MatchSpec::IsAlive() && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) {
    m_Ld.m_HasBubble = 1;
    float fStart = 0.0f, fEnd = 0.0f;
    // The lengths are read from the mesh resource's library, not from the bubble object, so the
    // timing does not depend on the bubble having been created. Without the library both lengths
    // are passed on as 0.
    if (XAnimClipLibrary* pBubble = FindMeshClipLibrary(kThoughtBubbleMesh)) {
      fStart = ClipLengthIn(pBubble, "Start");
      fEnd = ClipLengthIn(pBubble, "End");
    }
    SetBubbleClipLengths(fStart, fEnd);
    CreateThoughtBubble();
  }
  bool bFirstLoad = false;
  if (!m_bGroupsLoaded) {
    QebPtr<QebScript::Datum> pFile = QebScript::Datum::Load(ZarnAnimGroups::kFileName);
    if (!pFile) ZarnPoserLocal::Report(__LINE__, "m_animGroupFile != nullptr");
    // Called even when the file could not be loaded. The groups then count as loaded all the same,
    // and the file is not tried again before the next Initialize.
    LoadAnimGroups(pFile.Get());  // the file is released here: the groups keep what they need
    bFirstLoad = true;
  }
  LoadBodyClips();
  // Said once per run: what the posers time their clips on.
  static bool s_bSaid = false;
  if (bFirstLoad && !s_bSaid) {
    s_bSaid = true;
    uint32_t uEntries = 0, uMissing = 0;
    for (int32_t g = 0; g < ZarnAnimGroups::kNumGroups; ++g) {
      uEntries += m_Groups.GetCount(g);
      for (uint32_t e = 0; e < m_Groups.GetCount(g); ++e) uMissing += m_Groups.GetEntry(g, e)->m_iClip == -1;
    }
    for (int32_t i : m_aiBodyClip) uMissing += i == kInvalidAnimID;
    for (int32_t i : m_aiTint) uMissing += i == kInvalidAnimID;
    // The total counts group entries, body clips and the six tints: 40 entries with 21 body clips
    // and 6 tints make 67 names. A clip named by several entries is counted once for each.
    const uint32_t uNamed = uEntries + kNumBodyClips + 6;
    if (m_pAnimClipLibrary == nullptr)
      MatchFlowLog("ZarnPoser: %u animation group entries from '%s'; no 'Zarn' mesh resource, so every clip is "
                   "missing and lasts 0 s",
                   uEntries, ZarnAnimGroups::kFileName);
    else
      MatchFlowLog("ZarnPoser: %u animation group entries from '%s'; %u of the %u clips named are missing from the "
                   "'Zarn' mesh's %u",
                   uEntries, ZarnAnimGroups::kFileName, uMissing, uNamed,
                   static_cast<uint32_t>(m_pAnimClipLibrary->GetLibraryInfo()->m_nClipCount));
  }
  // Reset runs before the hat and the look are applied, so whatever it clears cannot undo them.
  Reset();
  // A vital creature wears its vital hat unless the match hides it.
  if (iTeam >= 0 && iUnit >= 0 && MatchSpec::IsAlive()) {
    const uint32_t uTeam = static_cast<uint32_t>(iTeam), uUnit = static_cast<uint32_t>(iUnit);
    SetVital(MatchSpec::GetZarnIsVital(uTeam, uUnit) && !MatchSpec::GetZarnHideVitalHat(uTeam, uUnit));
  }
  SetUpLook(iTeam, iUnit);
  RefreshRandomLatches();
  // Visibility is decided by the logical block from here on (see
  // IsReadyToSuspend).
  m_bVisibilityApplied = true;
}

void ZarnPoser::LoadAnimGroups(const QebScript::Datum* pRoot) {
  m_Groups.Load(pRoot, *this);
  m_bGroupsLoaded = true;
}

// Each id is set to invalid before its lookup, so an id from an earlier library does not survive
// when the clip is missing. Missing clips are legal here, and the code that uses their lengths has
// to cope with 0.
void ZarnPoser::LoadBodyClips() {
  const bool bLib = m_pAnimClipLibrary != nullptr;
  for (int32_t c = 0; c < kNumBodyClips; ++c) {
    m_aiBodyClip[c] = kInvalidAnimID;
    m_afBodyLength[c] = bLib ? FindClipAndLength(kBodyClipNames[c], m_aiBodyClip[c]) : 0.0f;
  }
  for (int32_t t = 0; t < 6; ++t) m_aiTint[t] = bLib ? FindClip(kTintNames[t]) : kInvalidAnimID;
  m_fTintBurntLength = m_aiTint[3] != kInvalidAnimID ? GetClipLength(m_aiTint[3]) : 0.0f;
}

// ---- random draws ----

void ZarnPoser::RefreshRandomLatches() {
  for (XRandomLatch& r : m_Ld.m_Rands)
    if (!r.IsReady()) r.Update();
}

// Takes the first latch that is ready, so the order of calls within a tick decides who gets which
// value. When all are used it reports and returns 0.5, which keeps the caller going but is no
// longer random. A new draw in a tick therefore uses up one of kMaxThreadedRands and shifts the
// draws after it.
float ZarnPoser::GetThreadedRand(uint32_t uTag) {
  m_Ld.m_RandTag = uTag;
  for (XRandomLatch& r : m_Ld.m_Rands)
    if (r.IsReady()) return r.Take();
  ZarnPoserLocal::Report(__LINE__, "ZarnPoser::GetThreadedRand - ran out - kMaxThreadedRands too low?");
  return 0.5f;
}

uint32_t ZarnPoser::RandomIndex(uint32_t n, uint32_t uTag) {
  if (n == 0) {
    ZarnPoserLocal::Report(__LINE__, "max > 0");
    return 0;
  }
  return ZarnAnimGroups::IndexFromRand(GetThreadedRand(uTag), n);
}

const ZarnAnimGroups::Entry* ZarnPoser::PickFromGroup(int32_t iGroup) {
  const uint32_t n = m_Groups.GetCount(iGroup);
  if (n == 0) {
    // Every group the poser picks from must hold an entry; without one the
    // current clip simply goes on.
    ZarnPoserLocal::Report(__LINE__, "!\"animation group is empty\"");
    return nullptr;
  }
  // A group with a single entry uses no draw, so adding a second entry to a group also changes how
  // many latches a tick consumes.
  return m_Groups.GetEntry(iGroup, n == 1 ? 0u : RandomIndex(n, __LINE__));
}

// ---- body actions ----

void ZarnPoser::RestartMainSlot() {
  Slot& s = m_Ld.m_Main;
  s.m_fTime = 0.0f;
  s.m_fSpeed = 1.0f;
  s.m_fLength = 0.0f;
  s.m_iSpeech = -1;
  s.m_bSpeechPlayed = 0;
  ClearDoneFlagAndRestartClips();
}

// Collects the clips that have been displaced, each at most once. When no place is free, the entry
// at index 4 is overwritten, so the newest clip is kept and an older one is lost.
void ZarnPoser::AddReplacedClip(int32_t iClip) {
  if (iClip == kInvalidAnimID) return;
  for (int32_t i : m_aiReplaced)
    if (i == iClip) return;
  for (int32_t& i : m_aiReplaced)
    if (i == kInvalidAnimID) {
      i = iClip;
      return;
    }
  m_aiReplaced[4] = iClip;
}

// If the group is empty the slot stays as RestartMainSlot left it, with length 0, so a death then
// shows its gravestone on the next action update. The flag is decided by comparing pointers: it is
// on when the entry picked is the group's entry 0.
void ZarnPoser::TakeGroupEntry(int32_t iGroup, bool bFirstDyingRule) {
  const ZarnAnimGroups::Entry* pEntry = PickFromGroup(iGroup);
  if (pEntry == nullptr) return;
  Slot& s = m_Ld.m_Main;
  s.m_iClip = pEntry->m_iClip;
  s.m_fTime = 0.0f;
  s.m_fLength = pEntry->m_fLength;
  s.m_bSpeechPlayed = 0;
  if (bFirstDyingRule) SetFlag(kFlag_FirstDying, pEntry == m_Groups.GetEntry(iGroup, 0));
}

// Switches the body to action a from the current one, b. Each case does its clean-up first, and
// m_Action is written only at the end, so helpers called on the way still see the old action. An
// early return therefore leaves the action unchanged.
void ZarnPoser::SetAction(uint32_t a) {
  if (IsInSimulation()) return;
  Data& d = m_Ld;
  const uint32_t b = d.m_Action;
  if (a != b && d.m_SkidEffect != -1) StopSkidEffect();
  if (b != kFall) d.m_BlastTilt = 0.0f;
  // Switching to another action while a blast is waiting cancels the blast. The delay survives
  // when the old or the new action is kBlasted.
  if (b != kBlasted && a != kBlasted) d.m_BlastDelay = 0.0f;
  switch (a) {
    case kIdle: {
      // These actions cannot be ended by asking for idle. UpdateActionLogical gets out of kRecover
      // and kSkidToStop by writing kIdle into m_Action before it calls this.
      if (b == kDying || b == kRecover || b == kSkidToStop) return;
      int32_t iClip = d.m_Main.m_iClip;
      float fTime = 0.0f, fLength = 0.0f;
      if (b == kWalk) {
        d.m_WalkStop = 1;
      } else if (b >= kJump && b <= kForwardflip) {
        d.m_LandingTime = CurrentLogicalTime();
        iClip = m_aiBodyClip[kClip_Land];
        fLength = Len(kClip_Land);
      } else if (b == kSlide) {
        d.m_SkidToStandTime = CurrentLogicalTime();
        iClip = m_aiBodyClip[kClip_SkidToStand];
        fLength = Len(kClip_SkidToStand);
      } else {
        AwaitDraw();
        fLength = Len(kClip_Breathe);
        // Starts at a random point of the Breathe length: a draw of 0.5 on a 3 s clip gives 1.5 s.
        // The clip itself stays the current one, and UpdateIdle picks a new one once the length
        // has passed.
        fTime = GetThreadedRand(__LINE__) * fLength;
      }
      // Kept across RestartMainSlot, which clears them, so a speech line still waiting to be said
      // is not lost by going idle.
      const int32_t iSpeech = d.m_Main.m_iSpeech;
      const uint8_t bPlayed = d.m_Main.m_bSpeechPlayed;
      RestartMainSlot();
      StopWalkSound();
      d.m_Main.m_iSpeech = iSpeech;
      d.m_Main.m_bSpeechPlayed = bPlayed;
      d.m_Main.m_iClip = iClip;
      d.m_Main.m_fTime = fTime;
      d.m_Main.m_fLength = fLength;
      // Spreads the idle speed evenly from 0.9 to 1.1. This is a second draw on the plain path to
      // idle, and the first on the landing, walking and sliding paths.
      d.m_Main.m_fSpeed = 0.9f + 0.2f * GetThreadedRand(__LINE__);
      // A landing from a jump throws up a little dust.
      if (b >= kJump && b <= kAction7) SpawnEffectAt(kLandEffect, d.m_MeshPos);
      break;
    }
    case kWalk:
      PutAwayGadget();
      CarryOutPendingRemoval();
      RestartMainSlot();
      d.m_WalkSoundTimer = 0.0f;
      if (m_pWalkSound != nullptr) m_pWalkSound->SetSoundID(kWalkSound);
      RestartWalkSound();
      break;
    case kJumpStart:
    case kAction20:
      PutAwayGadget();
      RestartMainSlot();
      break;
    case kJump:
    case kJumpUp:
    case kBackflip:
    case kForwardflip:
      PutAwayGadget();
      RestartMainSlot();
      StopWalkSound();
      break;
    case kFall:
      // Asking for kFall while already falling must not rewind the clip, but the walk sound is
      // stopped either way.
      if (b != kFall) {
        PutAwayGadget();
        RestartMainSlot();
      }
      StopWalkSound();
      break;
    case kBlasted:
      // Only arms the delay; UpdateActionLogical switches once it runs out. A
      // zero delay is armed as the smallest one, so it runs out on the next
      // tick; a delay already running is not armed again.
      if (!(d.m_BlastDelay > 0.0f)) d.m_BlastDelay = m_fBlastedDelay > 0.0f ? m_fBlastedDelay : 1e-6f;
      // Returns without touching m_Action, so the old action goes on until the delay has run out.
      return;
    case kDying:
    case kDrowning:
    case kDance:
      PutAwayGadget();
      RestartMainSlot();
      // The slot still holds the outgoing clip here, since RestartMainSlot does not change it. The
      // call has to come before TakeGroupEntry, which overwrites the id.
      AddReplacedClip(d.m_Main.m_iClip);
      TakeGroupEntry(a == kDying ? ZarnAnimGroups::kDying
                                 : (a == kDrowning ? ZarnAnimGroups::kDrowning : ZarnAnimGroups::kDancing),
                     a == kDying);
      StopWalkSound();
      break;
    case kRecover:
      PutAwayGadget();
      RestartMainSlot();
      StopWalkSound();
      d.m_RecoverSound = 1;
      break;
    case kSlide:
      RestartMainSlot();
      RestartWalkSound();
      // A slide that follows a slide keeps its handle, because the stop at the top runs only when
      // the action changes. Starting another effect would lose the first handle.
      if (d.m_SkidEffect == -1) StartSkidEffect();
      break;
    case kSurrender:
      PutAwayGadget();
      RestartMainSlot();
      StopWalkSound();
      // Cleared so that the teleport effect, which is fired once per surrender, can fire again for
      // this one.
      SetFlag(kFlag_TeleportOut, false);
      if (m_pSurrenderFlag != nullptr) {
        const int32_t iClip = m_pSurrenderFlag->FindDescriptorAnimation(kSurrenderFlagMesh);
        if (iClip != kInvalidAnimID) {
          m_pSurrenderFlag->PlayAnimation(iClip, 1.0f, false, false, 0.0f, 2, 0);
          m_pSurrenderFlag->RestartAnimation(iClip);
        }
        m_pSurrenderFlag->SetVisible(true);
      }
      break;
    case kElectrocuted:
    case kSkidToStop:
      AddReplacedClip(d.m_Main.m_iClip);
      [[fallthrough]];
    case kNinjaRope:
    case kTarzan:
    case kAction17:
    case kAction19:
      PutAwayGadget();
      RestartMainSlot();
      StopWalkSound();
      break;
    default:
      RestartMainSlot();
      StopWalkSound();
      break;
  }
  d.m_Action = a;
}

// Only notes the group. UpdateIdle picks from it when the clip now playing has ended, and drops it
// unplayed if the creature is the current one by then.
void ZarnPoser::PlayGroupNext(int32_t iGroup) {
  if (IsInSimulation()) return;
  m_Ld.m_ForcedGroup = iGroup;
}

void ZarnPoser::PlayCraftingAnimation() {
  if (IsInSimulation()) return;
  PutAwayGadget();
  AddReplacedClip(m_Ld.m_Main.m_iClip);
  const ZarnAnimGroups::Entry* pEntry = PickFromGroup(ZarnAnimGroups::kCrafting);
  if (pEntry == nullptr) return;
  m_Ld.m_Main.m_iClip = pEntry->m_iClip;
  m_Ld.m_Main.m_fTime = 0.0f;
  m_Ld.m_Main.m_fLength = pEntry->m_fLength;
  m_Ld.m_Main.m_bSpeechPlayed = 0;
}

// Handles the burn tint and ignores other kinds. Starting it again while it runs rewinds it, which
// extends the burn; LogicUpdate clears the flag once the length has passed.
void ZarnPoser::StartTint(int32_t iKind) {
  if (iKind != kBurnTint) return;
  SetFlag(kFlag_BurnTint, true);
  m_Ld.m_Tint.m_iClip = m_aiTint[3];
  m_Ld.m_Tint.m_fTime = 0.0f;
  m_Ld.m_Tint.m_fSpeed = 1.0f;
  m_Ld.m_Tint.m_fLength = m_fTintBurntLength;
}

// Eight flags share one byte, so bit 3 has the mask 8, and setting it in 5 gives 13. The range
// check keeps a wrong number from being cut down to an empty mask by the cast.
void ZarnPoser::SetFlag(uint32_t uBit, bool bOn) {
  if (uBit > 7) {
    ZarnPoserLocal::Report(__LINE__, "uBit < 8");
    return;
  }
  const uint8_t uMask = static_cast<uint8_t>(1u << uBit);
  m_Ld.m_Flags = static_cast<uint8_t>(bOn ? (m_Ld.m_Flags | uMask) : (m_Ld.m_Flags & ~uMask));
}

bool ZarnPoser::GetFlag(uint32_t uBit) const {
  if (uBit > 7) {
    ZarnPoserLocal::Report(__LINE__, "uBit < 8");
    return false;
  }
  return (m_Ld.m_Flags >> uBit) & 1u;
}

// Gives the full length of the death clip, not what is left of it, and 0 in any other action.
float ZarnPoser::GetDeathDelay() const {
  return (m_Ld.m_Action == kDying || m_Ld.m_Action == kDrowning) ? m_Ld.m_Main.m_fLength : 0.0f;
}

// Dying and surrendering are finished when their flag is set, not when the clip ends, because a
// round that ends can bring the gravestone forward.
bool ZarnPoser::IsAnimationFinished() const {
  switch (m_Ld.m_Action) {
    case kDying: return GetFlag(kFlag_Gravestone);
    case kSurrender: return GetFlag(kFlag_SurrenderDone);
    default: return m_Ld.m_Main.m_fTime >= m_Ld.m_Main.m_fLength;
  }
}

// ---- the logical update ----

void ZarnPoser::UpdateIdle(float dt, float fNow) {
  Data& d = m_Ld;
  Slot& s = d.m_Main;
  // A start time of 0 means that no landing or skid recovery has been recorded. While one runs,
  // its clip is held at its end and nothing else is picked; the landing wins if both are running.
  const bool bLanding = d.m_LandingTime != 0.0f && fNow < d.m_LandingTime + Len(kClip_Land);
  const bool bStanding = d.m_SkidToStandTime != 0.0f && fNow < d.m_SkidToStandTime + Len(kClip_SkidToStand);
  if (bLanding || bStanding) {
    const float fEnd = bLanding ? Len(kClip_Land) : Len(kClip_SkidToStand);
    s.m_fTime = std::fmin(s.m_fTime + s.m_fSpeed * dt, fEnd);
    d.m_Held = 0;
    d.m_IdleRestart = 0;
    return;
  }
  const bool bBreatheClip = m_Groups.Contains(ZarnAnimGroups::kBreathe, s.m_iClip);
  // m_Held makes this a single step for each stretch of idling: AwaitDraw is asked for on the
  // first tick with a clip from outside the Breathe group, unless the player has acted or the
  // gadget is in one of its firing phases.
  if (!d.m_Held && !bBreatheClip) {
    d.m_Held = 1;
    BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    const bool bActed = pStats != nullptr && pStats->HasPlayerActed();
    const uint32_t p = d.m_GadgetPhase;
    if (!bActed && p != kFire && p != kPreLoop && p != kLoop && d.m_Action != kBlasted) AwaitDraw();
  }
  s.m_fTime += s.m_fSpeed * dt;
  if (s.m_fTime > s.m_fLength || (bBreatheClip && d.m_IdleRestart)) {
    const int32_t iBreathe = GetFlag(kFlag_LowHealth) ? ZarnAnimGroups::kLowHealthBreathe : ZarnAnimGroups::kBreathe;
    const ZarnAnimGroups::Entry* pPick = nullptr;
    // Order of choice: the current creature just breathes, then comes a group asked for by
    // PlayGroupNext, then an acting clip if one is due, and otherwise breathing.
    if (m_bIsCurrent) {
      pPick = PickFromGroup(iBreathe);
      d.m_ForcedGroup = -1;
    } else if (d.m_ForcedGroup != -1) {
      pPick = PickFromGroup(d.m_ForcedGroup);
      d.m_ForcedGroup = -1;
    } else if (d.m_ActingTime == 0.0f || fNow >= d.m_ActingTime) {
      // Four acting groups lie in a row from kRandomIdles: normal, poisoned, low health, and both.
      // A poisoned creature with low health uses kRandomIdles + 3, so those groups must keep their
      // order.
      const int32_t iActing = ZarnAnimGroups::kRandomIdles + (GetFlag(kFlag_LowHealth) ? 2 : 0) +
                              (GetFlag(kFlag_Poisoned) ? 1 : 0);
      pPick = PickFromGroup(iActing);
      const float fLength = pPick != nullptr ? pPick->m_fLength : 0.0f;
      // The pause counts from the end of the clip picked. At time 10 with a 2 s clip, limits of 1
      // and 3 and a draw of 0.5, the next acting clip is due at 10 + 2 + 1 + 1 = 14.
      d.m_ActingTime = fNow + fLength + m_fActingMin + GetThreadedRand(__LINE__) * (m_fActingMax - m_fActingMin);
    } else {
      pPick = PickFromGroup(iBreathe);
    }
    // Picking the clip already in the slot changes nothing: its time is not rewound and its speech
    // line is not said again.
    if (pPick != nullptr && pPick->m_iClip != s.m_iClip) {
      AddReplacedClip(s.m_iClip);
      s.m_iClip = pPick->m_iClip;
      s.m_fTime = 0.0f;
      s.m_fLength = pPick->m_fLength;
      s.m_iSpeech = pPick->m_iSpeech;
      s.m_bSpeechPlayed = 0;
    }
  }
  d.m_IdleRestart = 0;
}

// Advances the current action by one tick and makes the transitions that depend on time. A blast
// that comes due is switched first, so its clip already gets this tick's step.
void ZarnPoser::UpdateActionLogical(float dt) {
  Data& d = m_Ld;
  Slot& s = d.m_Main;
  const float fNow = CurrentLogicalTime();
  if (d.m_Action >= kNumActions) {
    // A block is checked when it is restored, so this is a program error.
    ZarnPoserLocal::Report(__LINE__, "!\"unknown action\"");
    return;
  }
  if (d.m_BlastDelay > 0.0f) {
    d.m_BlastDelay -= dt;
    if (d.m_BlastDelay <= 0.0f) {
      d.m_BlastDelay = 0.0f;
      // The switch is written out here because SetAction(kBlasted) would only arm the delay again.
      PutAwayGadget();
      CarryOutPendingRemoval();
      RestartMainSlot();
      StopWalkSound();
      StopSkidEffect();
      d.m_Action = kBlasted;
    }
  }
  // Three ways to treat a time past the length: with L = 2 and a time of 2.1, holdAt gives 2,
  // wrapAt gives 0.1 and restartAfter gives 0. wrapAt takes L off once, so it expects steps
  // shorter than the clip.
  auto holdAt = [&s](float L) { s.m_fTime = std::fmin(s.m_fTime, L); };
  auto wrapAt = [&s](float L) {
    if (s.m_fTime > L) s.m_fTime -= L;
  };
  auto restartAfter = [&s](float L) {
    if (s.m_fTime > L) s.m_fTime = 0.0f;
  };
  if (d.m_Action != kIdle) s.m_fTime += s.m_fSpeed * dt;
  switch (d.m_Action) {
    case kIdle: UpdateIdle(dt, fNow); break;
    case kWalk: {
      const float L = Len(kClip_Walk);
      // The test for L is needed because fmod by 0 gives NaN, which would stay in the slot and
      // make IsValidData refuse the block.
      if (L > 0.0f) s.m_fTime = std::fmod(s.m_fTime, L);
      float w = (s.m_fWeight + 10.0f * dt) / (1.0f + 10.0f * dt);
      // The eased value is capped to a rise of dt per tick. From 0 with a dt of 0.02, easing alone
      // would give 0.2 / 1.2, about 0.17, but the weight becomes 0.02.
      w = std::fmin(w, s.m_fWeight + dt);
      s.m_fWeight = std::fmin(w, 1.0f);
      d.m_WalkBlend = s.m_fWeight;
      d.m_WalkSoundTimer += s.m_fSpeed * dt;
      // The loop time is taken off as often as it fits (a remainder, so a
      // restored timer of any size costs one step).
      if (m_fWalkSoundLoop > 0.0f && d.m_WalkSoundTimer >= m_fWalkSoundLoop) {
        d.m_WalkSoundTimer = std::fmod(d.m_WalkSoundTimer, m_fWalkSoundLoop);
        RestartWalkSound();
      } else if (m_pWalkSound != nullptr) {
        m_pWalkSound->SetPosition(XVector2f{d.m_SoundPos[0], d.m_SoundPos[1]});
      }
      break;
    }
    case kJumpStart: holdAt(Len(kClip_JumpStart)); break;
    case kJump: holdAt(Len(kClip_Jump)); break;
    case kJumpUp: holdAt(Len(kClip_JumpUp)); break;
    case kBackflip: holdAt(Len(kClip_Backflip)); break;
    case kForwardflip: holdAt(Len(kClip_Forwardflip)); break;
    case kAction7: wrapAt(Len(kClip_Fall)); break;
    case kFall:
      wrapAt(Len(kClip_Fall));
      d.m_FallTime += dt;
      break;
    case kBlasted: {
      restartAfter(Len(kClip_Blastflight));
      const float vx = m_fVelX, vy = m_fVelY;
      // Turns the flight direction into a tilt. Level flight gives 0; with vy equal to |vx| the
      // result is pi/4, and with vy equal to -|vx| it is -pi/4. Facing 0 mirrors the sign.
      float t = -XMath::Atan2(std::fabs(vx), vy);
      if (t < 0.0f) t += 1.5707963705062866f;
      if (d.m_Facing == 0) t = -t;
      d.m_BlastTilt = t;
      break;
    }
    case kDying:
      // A round that ends does not wait for the dying clip.
      if (!GetFlag(kFlag_Gravestone) && (s.m_fTime > s.m_fLength || IsRoundEnding())) {
        SetFlag(kFlag_Gravestone, true);
        SetFlag(kFlag_FirstDying, false);
        if (m_pGravestone != nullptr) {
          m_pGravestone->SetPosition(d.m_GravePos[0], d.m_GravePos[1], d.m_GravePos[2]);
          m_pGravestone->SetVisible(true);
          MatchFlowLog("ZarnPoser: creature %u's gravestone '%s' shows at (%.1f, %.1f)%s", d.m_uZarnIndex,
                       m_pGravestone->GetLogicalData().m_Resource, d.m_GravePos[0], d.m_GravePos[1],
                       m_pGravestone->IsAnyAnimationPlaying() ? ", swaying on its 'Go' clip" : "");
        }
      }
      if (GetFlag(kFlag_Gravestone)) s.m_fTime -= s.m_fSpeed * dt;  // the clip stops on its last pose
      break;
    // Drowning and dancing run on the slot's own length, because their clip came from a group and
    // has no fixed body clip to ask.
    case kDrowning: wrapAt(s.m_fLength); break;
    case kRecover:
      if (s.m_fTime > Len(kClip_Recover)) {
        // Written before the call because SetAction refuses to leave kRecover for kIdle. SetAction
        // then sees kIdle as the old action and takes its plain breathing path.
        d.m_Action = kIdle;
        SetAction(kIdle);
        if (GetFlag(kFlag_FallDamage)) d.m_ForcedGroup = ZarnAnimGroups::kTookFallingDamage;
      }
      break;
    case kSlide:
      restartAfter(Len(kClip_Skid));
      // The dust goes on, where the creature is, while it touches ground.
      if (d.m_SkidEffect != -1 && m_bGroundContact) {
        d.m_SkidFade = kSkidFadeSecs;
        if (EffectsMan* pEffects = EffectsMan::GetInstance()) pEffects->SetPosition2D(d.m_SkidEffect, d.m_SoundPos);
      }
      break;
    case kNinjaRope: wrapAt(Len(kClip_Ninjarope)); break;
    case kTarzan: wrapAt(Len(kClip_Tarzan)); break;
    case kSurrender: {
      const float L = Len(kClip_Surrender);
      if (s.m_fTime < L) {
        if (m_pSurrenderFlag != nullptr) {
          m_pSurrenderFlag->SetPosition(d.m_MeshPos[0], d.m_MeshPos[1], d.m_MeshPos[2]);
          m_pSurrenderFlag->SetScale(d.m_Facing == 0 ? -1.0f : 1.0f, 1.0f, 0.01f);
        }
        // The effect begins in the last half second, from 1.5 s on for a 2 s clip. The flag keeps
        // it to one burst, and the sound is only marked here: LogicUpdate plays it at the end of
        // the tick.
        if (L - s.m_fTime <= 0.5f && !GetFlag(kFlag_TeleportOut)) {
          SpawnEffectAt(kTeleportOutEffect, d.m_MeshPos);
          d.m_TeleportSound = 1;
          SetFlag(kFlag_TeleportOut, true);
        }
      } else {
        SetFlag(kFlag_SurrenderDone, true);
        if (m_pSurrenderFlag != nullptr) m_pSurrenderFlag->SetVisible(false);
      }
      break;
    }
    case kAction17:
      if (s.m_fTime >= Len(kClip_RecoverBurried)) {
        s.m_fTime = Len(kClip_RecoverBurried);
        d.m_DoneFlag = 1;
      }
      break;
    case kElectrocuted: restartAfter(Len(kClip_Electrocuted)); break;
    case kAction19: wrapAt(Len(kClip_UnderWater)); break;
    case kAction20:
      if (s.m_fTime >= Len(kClip_Vault)) {
        s.m_fTime = Len(kClip_Vault);
        d.m_DoneFlag = 1;
      }
      break;
    case kDance: restartAfter(s.m_fLength); break;
    case kSkidToStop:
      if (s.m_fTime > Len(kClip_Skid)) {
        d.m_Action = kIdle;
        SetAction(kIdle);
      }
      break;
    default:
      break;
  }
  if (!s.m_bSpeechPlayed) {
    if (s.m_iSpeech != -1) {
      if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance())
        pSpeech->SayUnqueued(static_cast<int32_t>(d.m_uZarnIndex), s.m_iSpeech);
    }
    // Marked as said even when there is no line or no speech manager, so a line is tried once and
    // does not come late.
    s.m_bSpeechPlayed = 1;
  }
  // Takes the larger of two decays, so the blend loses at most 10 per second and eases out near 0.
  // With a dt of 0.02, a blend of 1 drops to 0.8, while 0.1 drops to about 0.033 instead of below
  // 0.
  const float w = d.m_WalkBlend / (1.0f + 100.0f * dt);
  d.m_WalkBlend = std::fmax(w, d.m_WalkBlend - 10.0f * dt);
}

// Runs one logic tick. The step is the constant kLogicStep, so results depend on the number of
// calls and not on elapsed real time. The order matters: the drawn position is set before the
// action update, which places effects with it, and the latches are refilled after the tick's
// draws.
void ZarnPoser::LogicUpdate(float fPosX, float fPosY, float fRenderX, float fRenderY, float fTailInput,
                            uint32_t uFacing, bool bVisible, bool bIsCurrent) {
  if (IsInSimulation()) return;
  Data& d = m_Ld;
  const float dt = TaskMan::kLogicStep;
  m_bIsCurrent = bIsCurrent;
  // 1-3: facing, ground contact, scale and visibility.
  d.m_Facing = uFacing;
  d.m_OnGround = (d.m_Action == kSlide && m_bGroundContact) ? 1 : 0;
  if (d.m_SkidFade != -1.0f) {
    d.m_SkidFade = std::fmax(0.0f, d.m_SkidFade - dt);
    if (d.m_SkidFade == 0.0f && !d.m_OnGround) StopSkidEffect();
  }
  d.m_MeshScale[0] = uFacing == 1 ? 1.0f : -1.0f;
  d.m_MeshScale[1] = 1.0f;
  d.m_MeshScale[2] = 0.01f;
  // Decided before the action is updated, so a creature whose gravestone appears in this tick is
  // hidden from the next tick on.
  d.m_Visible = (bVisible && !GetFlag(kFlag_Gravestone) && !GetFlag(kFlag_SurrenderDone)) ? 1 : 0;
  m_bVisibilityApplied = true;
  m_bApplyPlacement = true;
  // 4-6: the gadget's pose, a due removal, the action and the gadget.
  RefreshGadgetPose();
  // The removal waits until the pose record's delay has passed since it was asked for.
  // SetAction(kWalk) and a blast that comes due carry it out earlier.
  if (d.m_PendingRemoval && CurrentLogicalTime() >= d.m_PendingRemovalTime + m_Record.m_fRemoveDelay)
    CarryOutPendingRemoval();
  d.m_LogicalPos[0] = fPosX;
  d.m_LogicalPos[1] = fPosY;
  // The action's effects (the skid dust follows the creature) go where the
  // creature is this tick, not where it was the tick before.
  SetDrawnPosition(fRenderX, fRenderY);
  UpdateActionLogical(dt);
  UpdateGadgetLogical(dt);
  UpdateThoughtBubble(dt, fRenderX, fRenderY);
  // 8: tail and positions.
  float e = fTailInput + 1.0f;
  if (d.m_TailOverride) {
    const float a = d.m_fOverriddenTailAngle;
    if (a >= 0.0f) {
      QEB_ASSERT(d.m_fOverriddenTailAngle >= 45.0f && d.m_fOverriddenTailAngle <= 135.0f);
      e = 2.0f - (135.0f - std::fabs(a)) / 45.0f;
    } else {
      QEB_ASSERT(d.m_fOverriddenTailAngle >= -135.0f && d.m_fOverriddenTailAngle <= -45.0f);
      e = (135.0f - std::fabs(a)) / 45.0f;
    }
  }
  // Smooths towards e with a time constant of 0.05 s. With a dt of 0.05 the tail would go halfway,
  // from 1 to 1.5 for a target of 2. The result is a weighted mean, so it cannot overshoot for any
  // positive step.
  const float sm = (e * dt + d.m_Tail[0] * 0.05f) / (dt + 0.05f);
  d.m_Tail[0] = sm;
  // Mirrored about the neutral 1 when facing is 1, so a smoothed 1.5 is stored as 0.5. m_Tail[0]
  // keeps the unmirrored value, which the next tick smooths from.
  d.m_Tail[1] = d.m_Tail[2] = uFacing == 1 ? 2.0f - sm : sm;
  const float i = static_cast<float>(d.m_uZarnIndex);
  // The creature's index spreads the depths so that overlapping creatures do not share one:
  // gravestones run from -1.5 kDepth at index 0 to -2.5 kDepth at index 49. The current creature
  // stays at 0.09, and the others lie at least half a kDepth behind it.
  d.m_GravePos[2] = -i * kDepth / 49.0f - 1.5f * kDepth;
  d.m_MeshPos[2] = bIsCurrent ? 0.09f : 0.09f - (i * kDepth / 49.0f + 0.5f * kDepth);
  // 9: the burn tint's timing.
  if (GetFlag(kFlag_BurnTint)) {
    d.m_Tint.m_fTime += dt;
    if (d.m_Tint.m_fTime > d.m_Tint.m_fLength) {
      SetFlag(kFlag_BurnTint, false);
      d.m_Tint.m_fTime = 0.0f;
      d.m_Tint.m_fSpeed = 1.0f;
    }
  }
  // 10: the gravestone and the surrender flag go where the creature is.
  if (m_pGravestone != nullptr) m_pGravestone->SetPosition(d.m_GravePos[0], d.m_GravePos[1], d.m_GravePos[2]);
  if (m_pSurrenderFlag != nullptr) m_pSurrenderFlag->SetPosition(d.m_MeshPos[0], d.m_MeshPos[1], d.m_MeshPos[2]);
  // 11-12: the latches for the next tick; the one-shot sounds are due once,
  // where the creature is drawn.
  RefreshRandomLatches();
  const XVector2f vSound{d.m_MeshPos[0], d.m_MeshPos[1]};
  if (d.m_RecoverSound) SoundMan::PlaySoundAt(kRecoverSound, vSound);
  if (d.m_TeleportSound) SoundMan::PlaySoundAt(kTeleportOutSound, vSound);
  d.m_RecoverSound = 0;
  d.m_TeleportSound = 0;
}

// Copies x and y to the drawn, mesh, gravestone and sound positions together. Depth is not
// touched; LogicUpdate sets it later in the tick, so code running in between reads the depth of
// the tick before.
void ZarnPoser::SetDrawnPosition(float fRenderX, float fRenderY) {
  if (IsInSimulation()) return;
  Data& d = m_Ld;
  d.m_RenderPos[0] = fRenderX;
  d.m_RenderPos[1] = fRenderY;
  d.m_GravePos[0] = d.m_MeshPos[0] = d.m_SoundPos[0] = fRenderX;
  d.m_GravePos[1] = d.m_MeshPos[1] = d.m_SoundPos[1] = fRenderY;
}

void ZarnPoser::SpawnEffectAt(const char* pszEffect, const float afAt[2]) {
  if (IsInSimulation()) return;
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (EffectsMan* pEffects = EffectsMan::GetInstance())
    pEffects->SpawnTransientParticle(pszEffect, kEffectLayer, afAt, kWhite);
}

void ZarnPoser::StartSkidEffect() {
  Data& d = m_Ld;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (IsInSimulation() || pEffects == nullptr) return;
  static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // -1 when every handle is taken: the slide goes on without dust.
  d.m_SkidEffect = pEffects->CreateParticleEffect(kSkidEffect, kEffectLayer, kWhite);
  if (d.m_SkidEffect == -1) return;
  pEffects->StartParticleEffectAt(d.m_SkidEffect, d.m_SoundPos, true);
  d.m_SkidFade = kSkidFadeSecs;
}

// Can be called without an effect running. The handle and the fade are cleared even in simulation
// or without a manager, so a discarded handle is not used again.
void ZarnPoser::StopSkidEffect() {
  Data& d = m_Ld;
  if (d.m_SkidEffect != -1 && !IsInSimulation())
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      // Stopped, its last dust settling, and freed by the manager later.
      pEffects->StopParticleEffect(d.m_SkidEffect, true);
      pEffects->DiscardParticleEffect(d.m_SkidEffect);
    }
  d.m_SkidEffect = -1;
  d.m_SkidFade = -1.0f;
}

// An angle whose size is outside 45 to 135 degrees is replaced by 90 with the same sign: 20
// becomes 90 and -170 becomes -90. LogicUpdate asserts this range while the override is on. With
// the override off the angle is stored unchecked, as it is not read then.
void ZarnPoser::SetOverriddenTailAngle(bool bOn, float fAngle) {
  if (bOn) {
    const float m = std::fabs(fAngle);
    if (m > 135.0f || m < 45.0f) fAngle = fAngle < 0.0f ? -90.0f : 90.0f;
  }
  m_Ld.m_TailOverride = bOn ? 1 : 0;
  m_Ld.m_fOverriddenTailAngle = fAngle;
}

namespace ZarnPoserLocal {
void PlayBubbleClip(BaseMesh& bubble, int32_t iClip, bool bLoop) {
  if (iClip == ZarnPoser::kInvalidAnimID) return;
  bubble.PlayAnimation(iClip, 1.0f, bLoop, false, 0.0f, bLoop ? 0 : 2, 0);  // looping, or once
  bubble.RestartAnimation(iClip);
}
}  // namespace ZarnPoserLocal

// Opens or closes the bubble, and ignores a request for the state it is already in, so the opening
// clip is not restarted by repeated calls. The block is changed before the mesh is looked at,
// which keeps the timing the same when there is no mesh.
void ZarnPoser::ShowThoughtBubble(bool bOn) {
  if (!m_Ld.m_HasBubble || m_Ld.m_ThoughtShown == (bOn ? 1 : 0)) return;
  m_Ld.m_ThoughtShown = bOn ? 1 : 0;
  m_Ld.m_ThoughtTime = 0.0f;  // "Start" or "End" begins
  if (bOn)
    m_Ld.m_ThoughtStartDone = 0;
  else
    m_Ld.m_ThoughtEndDone = 0;
  if (m_pThoughtBubble == nullptr) return;
  FindBubbleClips();
  BaseMesh& bubble = *m_pThoughtBubble;
  if (bOn) {
    ZarnPoserLocal::PlayBubbleClip(bubble, m_aiBubbleClip[kBubble_Start], false);
    bubble.SetVisible(true);
  } else {
    if (m_aiBubbleClip[kBubble_Loop] != kInvalidAnimID) bubble.StopAnimation(m_aiBubbleClip[kBubble_Loop]);
    ZarnPoserLocal::PlayBubbleClip(bubble, m_aiBubbleClip[kBubble_End], false);
  }
}

// The bubble's clip-ended steps are decided on the clips' logical time, so a
// run without rendering steps them on the same tick as a drawn one; the
// bubble mesh's own clips only follow.
void ZarnPoser::UpdateThoughtBubble(float dt, float fRenderX, float fRenderY) {
  Data& d = m_Ld;
  if (!d.m_HasBubble) return;
  BaseMesh* pBubble = m_pThoughtBubble.Get();
  if (pBubble != nullptr) {
    FindBubbleClips();
    pBubble->SetPosition(fRenderX, fRenderY);
  }
  d.m_ThoughtTime += dt;
  if (!d.m_ThoughtShown) {
    // The bubble stays visible until the End clip's time has passed. Only then is the thought put
    // back to 15, so the old thought is still set during the closing.
    if (!d.m_ThoughtEndDone && d.m_ThoughtTime >= m_fBubbleEnd) {
      d.m_ThoughtEndDone = 1;
      d.m_Thought = 15;
      if (pBubble != nullptr) {
        pBubble->SetVisible(false);
        for (int32_t iClip : m_aiBubbleClip)
          if (iClip != kInvalidAnimID) pBubble->StopAnimation(iClip);
      }
    }
    return;
  }
  if (!d.m_ThoughtStartDone && d.m_ThoughtTime >= m_fBubbleStart) d.m_ThoughtStartDone = 1;
  if (!d.m_ThoughtStartDone || pBubble == nullptr) return;
  const int32_t iLoop = m_aiBubbleClip[kBubble_Loop];
  if (iLoop != kInvalidAnimID && !pBubble->IsAnimationPlaying(iLoop)) ZarnPoserLocal::PlayBubbleClip(*pBubble, iLoop, true);
  bool bThinking = false;
  for (int32_t k = 0; k < kNumThoughts; ++k) {
    const int32_t iClip = m_aiBubbleClip[kBubble_FirstThought + k];
    bThinking |= iClip != kInvalidAnimID && pBubble->IsAnimationPlaying(iClip);
  }
  // A thought clip plays once and is started again when no thought clip is playing. A thought
  // changed by SetThought therefore appears after the one on show has ended.
  if (!bThinking && d.m_Thought >= 0 && d.m_Thought < kNumThoughts)
    ZarnPoserLocal::PlayBubbleClip(*pBubble, m_aiBubbleClip[kBubble_FirstThought + d.m_Thought], false);
}

// A number out of range is ignored and the old thought stays, since m_Thought is used as an index
// into the bubble clips.
void ZarnPoser::SetThought(int32_t iKind) {
  if (iKind >= 0 && iKind <= 15) m_Ld.m_Thought = iKind;
}

// Readiness is a logical fact, the same with or without rendering: the
// poser is ready once its visibility is decided by its block (from SetUp
// on, and in every restored block), never by what a mesh has shown. A
// suspension pending on it cannot wait for a logic update that a suspended
// creature no longer gets.
bool ZarnPoser::IsReadyToSuspend() { return m_bVisibilityApplied; }

// ---- snapshot data ----

FLOW_DATA_DEFINE_CHAIN(ZarnPoser, ZarnPoserCore, m_Ld)

bool ZarnPoser::IsValidData(const Data& d) {
  // The latches are read as bytes first: their flag must be 0 or 1 before
  // it is ever read as a bool, and their value a draw in [0, 1].
  const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(&d);
  for (int32_t i = 0; i < kMaxThreadedRands; ++i) {
    const uint8_t* pLatch = pBytes + offsetof(Data, m_Rands) + i * sizeof(XRandomLatch);
    float fValue = 0.0f;
    std::memcpy(&fValue, pLatch + 4, sizeof(fValue));
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well.
    if (pLatch[0] > 1 || !(fValue >= 0.0f && fValue <= 1.0f)) return false;
  }
  if (d.m_Action >= kNumActions) return false;
  const uint32_t p = d.m_GadgetPhase;
  // The gadget phases form one run up to kLeftRight, with kAwaitDraw and kNoGadget tested
  // separately, so a new phase placed elsewhere in the enum has to be added here.
  if (!(p <= kLeftRight || p == kAwaitDraw || p == kNoGadget)) return false;
  if (d.m_ForcedGroup < -1 || d.m_ForcedGroup >= ZarnAnimGroups::kNumGroups) return false;
  if (d.m_Thought < 0 || d.m_Thought > 15) return false;
  if (d.m_SkidEffect < -1 || d.m_SkidEffect > 255) return false;
  if (!std::isfinite(d.m_ThoughtTime) || !std::isfinite(d.m_TorchAngle)) return false;
  const uint8_t* pBools[] = {&d.m_HasBubble,
                             &d.m_ThoughtShown,
                             &d.m_ThoughtStartDone,
                             &d.m_ThoughtEndDone,
                             &d.m_ForceRefresh,
                             &d.m_Held,
                             &d.m_AlwaysShow,
                             &d.m_ShowDuringFire,
                             &d.m_WalkStop,
                             &d.m_HasHoldIdle,
                             &d.m_HoldWhileInvisible,
                             &d.m_Powered,
                             &d.m_DrawRestart,
                             &d.m_StayInFired,
                             &d.m_Overlay,
                             &d.m_PendingRemoval,
                             &d.m_Visible,
                             &d.m_TailOverride,
                             &d.m_JetThrust,
                             &d.m_TorchOn};
  for (const uint8_t* pb : pBools)
    if (*pb > 1) return false;
  const float afTimes[] = {d.m_Main.m_fTime,      d.m_Main.m_fLength,  d.m_Main.m_fSpeed, d.m_GadgetSlot.m_fTime,
                           d.m_GadgetSlot.m_fLength, d.m_GadgetSlot.m_fSpeed, d.m_Tint.m_fTime, d.m_Tint.m_fLength,
                           d.m_BlastDelay,         d.m_WalkSoundTimer,  d.m_OverlayTime, d.m_ActingTime,
                           d.m_Tail[0],            d.m_WalkBlend,       d.m_HoldTimer,   d.m_AimRamp};
  for (float f : afTimes)
    if (!std::isfinite(f)) return false;
  return true;
}

// Copies into a local block first, so a refused block leaves the live data untouched. The core's
// part is restored and the full size returned in either case, which keeps the caller's read
// position right for the data that follows.
uint32_t ZarnPoser::RestoreData(const uint8_t* pIn) {
  Data incoming;
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  if (IsValidData(incoming))
    FlowData::Restore(this, "ZarnPoser", &m_Ld, pIn, kOwnDataSize);
  else
    ZarnPoserLocal::Report(__LINE__, "!\"restored poser block out of range: refused\"");
  return kOwnDataSize + ZarnPoserCore::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnPoser::GetDataMemberName(uint32_t uOffset) {
  if (uOffset <= kOwnDataSize) return "ZarnPoser";
  return ZarnPoserCore::GetDataMemberName(uOffset - kOwnDataSize);
}

// The own block comes first and the core's text after it, the same order in which RestoreData
// reads them.
void ZarnPoser::GetChecksumText(std::string& strOut) {
  std::string strCore;
  ZarnPoserCore::GetChecksumText(strCore);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strCore;
}

void ZarnPoser::PostRestoreSnapshot() {
  m_bVisibilityApplied = true;
  m_bApplyPlacement = true;
  m_bRestartAllClips = true;
  // The pose record is graphics-side data: read it again from the block the
  // shown number names.
  ReadPoseRecord(m_Ld.m_ShownPose);
  if (m_Ld.m_GadgetPhase == kNoGadget) ReadPoseRecord(0);
  ZarnPoserCore::PostRestoreSnapshot();
}

// Uses the kRecover action, so it also brings the recover sound, and the creature goes back to
// idle by itself when the Recover clip has ended.
void ZarnPoser::SetCraftingPose() {
  if (IsInSimulation()) return;
  SetAction(kRecover);
}
