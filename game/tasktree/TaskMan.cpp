/*
 * Drives a tree of task objects by two walks, one for the logic tick and one for the frame, with
 * registered hooks run around them at fixed points. Link edits raise s_uTreeEdits; together with
 * the flag-change count it tells a walk whether its kept list of children still stands. An object
 * unlinked while a counted walk is inside it is parked in g_WalkHeld until LeaveWalked lets it go.
 * Snapshots store the objects' blocks in tree order without names, so saving, restoring and
 * comparing must meet the same tree, and they assert that no tick is updating it.
 */
#include "game/tasktree/TaskMan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/audio/ChromaMan.h"
#include "game/profiler/LevelProfiler.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskObject.h"
#include "game/tasktree/TickSums.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysThread.h"

inline constexpr GUID CLSID_TaskMan = {
    0xE49B9E33, 0x46A1, 0x4DFE, {0x8B, 0x1D, 0x6E, 0x31, 0x23, 0x4F, 0xB2, 0x24}};

static const QebClassInfo s_TaskManInfo = {"TaskMan", 0, sizeof(TaskMan), &CLSID_TaskMan, &g_GameUnit, 0,
                                           0,         0, nullptr,         nullptr};
XServiceClass TaskMan::c_class(&s_TaskManInfo, &Service::c_class, &QebCreateTracked<TaskMan>,
                               kCategoryService, nullptr);

namespace {

TaskMan::TickHook g_aHooks[TaskMan::kStep_Count] = {};
TaskMan::Query g_pfnPaused = nullptr;
TaskMan::Query g_pfnNetworkGame = nullptr;
TaskMan::SnapshotWork g_pfnSnapshotWork = &DataSnapshot::ProcessToDos;
bool g_bNoPlatform = false;
bool g_bInLogicalStep = false;

bool RunHook(TaskMan::TickStep eStep, float fTime, float fDelta) {
  TaskMan::TickHook pfn = g_aHooks[eStep];
  return pfn != nullptr && pfn(fTime, fDelta);
}

// Pre-order over the objects of a subtree, the object itself first.
template <class Fn>
void ForEachPreOrder(TaskObject* pObject, Fn& fn) {
  if (pObject == nullptr) return;
  fn(pObject);
  ForEachTaskChild(pObject, [&](TaskObject* pChild) { ForEachPreOrder(pChild, fn); });
}

// Pre-order over the objects that take part in snapshots: an object whose
// HasLogicalData answers false is skipped with its subtree.
template <class Fn>
void ForEachLogical(TaskObject* pObject, Fn& fn) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  fn(pObject);
  ForEachTaskChild(pObject, [&](TaskObject* pChild) { ForEachLogical(pChild, fn); });
}

// The same pre-orders for the snapshot's walks that add no object to the
// tree and take none out (the sizes, the pre-save step, the saved and the
// compared bytes; an object's GetDataSize, PreSaveSnapshot, SaveData and
// CompareData never change the tree): the children are followed without a
// reference held on each, which cost most of a snapshot's walk.
template <class Fn>
void ForEachPreOrderUnheld(TaskObject* pObject, Fn& fn) {
  if (pObject == nullptr) return;
  fn(pObject);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    ForEachPreOrderUnheld(pChild, fn);
}

template <class Fn>
void ForEachLogicalUnheld(TaskObject* pObject, Fn& fn) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  fn(pObject);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    ForEachLogicalUnheld(pChild, fn);
}

// Post-order over the descendants of an object.
template <class Fn>
void ForEachDescendantPostOrder(TaskObject* pObject, Fn& fn) {
  // For an object with children B and D, where B has a child C, the calls come as C, B, D; the
  // object itself gets none.
  if (pObject == nullptr) return;
  ForEachTaskChild(pObject, [&](TaskObject* pChild) {
    ForEachDescendantPostOrder(pChild, fn);
    fn(pChild);
  });
}

