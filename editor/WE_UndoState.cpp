#include "editor/WE_UndoState.h"

#include <json/value.h>

#include <utility>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"

QList<WE_UndoState*> WE_UndoState::s_savedUndoStates;
int WE_UndoState::s_curUndoIndex = 0;

namespace {

constexpr const char* kSource = "WE_UndoState";

// The world's loading flag, set for the life of the guard.
class LoadingGuard {
 public:
  explicit LoadingGuard(WS_System& world) : m_World(world) { m_World.SetLoading(true); }
  ~LoadingGuard() { m_World.SetLoading(false); }
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;

 private:
  WS_System& m_World;
};

// The stored object when it holds the same tree, else a new copy.
std::shared_ptr<Json::Value> ShareOrCopy(const std::shared_ptr<Json::Value>& pStored, Json::Value&& value) {
  if (pStored && *pStored == value) return pStored;
  return std::make_shared<Json::Value>(std::move(value));
}

}  // namespace

WE_UndoState::WE_UndoState(bool bEditingPrefab, bool bHasRandomNodes, std::shared_ptr<Json::Value> pWorldRoot,
                           XIDFull curPrefabID, std::shared_ptr<Json::Value> pCurPrefabRoot)
    : m_bEditingPrefab(bEditingPrefab),
      m_bHasRandomNodes(bHasRandomNodes),
      m_pWorldRoot(std::move(pWorldRoot)),
      m_curPrefabID(curPrefabID),
      m_pCurPrefabRoot(std::move(pCurPrefabRoot)) {
  QEB_ASSERT(m_pWorldRoot != nullptr);
  QEB_ASSERT(!m_curPrefabID.IsValid() || m_pCurPrefabRoot != nullptr);
  QEB_ASSERT(!m_bEditingPrefab || m_curPrefabID.IsValid());
}

WE_UndoState::~WE_UndoState() = default;

bool WE_UndoState::RandomGeneratorHasNodes() {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->GetRandomGenerator().GetResourceManager().GetPlacedCount() > 0;
}

void WE_UndoState::RequestGeneration() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld || !pWorld->GetCurrentSceneGraph()) return;
  WS_RandomGenerator& generator = pWorld->GetRandomGenerator();
  generator.RequestGeneration(pWorld->GetCurrentSceneGraph(), generator.GetSettings(), false);
}

bool WE_UndoState::AddStep() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld || !WSRM_System::PeekInstance()) return false;
  const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
  if (pCmdLine && pCmdLine->GetRestrictedUserEditor()) return false;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const bool bEditing = pWorld->IsEditingPrefab();

  Json::Value world(Json::objectValue);
  if (!pWorld->SerialiserOut(world)) {
    pLog->Log40(kSource, "AddStep FAILED to serialise the world!");
    return false;
  }
  XIDFull prefabID;
  Json::Value prefab;
  if (bEditing) {
    prefabID = pWorld->GetCurrentPrefabID();
    if (!prefabID.IsValid()) {
      pLog->Log40(kSource, "AddStep FAILED to get current prefab for serialisation!");
      return false;
    }
    if (!pWorld->SerialiseOutPrefab(pWorld->GetPrefabName().c_str(), pWorld->GetPrefabDescription().c_str(),
                                    pWorld->GetPrefabType(), pWorld->GetPrefabThemeID(), prefabID, prefab)) {
      pLog->Log40(kSource, "AddStep FAILED to serialise current prefab!");
      return false;
    }
  }

  // Shared with the current step where the trees are the same; the same
  // world and prefab as the current step make no new step at all.
  std::shared_ptr<Json::Value> pWorldRoot;
  std::shared_ptr<Json::Value> pPrefabRoot;
  if (!s_savedUndoStates.isEmpty()) {
    if (s_curUndoIndex < 0 || s_curUndoIndex >= s_savedUndoStates.size()) return false;
    const WE_UndoState& current = *s_savedUndoStates[s_curUndoIndex];
    pWorldRoot = ShareOrCopy(current.m_pWorldRoot, std::move(world));
    if (current.m_curPrefabID.IsValid() && current.m_curPrefabID == prefabID)
      pPrefabRoot = ShareOrCopy(current.m_pCurPrefabRoot, std::move(prefab));
    const bool bSamePrefab = prefabID.IsValid() ? pPrefabRoot == current.m_pCurPrefabRoot
                                                : !current.m_curPrefabID.IsValid();
    if (pWorldRoot == current.m_pWorldRoot && bSamePrefab && bEditing == current.m_bEditingPrefab) return false;
  } else {
    pWorldRoot = std::make_shared<Json::Value>(std::move(world));
  }
  if (prefabID.IsValid() && !pPrefabRoot) pPrefabRoot = std::make_shared<Json::Value>(std::move(prefab));

  auto* pStep = new WE_UndoState(bEditing, RandomGeneratorHasNodes(), std::move(pWorldRoot), prefabID,
                                 std::move(pPrefabRoot));
  if (s_savedUndoStates.isEmpty()) {
    QEB_ASSERT(s_curUndoIndex == 0);
    s_curUndoIndex = 0;
  } else {
    while (s_savedUndoStates.size() > s_curUndoIndex + 1) delete s_savedUndoStates.takeLast();
    ++s_curUndoIndex;
  }
  s_savedUndoStates.append(pStep);
  while (s_savedUndoStates.size() > s_maxUndoStates) {
    delete s_savedUndoStates.takeFirst();
    --s_curUndoIndex;
  }
  return true;
}

bool WE_UndoState::Clear() {
  qDeleteAll(s_savedUndoStates);
  s_savedUndoStates.clear();
  s_curUndoIndex = 0;
  return true;
}

bool WE_UndoState::Reset(bool bAddInitialStep) {
  Clear();
  if (bAddInitialStep) AddStep();
  if (RandomGeneratorHasNodes()) RequestGeneration();
  return true;
}

bool WE_UndoState::Undo() {
  if (s_curUndoIndex <= 0 || s_curUndoIndex >= s_savedUndoStates.size()) return false;
  const WE_UndoState& step = *s_savedUndoStates[s_curUndoIndex - 1];
  const bool bRegenerate = RandomGeneratorHasNodes() && !step.m_bHasRandomNodes;
  if (!step.Restore()) return false;
  --s_curUndoIndex;
  // Only once the world is the restored one: the generator never works on
  // a world that is being replaced.
  if (bRegenerate) RequestGeneration();
  return true;
}

bool WE_UndoState::Redo() {
  if (s_curUndoIndex + 1 >= s_savedUndoStates.size()) return false;
  if (!s_savedUndoStates[s_curUndoIndex + 1]->Restore()) return false;
  ++s_curUndoIndex;
  return true;
}

bool WE_UndoState::Restore() const {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld || !m_pWorldRoot) return false;
  LoadingGuard loading(*pWorld);
  if (!pWorld->SerialiserIn(*m_pWorldRoot)) {
    QtShell_Logging::GetInstance()->Log40(kSource, "Restore FAILED to read World undo state!");
    return false;
  }
  if (m_curPrefabID.IsValid()) {
    QEB_ASSERT(m_pCurPrefabRoot != nullptr);
    if (m_pCurPrefabRoot) pWorld->EditPrefab(m_curPrefabID, *m_pCurPrefabRoot);
    if (m_bEditingPrefab) return true;
  }
  pWorld->EditWorld();
  return true;
}
