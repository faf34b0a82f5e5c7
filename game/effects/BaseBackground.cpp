/*
 * Builds the background meshes that the theme's data describes and plays their clips and sounds.
 * Initialize resets the event state and loads up to kMaxMeshes records, each with a mesh, a sound
 * and a list of clips. SetEvent leaves one pending event that all meshes share. LogicUpdate hands
 * it to Choose for each mesh that is free or may be interrupted, and may use an idle event for a
 * still mesh when none is pending. The event is then cleared, unless a hold is on. The meshes are
 * dropped on removal or destruction.
 */
#include "game/effects/BaseBackground.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "qeb/xbase/StandardWrappers.h"
#include "game/render/SceneScriptMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XResourceInstance.h"

static const QebClassInfo s_BaseBackgroundInfo = {
    "BaseBackground", 0,      sizeof(BaseBackground), &CLSID_BaseBackground, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XEntityClass BaseBackground::c_class(&s_BaseBackgroundInfo, &BaseEntity::c_class,
                                     &QebCreateTracked<BaseBackground>, kCategoryEntity, nullptr);

namespace BaseBackgroundLocal {

BaseBackground::RandomSource g_pfnRandom = &std::rand;

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("BaseBackground.cpp", iLine, pszExpression);
}

// The idle chance: 5 draws in 1001, counted in single precision.
bool IdleDraw() {
  const int r = g_pfnRandom() % 1001;
  // Draws 0 to 4 pass. Draw 5 fails, because 5 * 0.001f comes out just above 0.005f.
  return static_cast<float>(r) * 0.001f <= 0.005f;
}

}  // namespace BaseBackgroundLocal

void BaseBackground::SetRandomSource(RandomSource pfnRandom) {
  // Null restores std::rand, so the pointer can be called without a test.
  BaseBackgroundLocal::g_pfnRandom = pfnRandom != nullptr ? pfnRandom : &std::rand;
}

BaseBackground::BaseBackground() = default;

BaseBackground::~BaseBackground() {
  DropMeshes();
  // DropMeshes lets go of the meshes but not of the sounds and clip lists. The loop covers every
  // slot because the count is already 0 by now.
  for (MeshRecord& rRecord : m_Meshes) rRecord = MeshRecord();
}

bool BaseBackground::FormatMeshName(const char* pszFormat, uint32_t uIndex, char* pszOut, uint32_t uOutSize) {
  return QebFormatIndexedName(pszFormat, uIndex, pszOut, uOutSize);
}

void BaseBackground::Initialize() {
  BaseEntity::Initialize();
  m_uMeshCount = 0;
  // The first update thus sees event -1 and not 0: no idle event is tried, and clips with event
  // code -1 get their chance. Later updates start from 0.
  m_iEvent = -1;
  m_uInterrupt = 0;
  m_bStopRequest = false;
  m_bHold = false;
  LoadMeshes();
}

void BaseBackground::LoadMeshes() {
  // Without a loaded world there is no theme to read.
  if (WS_System::PeekInstance() == nullptr) return;
  const QebScript::Datum* pTheme = ThemeMan::GetCurrentTheme();
  const QebScript::Datum* pBackground = pTheme != nullptr ? pTheme->FindChild("Background") : nullptr;
  if (pBackground == nullptr) return;
  // Read before the loop, since LoadMesh adds it to every mesh's depth.
  GameOptions::GetFloat("Camera.ExtraBackgroundOffset", m_fExtraOffset);
  bool bDisabled = false;
  GameOptions::GetBool("?DisableBackground", bDisabled);
  if (bDisabled) return;
  char szName[16];
  // n numbers the data entries while m_uMeshCount counts the loaded meshes. If Mesh2 fails to
  // load, Mesh3 takes its slot; if Mesh2 is absent, the loop ends and Mesh3 is not read.
  for (uint32_t n = 1; m_uMeshCount < kMaxMeshes; ++n) {
    std::snprintf(szName, sizeof(szName), "Mesh%u", n);
    const QebScript::Datum* pEntry = pBackground->FindChild(szName);
    if (pEntry == nullptr) break;
    LoadMesh(*pEntry);
  }
}