void WriteU32(uint8_t* p, uint32_t u) {
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void WriteF32(uint8_t* p, float f) {
  uint32_t u;
  // Copies the bit pattern, since reading a float through a uint32_t pointer is undefined: 1.0f
  // becomes 0x3F800000, stored as 00 00 80 3F.
  std::memcpy(&u, &f, 4);
  WriteU32(p, u);
}

float ReadF32(const uint8_t* p) {
  const uint32_t u = ReadU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

void TaskMan::SetTickHook(TickStep eStep, TickHook pfnHook) {
  if (eStep >= 0 && eStep < kStep_Count) g_aHooks[eStep] = pfnHook;
}
TaskMan::TickHook TaskMan::GetTickHook(TickStep eStep) {
  return eStep >= 0 && eStep < kStep_Count ? g_aHooks[eStep] : nullptr;
}
void TaskMan::SetPausedQuery(Query pfnQuery) { g_pfnPaused = pfnQuery; }
void TaskMan::SetNetworkGameQuery(Query pfnQuery) { g_pfnNetworkGame = pfnQuery; }
bool TaskMan::IsPaused() { return g_pfnPaused != nullptr && g_pfnPaused(); }
bool TaskMan::IsNetworkGame() { return g_pfnNetworkGame != nullptr && g_pfnNetworkGame(); }
void TaskMan::SetSnapshotWork(SnapshotWork pfnWork) {
  g_pfnSnapshotWork = pfnWork != nullptr ? pfnWork : &DataSnapshot::ProcessToDos;
}
void TaskMan::SetNoPlatform(bool bNoPlatform) { g_bNoPlatform = bNoPlatform; }
bool TaskMan::IsInLogicalStep() { return g_bInLogicalStep; }

TaskMan::TaskMan() {
  // A new manager may bring other objects at old addresses, so orders kept by GetTreeEdits must
  // stop matching.
  ++s_uTreeEdits;
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
}

TaskMan::~TaskMan() {
  ++s_uTreeEdits;
  if (ChromaMan::GetInstance() != nullptr) ChromaMan::Destroy();
  // The constructor takes the instance pointer over even from a live manager, so an older one must
  // not clear what now names the newer.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  m_pRoot = nullptr;
}

HRESULT TaskMan::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskBirth) {
    const HRESULT hr = Service::OnMessage(pMsg);
    if (hr < 0) return E_FAIL;
    return OnTaskBirth() < 0 ? E_FAIL : hr;
  }
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath) {
    OnTaskDeath();
    return Service::OnMessage(pMsg);
  }
  return Service::OnMessage(pMsg);
}

HRESULT TaskMan::OnTaskBirth() {
  m_LogicalUpdates = 0;
  m_pRoot = nullptr;
  m_bTreeChanged = false;
  m_TotalTime = m_LogicalTime = m_PausedTime = m_GraphicalTime = 0.0f;
  m_LastLogicTime = m_LastGraphicalTime = 0.0f;
  m_LogicalFrame = 0;
  m_PausedSteps = 0;
  m_bFrameStepped = false;
  m_GraphicalUpdateAll = 0;
  // Without a lighting library the manager deletes itself again and the
  // game runs unlit.
  ChromaMan::Create();
  m_LightingEffectId = -1;
  return 0;
}

uint32_t TaskMan::PackColour(float fRed, float fGreen, float fBlue) {
  // Fractions are cut off and nothing is clamped: 255.0 gives 255, 256.0 wraps to 0. The step
  // through int32_t matters for values of -1 or below, whose direct conversion to unsigned is
  // undefined.
  auto Byte = [](float f) { return static_cast<uint32_t>(static_cast<int32_t>(f)) & 0xFFu; };
  return Byte(fRed) | (Byte(fGreen) << 8) | (Byte(fBlue) << 16);
}

namespace {
// The objects taken out of the tree while a walk was inside them.
std::vector<QebPtr<TaskObject>> g_WalkHeld;
}  // namespace

// A depth rather than a flag: if walks nest in one object, it is let go only when the outermost
// leaves.
inline void TaskMan::EnterWalked(TaskObject* pObject) { ++pObject->m_uWalkDepth; }

inline void TaskMan::LeaveWalked(TaskObject* pObject) {
  if (--pObject->m_uWalkDepth == 0 && !g_WalkHeld.empty()) [[unlikely]]
    ReleaseWalkHeld(pObject);
}

