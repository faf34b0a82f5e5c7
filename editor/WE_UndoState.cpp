/*
 * Records the world as JSON snapshots and puts them back on request, with a static list and a
 * cursor as the only shared state. AddStep serialises first, compares the result with the step at
 * the cursor, and only then trims, appends and moves the cursor. Undo and Redo restore the
 * neighbouring step and move the cursor only once that has succeeded. Packing comes last in each
 * of these paths, because PackAwayFromCursor spares just the step the cursor points at. Trees are
 * compared and shared by object identity, so the shared pointers carry meaning beyond ownership.
 */
#include "editor/WE_UndoState.h"

#include <json/value.h>

#include <initializer_list>
#include <utility>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_PackedTree.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"

QList<WE_UndoState*> WE_UndoState::s_savedUndoStates;
int WE_UndoState::s_curUndoIndex = 0;

namespace {

constexpr const char* kSource = "WE_UndoState";

// The stored object when it holds the same tree, else a new copy.
std::shared_ptr<Json::Value> ShareOrCopy(const std::shared_ptr<Json::Value>& pStored, Json::Value&& value) {
  // Handing back the stored pointer itself lets AddStep detect an unchanged tree by comparing
  // pointers, without a second deep comparison. A null stored tree counts as different.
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

// Packs one tree: nothing to do without a tree or with bytes already
// packed from it; the bytes of a neighbour packed from the same object;
// else the tree packed anew. The tree stays when packing fails.
void WE_UndoState::PackTree(std::shared_ptr<Json::Value>& pTree, Packed& packed,
                            std::initializer_list<const Packed*> neighbours) {
  if (!pTree) return;
  // Bytes are valid only for the object they were packed from. A step that was read back and left
  // unchanged still matches here, so packing it again merely drops the tree.
  if (packed.bytes.isEmpty() || packed.wFrom.lock() != pTree) {
    packed.bytes.clear();
    for (const Packed* pNeighbour : neighbours) {
      if (pNeighbour && !pNeighbour->bytes.isEmpty() && pNeighbour->wFrom.lock() == pTree) {
        // QByteArray is implicitly shared, so this copy refers to the neighbour's buffer and takes
        // no second block of memory.
        packed.bytes = pNeighbour->bytes;
        break;
      }
    }
    if (packed.bytes.isEmpty()) packed.bytes = WE_PackedTree::Pack(*pTree);
    if (packed.bytes.isEmpty()) return;
    packed.wFrom = pTree;
  }
  // Drops this step's reference only. While another step still holds the object, wFrom can find it
  // again, which is how ExpandTree returns the same object instead of parsing a duplicate.
  pTree.reset();
}

// Reads one tree back: the object it was packed from while that lives,
// else the bytes read anew. True without packed bytes (no tree).
bool WE_UndoState::ExpandTree(std::shared_ptr<Json::Value>& pTree, Packed& packed) {
  if (pTree || packed.bytes.isEmpty()) return true;
  pTree = packed.wFrom.lock();
  if (pTree) return true;
  auto pRead = std::make_shared<Json::Value>();
  if (!WE_PackedTree::Unpack(packed.bytes, *pRead)) return false;
  // The tree is assigned only after a complete read, so a failed one leaves it null with the bytes
  // still in place.
  pTree = std::move(pRead);
  packed.wFrom = pTree;
  return true;
}

// Expands both trees, even though one is asked for, and ignores failure, which shows as a null
// pointer. An expanded step stays so until the next PackAwayFromCursor.
const std::shared_ptr<Json::Value>& WE_UndoState::GetWorldRoot() const {
  Expand();
  return m_pWorldRoot;
}

const std::shared_ptr<Json::Value>& WE_UndoState::GetCurPrefabRoot() const {
  Expand();
  return m_pCurPrefabRoot;
}

bool WE_UndoState::Expand() const {
  // Both results are taken before they are combined, so a world that does not read does not keep
  // the prefab from being read.
  const bool bWorld = ExpandTree(m_pWorldRoot, m_PackedWorld);
  const bool bPrefab = ExpandTree(m_pCurPrefabRoot, m_PackedPrefab);
  return bWorld && bPrefab;
}

void WE_UndoState::Pack(const WE_UndoState* pBefore, const WE_UndoState* pAfter) {
  PackTree(m_pWorldRoot, m_PackedWorld,
           {pBefore ? &pBefore->m_PackedWorld : nullptr, pAfter ? &pAfter->m_PackedWorld : nullptr});
  PackTree(m_pCurPrefabRoot, m_PackedPrefab,
           {pBefore ? &pBefore->m_PackedPrefab : nullptr, pAfter ? &pAfter->m_PackedPrefab : nullptr});
}

void WE_UndoState::PackAwayFromCursor() {
  const int iCount = static_cast<int>(s_savedUndoStates.size());
  // Going upwards means the step before has usually been packed already and can lend its bytes.
  // With five steps and the cursor at 2, steps 0, 1, 3 and 4 are packed; if 0 and 1 share a world,
  // step 1 takes the bytes step 0 has just made.
  for (int i = 0; i < iCount; ++i) {
    if (i == s_curUndoIndex) continue;
    s_savedUndoStates[i]->Pack(i > 0 ? s_savedUndoStates[i - 1] : nullptr,
                               i + 1 < iCount ? s_savedUndoStates[i + 1] : nullptr);
  }
}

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

  // World and prefab are both serialised before the list is touched, so a failure leaves the
  // steps, the redo branch and the cursor as they were.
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
    // The current step can still be packed here: DropLastStep moves the cursor back without
    // reading the trees of the step it lands on.
    current.Expand();
    pWorldRoot = ShareOrCopy(current.m_pWorldRoot, std::move(world));
    // A prefab is compared only with an earlier state of the same prefab. For a different id
    // pPrefabRoot stays null here and gets its own object further down.
    if (current.m_curPrefabID.IsValid() && current.m_curPrefabID == prefabID)
      pPrefabRoot = ShareOrCopy(current.m_pCurPrefabRoot, std::move(prefab));
    const bool bSamePrefab = prefabID.IsValid() ? pPrefabRoot == current.m_pCurPrefabRoot
                                                : !current.m_curPrefabID.IsValid();
    // The editing flag has to be compared too. On opening a prefab from an unchanged world both
    // prefab pointers are null and look equal, and only the flag shows that a new step is due.
    if (pWorldRoot == current.m_pWorldRoot && bSamePrefab && bEditing == current.m_bEditingPrefab) return false;
  } else {
    pWorldRoot = std::make_shared<Json::Value>(std::move(world));
  }
  if (prefabID.IsValid() && !pPrefabRoot) pPrefabRoot = std::make_shared<Json::Value>(std::move(prefab));