bool BaseBackground::LoadMesh(const QebScript::Datum& rEntry) {
  using BaseBackgroundLocal::Report;
  XString strMesh, strScene, strLocator;
  QebScript::ToString(&rEntry, "Mesh", strMesh);
  QebScript::ToString(&rEntry, "Scene", strScene);
  QebScript::ToString(&rEntry, "Locator", strLocator);
  // Every place and size key is needed: the data gives them no default.
  float afOffset[3], afScale[3];
  const char* const kKeys[6] = {"Offset.x", "Offset.y", "Offset.z", "Scale.x", "Scale.y", "Scale.z"};
  float* const apValues[6] = {&afOffset[0], &afOffset[1], &afOffset[2],
                              &afScale[0],  &afScale[1],  &afScale[2]};
  bool bPlaced = true;
  for (uint32_t i = 0; i < 6; ++i)
    bPlaced = QebScript::ToNumber(&rEntry, kKeys[i], *apValues[i]) >= 0 && bPlaced;
  if (!bPlaced) return false;
  // Without a match the scale is 1, the offset 0 and the background index 1.
  float afMatchScale[2] = {1.0f, 1.0f}, afMatchOffset[2] = {0.0f, 0.0f};
  uint32_t uIndex = 1;
  if (MatchSpec::IsAlive()) {
    const XVector2f& rScale = MatchSpec::GetBackgroundScale();
    const XVector2f& rOffset = MatchSpec::GetBackgroundOffset();
    afMatchScale[0] = rScale.x;
    afMatchScale[1] = rScale.y;
    afMatchOffset[0] = rOffset.x;
    afMatchOffset[1] = rOffset.y;
    uIndex = MatchSpec::GetBackgroundIndex();
  }
  // One scale that is zero, tiny or negative resets both axes: (0, 2) becomes (1, 1), so the mesh
  // is neither flattened nor stretched one way.
  if (afMatchScale[0] < 1e-9f || afMatchScale[1] < 1e-9f) afMatchScale[0] = afMatchScale[1] = 1.0f;
  bool bNoCustom = false;
  // Just the match's scale and offset are undone; the background index it chose stays in use.
  if (GameOptions::GetBool("?DisableCustomBackgrounds", bNoCustom) >= 0 && bNoCustom) {
    afMatchScale[0] = afMatchScale[1] = 1.0f;
    afMatchOffset[0] = afMatchOffset[1] = 0.0f;
  }
  // The match shifts x and y, and the camera option shifts z. A data offset of 10 with a match
  // offset of 5 gives 15.
  const float afPosition[3] = {afOffset[0] + afMatchOffset[0], afOffset[1] + afMatchOffset[1],
                               afOffset[2] + m_fExtraOffset};
  const float afSize[3] = {afScale[0] * afMatchScale[0], afScale[1] * afMatchScale[1], afScale[2]};
  if (strMesh.IsEmpty()) return false;
  // The name is a format from the data: only the background index goes in.
  char szResource[40];
  // Index 0 counts as 1, so the names start at 1.
  if (!FormatMeshName(strMesh.c_str(), uIndex == 0 ? 1 : uIndex, szResource, sizeof(szResource) - 1)) {
    Report(__LINE__, "the background mesh name is a format of one number that fits a mesh name");
    return false;
  }

  // The record lies just past the counted ones and is counted at the very end, so a return before
  // that leaves the slot for the next entry.
  MeshRecord& rRecord = m_Meshes[m_uMeshCount];
  rRecord.m_pMesh = nullptr;
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, "the background mesh");
  // The cast below checks nothing, so the class is tested first.
  if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&BaseMesh::c_class)) return false;
  rRecord.m_pMesh = static_cast<BaseMesh*>(pObject.Get());
  rRecord.m_pSound = BaseSound::Create("", this);
  BaseMesh& rMesh = *rRecord.m_pMesh;
  AddChild(&rMesh);
  rMesh.SetOwnerName("BaseBackground");
  rMesh.SetResourceName(szResource);
  if (const char* pszLayer = FindSceneLayerName(strScene.c_str()))
    rMesh.SetLayer(pszLayer);
  else
    Report(__LINE__, "the background mesh's Scene names a scene layer");
  rMesh.SetPosition(afPosition[0], afPosition[1], afPosition[2]);
  rMesh.SetScale(afSize[0], afSize[1], afSize[2]);
  // Hung on the first mesh's locator when both are ready for it now.
  BaseMesh* pFirst = m_Meshes[0].m_pMesh.Get();
  // The first mesh loaded finds itself in slot 0 and must not be attached to itself.
  if (!strLocator.IsEmpty() && pFirst != nullptr && pFirst != &rMesh && pFirst->GetInstance() != nullptr &&
      rMesh.GetInstance() != nullptr)
    pFirst->GetInstance()->AttachChild(rMesh.GetInstance(), strLocator.c_str());
  rRecord.m_AnimCount = 0;
  rRecord.m_Current = kNoAnim;
  rRecord.m_fLastIdleTime = 0.0f;
  // With time and interval both 0 the idle test passes at the first chance; after that
  // kIdleInterval applies.
  rRecord.m_fIdleInterval = 0.0f;
  rRecord.m_Wait = 0;
  LoadAnimations(rEntry, rRecord);
  ++m_uMeshCount;
  return true;
}

