/*
 * Runs the menu backdrop as a small state machine over file-level state. SetMeshes, Start and Stop
 * only write bits into g_Request, and PlayAnimation fills a single queue slot. Update then does
 * the work in a fixed order: advance the clips by elapsed UI ticks, release, and either load the
 * meshes or move the transition queue on. Init sets the tick baseline and reads the depth-of-field
 * data; Shutdown drops both the meshes and that data.
 */
#include "game/frontend/FeBackground.h"

#include <cstring>
#include <string>

#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameState.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"

namespace FeBackground {

namespace {

const char* const kThemeMeshes[kMaxBackgroundThemes] = {
    "BG_FactoryTheme_01",
    "BG_FactoryExteriorTheme_02",
    "BG_WeaponsTestSiteTheme_03",
    "GreenPastures_unknown",
};

const XVector3f kThemePosition{256.0f, 225.0f, -250.0f};
const XVector3f kThemeScale{0.85f, 0.95f, 1.0f};
const XVector3f kBackgroundPosition{271.0f, 156.0f, 26.0f};
const XVector3f kBackgroundScale{22.5f, 22.5f, 22.5f};
const XVector3f kBackgroundRotation{0.0f, 0.16580628f, 0.0f};

// The names outlive the meshes, so a Start after a Stop loads the same pair again.
std::string g_ThemeMeshName;
std::string g_BackgroundMeshName;
QebPtr<XMeshInstance> g_ThemeMesh;
QebPtr<XMeshInstance> g_BackgroundMesh;
uint32_t g_Request = 0;
// The id that scheduling returned for the running transition, -1 for none. It is not a clip index.
int32_t g_PlayingAnimation = -1;
// The clip index of the queued transition, -1 for none. Update turns it into a playing id once the
// running one has finished.
int32_t g_NextAnimIndex = -1;
std::string g_StartAnimation;
uint32_t g_uLastUiTick = 0;

uint32_t FlowSystemTicks() { return gRFlowSystem.GetUpdateCount(); }
// Never null: SetUiTickSource puts the flow system's counter back when given null, so callers need
// no check.
UiTickSource g_pfnUiTicks = &FlowSystemTicks;
// Holds the tree in which the two raw pointers below were looked up. Replace or clear all three
// together, as TakeDof and Shutdown do.
QebPtr<QebScript::Datum> g_pDofDatum;
QebScript::Datum* g_pTitleScreenDof = nullptr;
QebScript::Datum* g_pMenuScreenDof = nullptr;

// As the engine's bounded string copy: a null name is reported and copies
// nothing; a longer name is cut to the buffer.
void CopyName(std::string& out, const char* pszName) {
  QEB_ASSERT(pszName != 0);
  if (pszName == nullptr) return;
  // At most 127 characters are kept, the room a 128-byte buffer has beside its terminator.
  out.assign(pszName, strnlen(pszName, kMaxNameLength - 1));
}

bool InMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->GetRequestedState() == kGameState_InMatch;
}

// Replaces the old data even when the new is null or incomplete; a missing block then leaves its
// pointer null and the result false.
bool TakeDof(QebPtr<QebScript::Datum> pDatum) {
  g_pDofDatum = pDatum;
  QebScript::Datum* pDofDatum = g_pDofDatum.Get();
  QEB_ASSERT(pDofDatum != 0);
  g_pTitleScreenDof = pDofDatum != nullptr ? pDofDatum->FindChild("Title") : nullptr;
  QEB_ASSERT(g_pTitleScreenDof != 0);
  g_pMenuScreenDof = pDofDatum != nullptr ? pDofDatum->FindChild("Menu") : nullptr;
  QEB_ASSERT(g_pMenuScreenDof != 0);
  return g_pTitleScreenDof != nullptr && g_pMenuScreenDof != nullptr;
}

// A mesh that cannot be made leaves its slot empty. A made one never joins
// the graphical update pass, whose step is the frame's time: Update
// advances it on the UI's ticks instead.
void LoadMesh(QebPtr<XMeshInstance>& slot, const std::string& name) {
  // The old instance goes first, so a failed creation cannot leave the previous mesh showing.
  slot = nullptr;
  if (name.empty()) return;
  Rm::CreateInstance<XMeshInstance>(name.c_str(), slot, kPass, false);
  if (slot) slot->SetUpdatable(false);
}

// Schedules a clip and poses its first frame at once, as the update pass
// would have at its next step.
void ScheduleClip(XMeshInstance& mesh, uint32_t uIndex, bool bLoop, int32_t* piId) {
  // A negative result is a failure; writing -1 makes it read as "nothing playing" to a caller that
  // stores the id.
  if (mesh.ScheduleAnimation(uIndex, piId, 1.0f, 0.0f, 0.0f, bLoop, false) < 0) *piId = -1;
  mesh.Update(0.0f);
}

void ScheduleClip(XMeshInstance& mesh, const char* pszName, bool bLoop, int32_t* piId) {
  uint32_t uIndex = 0;
  *piId = -1;
  if (mesh.FindAnimation(pszName, &uIndex) >= 0) ScheduleClip(mesh, uIndex, bLoop, piId);
}

// Both meshes move on by the UI ticks since the last call.
void AdvanceClips() {
  const uint32_t uTick = g_pfnUiTicks();
  // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFF to 1 is 2 ticks, a
  // step of 2/60 s.
  const float fStep = static_cast<float>(uTick - g_uLastUiTick) * kUiTickSeconds;
  g_uLastUiTick = uTick;
  // Several frames can fall within one UI tick; the clips then stand still.
  if (fStep <= 0.0f) return;
  if (g_ThemeMesh) g_ThemeMesh->Update(fStep);
  if (g_BackgroundMesh) g_BackgroundMesh->Update(fStep);
}

}  // namespace