  // Whether the generator holds nodes is stored with the step, since Undo later decides by it
  // whether to ask for a generation.
  auto* pStep = new WE_UndoState(bEditing, RandomGeneratorHasNodes(), std::move(pWorldRoot), prefabID,
                                 std::move(pPrefabRoot));
  if (s_savedUndoStates.isEmpty()) {
    QEB_ASSERT(s_curUndoIndex == 0);
    s_curUndoIndex = 0;
  } else {
    while (s_savedUndoStates.size() > s_curUndoIndex + 1) delete s_savedUndoStates.takeLast();
    // The redo branch is gone, so the list ends at the old cursor and the raised cursor is the
    // index the new step will get. With five steps and the cursor at 2, steps 4 and 3 are deleted
    // and the new step lands at 3.
    ++s_curUndoIndex;
  }
  s_savedUndoStates.append(pStep);
  while (s_savedUndoStates.size() > s_maxUndoStates) {
    delete s_savedUndoStates.takeFirst();
    // Removing the oldest step shifts the others down by one, and the cursor follows: at 257 steps
    // it goes from 256 to 255, still the newest.
    --s_curUndoIndex;
  }
  PackAwayFromCursor();
  return true;
}

bool WE_UndoState::DropLastStep() {
  if (s_curUndoIndex <= 0 || s_curUndoIndex + 1 != s_savedUndoStates.size()) return false;
  delete s_savedUndoStates.takeLast();
  --s_curUndoIndex;
  PackAwayFromCursor();
  return true;
}

bool WE_UndoState::Clear() {
  // Deletes the steps but leaves their pointers in the list, so the clear must follow at once.
  qDeleteAll(s_savedUndoStates);
  s_savedUndoStates.clear();
  s_curUndoIndex = 0;
  return true;
}

bool WE_UndoState::Reset(bool bAddInitialStep) {
  Clear();
  // The list is already empty, so nothing is compared and the world is recorded as step 0. If
  // AddStep records nothing, the list simply stays empty.
  if (bAddInitialStep) AddStep();
  if (RandomGeneratorHasNodes()) RequestGeneration();
  return true;
}

bool WE_UndoState::Undo() {
  if (s_curUndoIndex <= 0 || s_curUndoIndex >= s_savedUndoStates.size()) return false;
  const WE_UndoState& step = *s_savedUndoStates[s_curUndoIndex - 1];
  // Taken before the restore, which replaces the world and may change what the generator holds.
  const bool bRegenerate = RandomGeneratorHasNodes() && !step.m_bHasRandomNodes;
  if (!step.Restore()) return false;
  --s_curUndoIndex;
  PackAwayFromCursor();
  // Only once the world is the restored one: the generator never works on
  // a world that is being replaced.
  if (bRegenerate) RequestGeneration();
  return true;
}

bool WE_UndoState::Redo() {
  if (s_curUndoIndex + 1 >= s_savedUndoStates.size()) return false;
  if (!s_savedUndoStates[s_curUndoIndex + 1]->Restore()) return false;
  ++s_curUndoIndex;
  PackAwayFromCursor();
  return true;
}

bool WE_UndoState::Restore() const {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) return false;
  // Both trees must read before the world is touched, so damaged bytes leave the current world
  // standing.
  if (!Expand() || !m_pWorldRoot) {
    QtShell_Logging::GetInstance()->Log40(kSource, "Restore FAILED to read World undo state!");
    return false;
  }
  // Lives until the function returns, and so spans the world read as well as the switch to prefab
  // or world editing.
  WS_System::LoadingScope loading(pWorld);
  if (!pWorld->SerialiserIn(*m_pWorldRoot)) {
    QtShell_Logging::GetInstance()->Log40(kSource, "Restore FAILED to read World undo state!");
    return false;
  }
  // The prefab is reopened on top of the restored world, hence after it. A step that was editing a
  // prefab returns here, because EditWorld below would switch to world editing.
  if (m_curPrefabID.IsValid()) {
    QEB_ASSERT(m_pCurPrefabRoot != nullptr);
    if (m_pCurPrefabRoot) pWorld->EditPrefab(m_curPrefabID, *m_pCurPrefabRoot);
    if (m_bEditingPrefab) return true;
  }
  pWorld->EditWorld();
  return true;
}