void BaseBackground::LoadAnimations(const QebScript::Datum& rEntry, MeshRecord& rRecord) {
  char szName[24];
  for (uint32_t k = 1; rRecord.m_AnimCount < kMaxAnims; ++k) {
    std::snprintf(szName, sizeof(szName), "Animation%u", k);
    const QebScript::Datum* pAnim = rEntry.FindChild(szName);
    // The first missing number ends the list, as with the meshes.
    if (pAnim == nullptr) break;
    // A key the data leaves out keeps what the entry held.
    Anim& rEntryAnim = rRecord.m_Anims[rRecord.m_AnimCount];
    XString strClip;
    QebScript::ToString(pAnim, "Name", strClip);
    QebScript::ToString(pAnim, "SoundName", rEntryAnim.m_SoundName);
    QebScript::ToNumber(pAnim, "State", rEntryAnim.m_State);
    QebScript::ToNumber(pAnim, "EventCode", rEntryAnim.m_EventCode);
    QebScript::ToBool(pAnim, "Interruptible", rEntryAnim.m_bInterruptible);
    rEntryAnim.m_AnimId = rRecord.m_pMesh->GetAnimID(strClip.c_str());
    // A clip the mesh does not have takes no entry.
    if (rEntryAnim.m_AnimId != -1) ++rRecord.m_AnimCount;
  }
}

// A second call before the next update replaces the first event.
void BaseBackground::SetEvent(int32_t iEventCode, uint8_t uInterrupt) {
  m_iEvent = iEventCode;
  m_uInterrupt = uInterrupt;
}

void BaseBackground::StopCurrent(MeshRecord& rRecord) {
  // kNoAnim is larger than any clip index, so this one comparison tells whether there is a clip to
  // stop.
  if (rRecord.m_Current < kNoAnim)
    rRecord.m_pMesh->StopAnimation(rRecord.m_Anims[rRecord.m_Current].m_AnimId);
  if (rRecord.m_pSound != nullptr && rRecord.m_pSound->IsPlaying()) rRecord.m_pSound->Stop(1);
}

