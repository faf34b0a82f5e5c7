// The text form of the MatchSpec: a data tree rooted at "g_Ms".
#include <cstring>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/matchspec/MatchSpecWalkers.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

using QebScript::Datum;

namespace {

// Fields older than version 102 kept the camera zooms as the words "close"
// and "far"; they become the enumerations. Run by both readers.
void UpgradeLayout() {
  // Must run while the version of the data just read is still set: FromDatum moves it to the
  // current one only afterwards, and from then on this returns at once.
  if (MatchSpec::GetCurrentVersion() >= 102) return;
  Match& m = g_Ms.m_Match;
  MatchSpecDebug::BeginHack();
  MatchSpecDebug::CheckSet(&m.InitialCameraZoom);
  // Text other than exactly "close", an empty one included, becomes the far zoom.
  m.InitialCameraZoom = std::strcmp(m.InitialCameraZoomText.c_str(), "close") == 0 ? kCameraZoom_Close : kCameraZoom_Far;
  MatchSpecDebug::CheckSet(&m.InitialCameraAnimationZoom);
  m.InitialCameraAnimationZoom =
      std::strcmp(m.InitialCameraAnimationZoomText.c_str(), "close") == 0 ? kCameraZoom_Close : kCameraZoom_Far;
  MatchSpecDebug::EndHack();
}

}  // namespace

namespace MatchSpecWalkers {
void RunLayoutUpgrade() { UpgradeLayout(); }
}  // namespace MatchSpecWalkers

// The walk writes below a temporary root, and the root's first child is handed back as the tree.
// When the walk wrote nothing, out becomes null, which SaveText turns into E_FAIL.
QebPtr<Datum>& MatchSpec::ToDatum(QebPtr<Datum>& out) {
  QebPtr<Datum> pRoot(new Datum());
  const uint32_t uOldMode = MatchSpecDebug::GetMode();
  MatchSpecDebug::AttachTree(pRoot.Get());
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_WriteTree);
  WalkRecord();
  MatchSpecDebug::AttachTree(nullptr);
  MatchSpecDebug::SetMode(uOldMode);
  out = pRoot->GetChildCount() > 0 ? pRoot->GetChild(0u) : nullptr;
  return out;
}

void MatchSpec::FromDatum(Datum* pDatum) {
  MatchSpecWalkers::ResetCounters();
  if (!pDatum) return;
  // The version is taken from the tree before the walk, since UpgradeLayout depends on it. A tree
  // without the node counts as version 100, so its zoom words are converted.
  const Datum* pVersion = static_cast<const Datum*>(pDatum)->Find("m_Match.MatchSpecVersion.Value");
  if (pVersion) {
    uint32_t version = 0xFFFFFFFFu;
    pVersion->GetValue().ToNumber(version);
    QEB_ASSERT(version != (uint32_t)~0L);
    SetCurrentVersion(version);
  } else {
    SetCurrentVersion(100);
  }
  // ToDatum hands out a child of its root, so the tree is hung below a fresh root again to give
  // the walk the same shape.
  QebPtr<Datum> pRoot(new Datum());
  pRoot->AddChild(pDatum);
  const uint32_t uOldMode = MatchSpecDebug::GetMode();
  MatchSpecDebug::AttachTree(pRoot.Get());
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_ReadTree);
  WalkRecord();
  MatchSpecDebug::AttachTree(nullptr);
  MatchSpecDebug::SetMode(uOldMode);
  UpgradeLayout();
  SetCurrentVersion(kMatchSpecCurrentVersion);
}

void MatchSpec::LoadLockedFromDatum(Datum* pDatum) {
  Kill();
  Initialise();
  OpenMatch();
  // A null tree leaves the freshly initialised record, which is still repaired and locked. The
  // list of repairs is dropped.
  if (pDatum) FromDatum(pDatum);
  QebPtr<Datum> pRepairs;
  DebugRepair(pRepairs);
  LockMatch();
}

// The caller gets the "Errors" tree even when the walk added nothing to it.
QebPtr<Datum>& MatchSpec::DebugRepair(QebPtr<Datum>& out) {
  QebPtr<Datum> pErrors(new Datum());
  pErrors->SetName("Errors");
  MatchSpecWalkers::ResetCounters();
  const uint32_t uOldMode = MatchSpecDebug::GetMode();
  MatchSpecDebug::SetErrorTree(pErrors.Get());
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_Repair);
  WalkRecord();
  MatchSpecDebug::SetErrorTree(nullptr);
  MatchSpecDebug::SetMode(uOldMode);
  out = pErrors;
  return out;
}

HRESULT MatchSpec::SaveText(const char* pszFileName) {
  QebPtr<Datum> pTree;
  ToDatum(pTree);
  if (!pTree) return E_FAIL;
  return pTree->Dump(pszFileName);
}

HRESULT MatchSpec::LoadText(const char* pszFileName) {
  // The file is read before Initialise, so a failed load leaves the present record as it was.
  QebPtr<Datum> pTree = Datum::Load(pszFileName);
  if (!pTree) return E_FAIL;
  Initialise();
  const uint32_t g_State = GetState();
  QEB_ASSERT(g_State == kState_Init);
  MatchSpecWalkers::SetState(kState_Match_Open);
  MatchSpecDebug::SetChunk(MatchSpecDebug::kChunk_Match);
  FromDatum(pTree.Get());
  LockMatch();
  return S_OK;
}