inline void TaskMan::HoldIfWalked(TaskObject* pObject) {
  if (pObject->m_uWalkDepth != 0) [[unlikely]]
    g_WalkHeld.emplace_back(pObject);
}

// The game clocks advance by the fixed kLogicStep, not by the engine's delta, so uneven calls
// still give even logical time. The delta is passed on to the hooks.
float TaskMan::LogicalUpdate(float fTime) {
  const float fDelta = fTime - m_LastLogicTime;
  if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->StartSection1();
  Property::SetMode(Property::kMode_Logical);
  if (!g_bNoPlatform) RunHook(kStep_PlatformPump, fTime, fDelta);
  m_InUpdate = true;
  RunHook(kStep_KeyboardLighting, fTime, fDelta);
  RunHook(kStep_ReplayPlayback, m_LogicalTime, fDelta);
  // Asked once, so the receive, send and pause steps of one tick agree even if the answer changes
  // between them.
  const bool bNetwork = IsNetworkGame();
  if (bNetwork) RunHook(kStep_NetworkReceive, fTime, fDelta);
  RunHook(kStep_UserManager, fTime, fDelta);
  RunHook(kStep_GuiInputRouting, m_LogicalTime, fDelta);
  if (bNetwork) RunHook(kStep_NetworkSend, fTime, fDelta);
  RunHook(kStep_ReplayRecording, fTime, fDelta);
  RunHook(kStep_UserInterface2D, fTime, fDelta);
  if (bNetwork) RunHook(kStep_NetworkPause, fTime, fDelta);
  if (!IsPaused() || !IsNetworkGame()) RunHook(kStep_InGameGuiPump, fTime, fDelta);
  m_LogicalUpdates = 0;
  // Asked after the input and GUI steps, so a pause they cause already holds in this tick, then
  // kept so that the clocks and the destruction step agree.
  const bool bPaused = IsPaused();
  if (bPaused) {
    m_PausedTime += kLogicStep;
    if (m_bPauseMenuOpen) ++m_PausedSteps;
  } else {
    m_LogicalFrame += 1;
    // From here GetInputFrame answers one less than the frame: with the frame gone from 41 to 42,
    // input made by updating objects still belongs to 41.
    m_bFrameStepped = true;
    m_LogicalTime += kLogicStep;
  }
  m_TotalTime += kLogicStep;
  // Rounding is set after the earlier hooks, which may have changed it, and before the scripts and
  // objects compute; another mode could give other float results.
  sys::SetFloatRoundToNearest();
  g_bInLogicalStep = true;
  RunHook(kStep_ScriptFibres, fTime, fDelta);
  if (!bPaused) RunHook(kStep_DestructionTick, fTime, fDelta);
  RunHook(kStep_EveryUpdateEvents, fTime, fDelta);
  // Lists of parents that are gone are dropped now and then (no walk runs).
  if (m_KeptChildren.size() > 256) m_KeptChildren.clear();
  if (TaskObject* pRoot = m_pRoot.Get()) {
    // The root is no one's child, so WalkSiblings does not enter it; without this, RemoveRoot
    // during the walk could destroy an object still being updated.
    EnterWalked(pRoot);
    LogicalWalk(pRoot);
    LeaveWalked(pRoot);
  }
  m_LastLogicTime = fTime;
  RunHook(kStep_JobPool, fTime, fDelta);
  // A busy replay controller leaves the flag set, so IsInLogicalStep goes on answering true after
  // the tick.
  if (!RunHook(kStep_ReplayController, fTime, fDelta)) g_bInLogicalStep = false;
  m_bTreeChanged = false;
  // Must be cleared before the snapshot work below, because saving and restoring assert that no
  // update is running.
  m_InUpdate = false;
  m_bFrameStepped = false;
  // Still in logical mode here, so that objects written by a restore pass
  // Property::CheckLogicalWrite.
  if (g_pfnSnapshotWork != nullptr) g_pfnSnapshotWork();
  TickSums::AfterTick(*this);
  Property::SetMode(Property::kMode_Outside);
  if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->EndSection1();
  return kLogicStep;
}