void SetUiTickSource(UiTickSource pfnSource) { g_pfnUiTicks = pfnSource != nullptr ? pfnSource : &FlowSystemTicks; }

uint32_t UiTicks() { return g_pfnUiTicks(); }

void Init() {
  g_PlayingAnimation = -1;
  g_NextAnimIndex = -1;
  g_Request = 0;
  // Makes the first Update count from here and not from tick 0, which would jump the clips ahead.
  g_uLastUiTick = g_pfnUiTicks();
  TakeDof(QebScript::Datum::Load(kDofPath));
}

bool LoadDof(const char* pszName, const char* pText, uint32_t uLength) {
  XLocalMemoryStream stream;
  if (uLength > 0 && pText != nullptr) stream.Write(pText, uLength, nullptr);
  // Writing leaves the position at the end of the text, so the stream is rewound for the parser.
  stream.Seek(0, XSTREAM_SEEK_SET, nullptr);
  return TakeDof(QebScript::Datum::Load(pszName, &stream));
}

void Shutdown() {
  ReleaseMeshes();
  g_pTitleScreenDof = nullptr;
  g_pMenuScreenDof = nullptr;
  g_pDofDatum = nullptr;
}

const char* GetThemeMeshName(int32_t iTheme) {
  if (iTheme < 0 || iTheme >= kMaxBackgroundThemes) {
    QebAssertFailed(__FILE__, __LINE__, "(theme>=0) && (theme<kMaxBackgroundThemes)");
    return "";
  }
  return kThemeMeshes[iTheme];
}

void SetMeshes(const char* pszThemeMesh, const char* pszBackgroundMesh) {
  CopyName(g_ThemeMeshName, pszThemeMesh);
  CopyName(g_BackgroundMeshName, pszBackgroundMesh);
  // Both bits together swap the meshes within one Update. In a match only the names are stored,
  // and nothing loads until a later request.
  if (!InMatch()) g_Request = kRequest_Release | kRequest_Load;
}

void SetTheme(int32_t iTheme, const char* pszBackgroundMesh) { SetMeshes(GetThemeMeshName(iTheme), pszBackgroundMesh); }

void Start(const char* pszAnimation) {
  // Overwrites any pending request. In a match the theme mesh is left out and only the background
  // mesh is loaded.
  g_Request = InMatch() ? kRequest_LoadBackground : kRequest_Load;
  g_StartAnimation = pszAnimation != nullptr ? pszAnimation : "";
}

// Also cancels a load that has not yet been carried out, since the whole mask is replaced.
void Stop() { g_Request = kRequest_Release; }