void BaseBackground::Choose(MeshRecord& rRecord, int32_t iEvent) {
  uint32_t auCandidates[kMaxAnims];
  uint32_t uCount = 0;
  for (uint32_t j = 0; j < rRecord.m_AnimCount; ++j)
    if ((rRecord.m_Anims[j].m_State & m_uStateBits) != 0 && rRecord.m_Anims[j].m_EventCode == iEvent)
      auCandidates[uCount++] = j;
  // Returning before StopCurrent lets a running clip go on when nothing fits the event.
  if (uCount == 0) return;
  // The draw is made unsigned so that the remainder is a valid position. With candidates {1, 4} a
  // draw of 7 gives 7 % 2 = 1 and picks clip 4.
  const uint32_t uChosen = auCandidates[static_cast<uint32_t>(BaseBackgroundLocal::g_pfnRandom()) % uCount];
  StopCurrent(rRecord);
  const Anim& rAnim = rRecord.m_Anims[uChosen];
  rRecord.m_pMesh->PlayAnimation(rAnim.m_AnimId, 1.0f, false, false, 0.0f, 2, 0);
  rRecord.m_pMesh->RestartAnimation(rAnim.m_AnimId);
  rRecord.m_Current = static_cast<int32_t>(uChosen);
  // A clip without a sound name plays silently, as StopCurrent has already ended the previous
  // sound.
  if (rRecord.m_pSound != nullptr && !rAnim.m_SoundName.IsEmpty()) {
    rRecord.m_pSound->SetSoundID(rAnim.m_SoundName.c_str());
    rRecord.m_pSound->Play(0);
  }
}

float BaseBackground::LogicUpdate(float fLogicalTime) {
  const float fNext = BaseEntity::LogicUpdate(fLogicalTime);
  bool bAllIdle = true;
  for (uint32_t i = 0; i < m_uMeshCount; ++i) {
    MeshRecord& rRecord = m_Meshes[i];
    if (rRecord.m_pMesh == nullptr) continue;
    // Each mesh works on its own copy, so an idle event given to one does not reach the others.
    int32_t iEvent = m_iEvent;
    bool bMayChoose = false;
    if (!rRecord.m_pMesh->IsAnyAnimationPlaying()) {
      if (rRecord.m_Wait < 0) {
        ++rRecord.m_Wait;
        bAllIdle = false;
        continue;
      }
      // Idle clips give way to a real event. Otherwise a still mesh gets one by a lucky draw or
      // once its interval has passed, whichever comes first.
      if (iEvent == 0 && (BaseBackgroundLocal::IdleDraw() ||
                          fLogicalTime - rRecord.m_fLastIdleTime >= rRecord.m_fIdleInterval)) {
        iEvent = kEvent_Idle;
        rRecord.m_fLastIdleTime = fLogicalTime;
        rRecord.m_fIdleInterval = kIdleInterval;
      }
      rRecord.m_Wait = 0;
      bMayChoose = true;
    } else {
      bAllIdle = false;
      // A stopped mesh gets no new clip in the same update; it is free to choose again in the next
      // one.
      if (m_bStopRequest) {
        StopCurrent(rRecord);
        rRecord.m_Current = kNoAnim;
      } else {
        // Interrupting takes both the caller's wish and the running clip's consent. The index is
        // tested before it is used on the clip list.
        bMayChoose = m_uInterrupt != 0 && rRecord.m_Current < kNoAnim &&
                     rRecord.m_Anims[rRecord.m_Current].m_bInterruptible;
      }
    }
    // During a hold running clips play out and no new ones start.
    if (bMayChoose && !m_bHold) Choose(rRecord, iEvent);
  }
  // An event lasts one update.
  if (!m_bHold) {
    m_iEvent = 0;
    m_uInterrupt = 0;
    // These are cleared just outside a hold, so an event that arrives during one is kept. Once no
    // mesh is playing the hold ends, and the next update acts on the event.
    m_bStopRequest = false;
  } else if (bAllIdle) {
    m_bHold = false;
  }
  return fNext;
}

void BaseBackground::DropMeshes() {
  for (uint32_t i = 0; i < m_uMeshCount; ++i) {
    MeshRecord& rRecord = m_Meshes[i];
    if (rRecord.m_pMesh == nullptr) continue;
    rRecord.m_pMesh->RecreateMeshInstance();
    rRecord.m_pMesh = nullptr;
  }
  // With the count at 0 a second call does nothing, so both OnRemoved and the destructor can call
  // this.
  m_uMeshCount = 0;
}

void BaseBackground::OnRemoved() {
  BaseEntity::OnRemoved();
  DropMeshes();
}