void TaskMan::LogicalWalk(TaskObject* pObject) {
  if (pObject == nullptr) return;
  // Read before the update, so an object that suspends itself still has its children walked in
  // this tick. An object neither active nor suspended is passed over with its subtree; a suspended
  // one gets its suspended update, but its children get none.
  const uint8_t uFlags = pObject->m_Flags;
  if ((uFlags & TaskObject::kActive) && !(uFlags & TaskObject::kLogicSuspended)) {
    // Whether or not the per-tick checksums were taken then (before a round
    // runs they are not), an updated object is no untouched spare.
    pObject->m_bTickSumInPlay = true;
    pObject->LogicUpdate(m_LogicalTime);
    ++m_LogicalUpdates;
    // The count is read after the update, so children just linked are included: 15 take the plain
    // walk, 16 the kept list.
    if (pObject->m_ChildCount >= kKeptChildrenAtLeast)
      LogicalWalkKeptChildren(pObject);
    else
      WalkSiblings(pObject->GetFirstChild(), [this](TaskObject* pChild) { LogicalWalk(pChild); });
  } else if (uFlags & TaskObject::kLogicSuspended) {
    pObject->SuspendedLogicUpdate(m_LogicalTime);
  }
}

bool TaskMan::KeptChildren::Holds() const {
  // bKept tells a filled entry from one the map has just made, whatever the counters stand at.
  return bKept && uTreeEdits == s_uTreeEdits && uFlagChanges == TaskFlags::GetChanges();
}