void PlayAnimation(const char* pszName) {
  if (!g_BackgroundMesh) return;
  QEB_ASSERT(g_NextAnimIndex == (~0));
  if (g_NextAnimIndex != -1 || pszName == nullptr) return;
  uint32_t uIndex = 0;
  // A name the mesh does not have leaves the queue slot free.
  if (g_BackgroundMesh->FindAnimation(pszName, &uIndex) >= 0) g_NextAnimIndex = static_cast<int32_t>(uIndex);
}

bool IsAnimating() { return g_PlayingAnimation != -1; }

void GetBackgroundPlacement(XVector3f& position, XVector3f& scale, XVector3f& rotation) {
  position = kBackgroundPosition;
  scale = kBackgroundScale;
  rotation = kBackgroundRotation;
}

void ReleaseMeshes() {
  g_ThemeMesh = nullptr;
  g_BackgroundMesh = nullptr;
  // The id belonged to the released mesh, so IsAnimating must stop reporting it.
  g_PlayingAnimation = -1;
}

void Update() {
  // Advancing first lets a transition that ends in this step be seen as finished below, so the
  // queued one can start in the same call.
  AdvanceClips();
  if (g_Request & kRequest_Release) ReleaseMeshes();
  if ((g_Request & (kRequest_Load | kRequest_LoadBackground)) == 0) {
    if (g_PlayingAnimation != -1) {
      if (!g_BackgroundMesh || g_BackgroundMesh->IsAnimationFinished(g_PlayingAnimation)) {
        g_PlayingAnimation = -1;
      } else {
        // The running transition is left to finish; g_NextAnimIndex keeps its clip for a later
        // Update.
        g_Request = 0;
        return;
      }
    }
    if (g_NextAnimIndex != -1 && g_BackgroundMesh) {
      int32_t iId = -1;
      ScheduleClip(*g_BackgroundMesh, static_cast<uint32_t>(g_NextAnimIndex), false, &iId);
      // If scheduling fails this is -1, and the slot is freed all the same, so the clip is not
      // tried again.
      g_PlayingAnimation = iId;
      g_NextAnimIndex = -1;
    }
  } else {
    if ((g_Request & kRequest_LoadBackground) == 0 && !g_ThemeMeshName.empty()) {
      LoadMesh(g_ThemeMesh, g_ThemeMeshName);
      if (g_ThemeMesh) {
        g_ThemeMesh->SetVisible(true);
        g_ThemeMesh->SetPosition(kThemePosition, true);
        g_ThemeMesh->SetScale(kThemeScale, true);
        int32_t iId = -1;
        ScheduleClip(*g_ThemeMesh, "Go", true, &iId);
      }
    }
    if (!g_BackgroundMeshName.empty()) {
      LoadMesh(g_BackgroundMesh, g_BackgroundMeshName);
      if (g_BackgroundMesh) {
        g_BackgroundMesh->SetVisible(true);
        g_BackgroundMesh->SetPosition(kBackgroundPosition, true);
        g_BackgroundMesh->SetScale(kBackgroundScale, true);
        g_BackgroundMesh->SetRotation(kBackgroundRotation, true);
        int32_t iId = -1;
        // The id stays local, so IsAnimating does not report this clip.
        ScheduleClip(*g_BackgroundMesh, "On", false, &iId);
      }
    }
  }
  // Requests are used up even when a mesh could not be made, so a failed load is not repeated
  // every frame.
  g_Request = 0;
}

// The pointer is into the stored string and holds only until the name is next set.
const char* GetThemeMesh() { return g_ThemeMeshName.c_str(); }
const char* GetBackgroundMesh() { return g_BackgroundMeshName.c_str(); }
uint32_t GetRequest() { return g_Request; }
int32_t GetNextAnimIndex() { return g_NextAnimIndex; }
bool HasThemeInstance() { return static_cast<bool>(g_ThemeMesh); }
bool HasBackgroundInstance() { return static_cast<bool>(g_BackgroundMesh); }
float GetThemeTime() { return g_ThemeMesh ? g_ThemeMesh->GetTime() : 0.0f; }
float GetBackgroundTime() { return g_BackgroundMesh ? g_BackgroundMesh->GetTime() : 0.0f; }
const QebScript::Datum* GetTitleDof() { return g_pTitleScreenDof; }
const QebScript::Datum* GetMenuDof() { return g_pMenuScreenDof; }

}  // namespace FeBackground