// A long list of children is mostly pool entries at rest (hundreds of
// payloads whose logic is suspended), which a walk passes over. Visiting
// each of them every tick or frame to read its flags costs a cache miss or
// two per object; instead the children the walk does something for are
// kept, and the list is read again only once a link or any object's flags
// changed. While a kept child's update changes neither, the next kept child
// is the one the plain walk would come to; once one of them changes, the
// rest of the list is walked the plain way from that child on.
void TaskMan::ReleaseWalkHeld(TaskObject* pObject) {
  // Taken out of the list before any goes: a destructor may take more
  // objects out of the tree.
  std::vector<QebPtr<TaskObject>> released;
  // One object can be listed more than once, if it was unlinked, linked again and unlinked in the
  // same walk. After an erase the next entry slides into place i, so i stays.
  for (size_t i = 0; i < g_WalkHeld.size();) {
    if (g_WalkHeld[i].Get() != pObject) {
      ++i;
      continue;
    }
    released.push_back(g_WalkHeld[i]);
    g_WalkHeld.erase(g_WalkHeld.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

template <class Walk>
void TaskMan::WalkSiblings(TaskObject* pFirst, Walk&& walk) {
  TaskObject* pChild = pFirst;
  while (pChild != nullptr) {
    EnterWalked(pChild);
    walk(pChild);
    // Read after the walk, so a sibling linked meanwhile is found, and before LeaveWalked, which
    // may destroy pChild.
    TaskObject* pNext = pChild->GetNextSibling();
    LeaveWalked(pChild);
    pChild = pNext;
  }
}

// With 300 children of which 4 need a visit, the first walk checks 300 and later ones go to those
// 4, until a link or flag changes. The list keeps sibling order, so both ways update the objects
// in the same sequence.
template <class Visited, class Walk>
void TaskMan::WalkKeptChildren(KeptChildrenMap& rMap, TaskObject* pParent, Visited&& isVisited, Walk&& walk) {
  // This reference must survive nested walks that add entries for other parents; an unordered_map
  // keeps references valid when it rehashes. A new object at a freed parent's address finds the
  // old entry, but linking it has raised the edit count, so the entry no longer holds.
  KeptChildren& kept = rMap[pParent];
  if (!kept.Holds()) {
    kept.children.clear();
    for (TaskObject* pChild = pParent->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
      if (isVisited(pChild)) kept.children.push_back(pChild);
    kept.uTreeEdits = s_uTreeEdits;
    kept.uFlagChanges = TaskFlags::GetChanges();
    kept.bKept = true;
  }
  // While the kept children hold, no link changed: the next kept child is
  // still in the tree.
  for (size_t i = 0; i < kept.children.size(); ++i) {
    TaskObject* pHeld = kept.children[i];
    EnterWalked(pHeld);
    walk(pHeld);
    if (kept.Holds()) {
      LeaveWalked(pHeld);
      continue;
    }
    // Say children 2, 5 and 9 are kept and the update of 2 wakes 4: the plain walk takes over at
    // 3, so 4 is updated in this same tick, and 5 and 9 follow in their turn.
    WalkSiblings(pHeld->GetNextSibling(), walk);
    LeaveWalked(pHeld);
    return;
  }
}

void TaskMan::LogicalWalkKeptChildren(TaskObject* pParent) {
  WalkKeptChildren(
      m_KeptChildren, pParent,
      [](const TaskObject* pChild) {
        // Must accept each child LogicalWalk does something for; one refused here gets no update
        // while the list holds.
        const uint8_t uFlags = pChild->m_Flags;
        const bool bUpdated = (uFlags & TaskObject::kActive) && !(uFlags & TaskObject::kLogicSuspended);
        return bUpdated || ((uFlags & TaskObject::kLogicSuspended) && pChild->HasSuspendedLogicUpdate());
      },
      [this](TaskObject* pChild) { LogicalWalk(pChild); });
}

float TaskMan::GraphicalUpdate(float fTime) {
  const float fDelta = fTime - m_LastGraphicalTime;
  if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->StartSection2();
  if (g_bNoPlatform) return 0.0f;
  Property::SetMode(Property::kMode_Graphical);
  RunHook(kStep_PlatformPumpGraphical, fTime, fDelta);
  RunHook(kStep_UserInterface2DGraphical, fTime, fDelta);
  RunHook(kStep_InGameGuiFrame, fTime, fDelta);
  m_GraphicalTime += fDelta;
  // Done before the walk, which uses references into the map; clearing during it would leave them
  // dangling.
  if (m_KeptGraphicalChildren.size() > 256) m_KeptGraphicalChildren.clear();
  GraphicalWalk(m_pRoot.Get());
  // Counts frames: set to 2, it makes the next two frames visit objects that are otherwise passed
  // over.
  if (m_GraphicalUpdateAll > 0) --m_GraphicalUpdateAll;
  m_LastGraphicalTime = fTime;
  Property::SetMode(Property::kMode_Outside);
  RunHook(kStep_KeyboardLightingUpdate, fTime, fDelta);
  if (LevelProfiler* pProfiler = LevelProfiler::GetInstance()) pProfiler->EndSection2();
  return 0.0f;
}

bool TaskMan::IsGraphicallyUpdated(const TaskObject* pObject) {
  const uint8_t uFlags = pObject->m_Flags;
  // An object with a suspension pending still gets frames, even when its logic is already
  // suspended.
  return ((uFlags & TaskObject::kActive) && !(uFlags & TaskObject::kLogicSuspended)) ||
         (pObject->m_SuspensionFlags & TaskObject::kSuspendPending);
}

void TaskMan::GraphicalWalk(TaskObject* pObject) {
  if (pObject == nullptr) return;
  if (!IsGraphicallyUpdated(pObject) && m_GraphicalUpdateAll == 0) return;
  pObject->GraphicalUpdate(m_GraphicalTime);
  // While every object is updated the plain walk visits them all.
  if (pObject->m_ChildCount >= kKeptChildrenAtLeast && m_GraphicalUpdateAll == 0) {
    WalkKeptChildren(m_KeptGraphicalChildren, pObject, &TaskMan::IsGraphicallyUpdated,
                     [this](TaskObject* pChild) { GraphicalWalk(pChild); });
    return;
  }
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    GraphicalWalk(pChild);
}

bool TaskMan::CheckUnlocked() {
  // With no manager alive a tree counts as unlocked. The edits below call this for the report and
  // go ahead whatever it answers.
  const bool m_bLocked = c_pTheInstance != nullptr && c_pTheInstance->IsLocked();
  QEB_ASSERT(!m_bLocked);
  return !m_bLocked;
}

void TaskMan::SetTreeChanged() {
  if (c_pTheInstance != nullptr) c_pTheInstance->m_bTreeChanged = true;
}

void TaskMan::SetRoot(TaskObject* pRoot) {
  ++s_uTreeEdits;
  CheckUnlocked();
  if (pRoot == nullptr) {
    QEB_ASSERT(!"Invalid Child");
    return;
  }
  pRoot->Initialize();
  // The old root is replaced whole: its subtree is not taken apart and gets no OnRemoved from
  // here, unlike in RemoveRoot.
  if (m_pRoot) HoldIfWalked(m_pRoot.Get());
  m_pRoot = pRoot;
}

void TaskMan::LinkChild(TaskObject* pParent, TaskObject* pChild) {
  ++s_uTreeEdits;
  CheckUnlocked();
  QEB_ASSERT(pParent && "Invalid Parent");
  QEB_ASSERT(pChild && "Invalid Child");
  if (pParent == nullptr || pChild == nullptr) return;
  // pLink points at the link itself, so an empty list and a long one end the same way. pChild must
  // come without siblings: anything behind it would join the list while the count goes up by one.
  QebPtr<TaskObject>* pLink = &pParent->m_pFirstChild;
  while (*pLink) pLink = &(*pLink)->m_pNextSibling;
  *pLink = pChild;
  ++pParent->m_ChildCount;
}

void TaskMan::RemoveSubtree(TaskObject* pObject) {
  ++s_uTreeEdits;
  QebPtr<TaskObject> pChild = pObject->m_pFirstChild;
  while (pChild) {
    HoldIfWalked(pChild.Get());
    // Cutting pChild's sibling link drops the tree's reference on the next child, so one is taken
    // first. A child's own subtree is taken apart before its OnRemoved is called.
    QebPtr<TaskObject> pNext = pChild->m_pNextSibling;
    RemoveSubtree(pChild.Get());
    pChild->OnRemoved();
    pChild->m_pNextSibling = nullptr;
    pChild = pNext;
  }
  pObject->m_pFirstChild = nullptr;
}

void TaskMan::RemoveChild(TaskObject* pParent, TaskObject* pChild) {
  ++s_uTreeEdits;
  CheckUnlocked();
  if (pChild == nullptr) return;
  HoldIfWalked(pChild);
  // The parent's link may be the last reference; this one keeps pChild alive while it is unlinked.
  QebPtr<TaskObject> pHold = pChild;
  RemoveSubtree(pChild);
  pChild->OnRemoved();
  if (pParent == nullptr) return;
  QebPtr<TaskObject>* pLink = &pParent->m_pFirstChild;
  while (*pLink && pLink->Get() != pChild) pLink = &(*pLink)->m_pNextSibling;
  if (!*pLink) return;  // not a child of this parent: it stays where it is
  *pLink = pChild->m_pNextSibling;
  pChild->m_pNextSibling = nullptr;
  --pParent->m_ChildCount;
}

void TaskMan::RemoveAllChildren(TaskObject* pObject) {
  CheckUnlocked();
  if (pObject == nullptr) return;
  RemoveSubtree(pObject);
  pObject->m_ChildCount = 0;
}

void TaskMan::RemoveRoot() {
  ++s_uTreeEdits;
  CheckUnlocked();
  if (!m_pRoot) return;
  HoldIfWalked(m_pRoot.Get());
  RemoveSubtree(m_pRoot.Get());
  m_pRoot->m_ChildCount = 0;
  m_pRoot = nullptr;
}

void TaskMan::MoveChildToEnd(TaskObject* pParent, TaskObject* pChild) {
  ++s_uTreeEdits;
  CheckUnlocked();
  QEB_ASSERT(pParent && "Invalid Parent");
  QEB_ASSERT(pChild && "Invalid Child");
  if (pParent == nullptr || pChild == nullptr) return;
  QebPtr<TaskObject>* pLink = &pParent->m_pFirstChild;
  while (*pLink && pLink->Get() != pChild) pLink = &(*pLink)->m_pNextSibling;
  if (!*pLink) return;
  // Moving B in A, B, C, D closes the gap first and then appends from there, giving A, C, D, B
  // with the count unchanged. The new order also becomes the update and snapshot order.
  QebPtr<TaskObject> pHold = pChild;
  *pLink = pChild->m_pNextSibling;
  pChild->m_pNextSibling = nullptr;
  while (*pLink) pLink = &(*pLink)->m_pNextSibling;
  *pLink = pChild;
}

void TaskMan::ShutdownSubtree(TaskObject* pObject) {
  CheckUnlocked();
  // Descendants come before their parents, so a Shutdown finds those below it already shut down;
  // pObject itself is left to the caller.
  auto fn = [](TaskObject* p) { p->Shutdown(); };
  ForEachDescendantPostOrder(pObject, fn);
}

void TaskMan::ReleaseGraphicsSubtree(TaskObject* pObject) {
  CheckUnlocked();
  auto fn = [](TaskObject* p) { p->ReleaseGraphics(); };
  ForEachDescendantPostOrder(pObject, fn);
}

void TaskMan::FinishSubtree(TaskObject* pObject) {
  CheckUnlocked();
  auto fn = [](TaskObject* p) { p->Finish(); };
  ForEachDescendantPostOrder(pObject, fn);
}

void TaskMan::SuspendSubtree(TaskObject* pObject) {
  CheckUnlocked();
  auto fn = [](TaskObject* p) { p->Suspend(); };
  ForEachDescendantPostOrder(pObject, fn);
}

uint32_t TaskMan::GetSnapshotSize() {
  uint32_t uSize = kSnapshotHeaderSize;
  auto fn = [&](TaskObject* p) { uSize += p->GetDataSize(); };
  ForEachPreOrderUnheld(m_pRoot.Get(), fn);
  return uSize;
}

uint32_t TaskMan::GetSavedSnapshotSize() {
  uint32_t uSize = kSnapshotHeaderSize;
  auto fn = [&](TaskObject* p) { uSize += p->GetDataSize(); };
  ForEachLogicalUnheld(m_pRoot.Get(), fn);
  return uSize;
}

uint32_t TaskMan::SaveSnapshot(uint8_t* pOut, uint32_t uCapacity) {
  QEB_ASSERT(!m_InUpdate);
  if (pOut == nullptr || uCapacity < GetSavedSnapshotSize()) return 0;
  auto pre = [](TaskObject* p) { p->PreSaveSnapshot(); };
  // Runs over the whole tree before any block is written, left-out objects included, so this step
  // in one object can still change what another saves.
  ForEachPreOrderUnheld(m_pRoot.Get(), pre);
  WriteF32(pOut, m_LogicalTime);
  WriteU32(pOut + 4, m_LogicalFrame);
  uint32_t uPos = kSnapshotHeaderSize;
  auto save = [&](TaskObject* pObj) {
    const uint32_t uExpected = pObj->GetDataSize();
    if (uPos + uExpected > uCapacity) return;  // sizes changed under us: never write past the buffer
    const uint32_t uSize = pObj->SaveData(pOut + uPos);
    QEB_ASSERT(uSize == pObj->GetDataSize());
    uPos += uExpected;
  };
  ForEachLogicalUnheld(m_pRoot.Get(), save);
  return uPos - kSnapshotHeaderSize;
}

// Without a walk to measure the tree first: each object's block is made
// room for as it comes.
uint32_t TaskMan::SaveSnapshot(std::vector<uint8_t>& rOut, size_t uOffset) {
  QEB_ASSERT(!m_InUpdate);
  auto pre = [](TaskObject* p) { p->PreSaveSnapshot(); };
  ForEachPreOrderUnheld(m_pRoot.Get(), pre);
  size_t uPos = uOffset + kSnapshotHeaderSize;
  if (rOut.size() < uPos) rOut.resize(uPos);
  WriteF32(rOut.data() + uOffset, m_LogicalTime);
  WriteU32(rOut.data() + uOffset + 4, m_LogicalFrame);
  auto save = [&](TaskObject* pObj) {
    const uint32_t uExpected = pObj->GetDataSize();
    // A buffer of 1000 bytes that needs 1010 grows to 1500, so many small blocks cause few
    // reallocations. It may end up longer than the snapshot, whose length is the returned count
    // plus 8. As a resize can move the buffer, data() is asked anew for each object.
    if (rOut.size() < uPos + uExpected) rOut.resize(std::max(uPos + uExpected, rOut.size() + rOut.size() / 2));
    const uint32_t uSize = pObj->SaveData(rOut.data() + uPos);
    QEB_ASSERT(uSize == uExpected);
    (void)uSize;
    uPos += uExpected;
  };
  ForEachLogicalUnheld(m_pRoot.Get(), save);
  return static_cast<uint32_t>(uPos - uOffset - kSnapshotHeaderSize);
}

bool TaskMan::RestoreSnapshot(const uint8_t* pIn, uint32_t uSize) {
  QEB_ASSERT(!m_InUpdate);
  // Check the whole buffer against the tree before anything changes.
  if (pIn == nullptr || uSize != GetSavedSnapshotSize()) return false;
  auto pre = [](TaskObject* p) { p->PreRestoreSnapshot(); };
  ForEachPreOrder(m_pRoot.Get(), pre);
  const float fTime = ReadF32(pIn);
  m_LogicalTime = fTime;
  m_GraphicalTime = fTime;
  m_LogicalFrame = ReadU32(pIn + 4);
  uint32_t uPos = kSnapshotHeaderSize;
  auto restore = [&](TaskObject* pObj) {
    // Blocks carry no names, so position alone ties them to objects: blocks of 12 and 20 bytes
    // start at 8 and 20, and the buffer ends at 40.
    const uint32_t uExpected = pObj->GetDataSize();
    const uint32_t uRead = pObj->RestoreData(pIn + uPos);
    QEB_ASSERT(uRead == uExpected);
    uPos += uExpected;
  };
  ForEachLogical(m_pRoot.Get(), restore);
  // Runs once the last object is restored, so an object can use the restored state of others here.
  auto post = [](TaskObject* p) { p->PostRestoreSnapshot(); };
  ForEachPreOrder(m_pRoot.Get(), post);
  return true;
}

uint32_t TaskMan::CompareSnapshots(const uint8_t* pThis, const uint8_t* pOther, uint32_t uSize,
                                   bool bHeaderOnly) {
  QEB_ASSERT(!m_InUpdate);
  if (pThis == nullptr || pOther == nullptr || uSize < kSnapshotHeaderSize) return 1;
  const bool bTimeDiffers = std::memcmp(pThis, pOther, 4) != 0;
  const bool bFrameDiffers = ReadU32(pThis + 4) != ReadU32(pOther + 4);
  QEB_ASSERT(!bTimeDiffers && "Comparing snapshots from different logical times! - they wont be the same!");
  QEB_ASSERT(!bFrameDiffers &&
             "Comparing snapshots from different logical frame counts! - they wont be the same!");
  if (bHeaderOnly) return 0;
  // A header mismatch counts as one difference, without looking at the blocks.
  if (bTimeDiffers || bFrameDiffers) return 1;
  if (uSize != GetSavedSnapshotSize()) return 1;
  uint32_t uDifferences = 0;
  uint32_t uPos = kSnapshotHeaderSize;
  auto compare = [&](TaskObject* pObj) {
    const uint32_t uExpected = pObj->GetDataSize();
    const uint32_t uRead = pObj->CompareData(pThis + uPos, pOther + uPos, &uDifferences, m_LogicalFrame);
    QEB_ASSERT(uRead == uExpected);
    uPos += uExpected;
  };
  ForEachLogicalUnheld(m_pRoot.Get(), compare);
  return uDifferences;
}

uint32_t TaskMan::SumDataChecksums(TaskObject* pObject) {
  uint32_t uSum = 0;
  // The sum wraps at 32 bits and ignores order: checksums 5 and 7 swapped between two objects
  // still give 12. Objects left out of snapshots are counted too.
  auto fn = [&](TaskObject* p) { uSum += p->GetDataChecksum(); };
  ForEachPreOrder(pObject, fn);
  return uSum;
}
