/*
 * Grows a level's random pieces through a state machine. Update moves the states on from frame to
 * frame, while StartJob runs the two long jobs, preloading and generating, on a worker thread or,
 * in the editor, inside the call. SetTheme, RequestGeneration and RequestClear do nothing unless
 * the state is idle, and a job sets idle as its last step. A generation places an origin piece for
 * a start node, hangs chains of pieces on its branches, then resolves dressings and decals. These
 * steps share WS_RandomGenInfo and two lists of tried nodes, so only one generation may run at a
 * time.
 */
#include "common/worldsystem/WS_RandomGenerator.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_FixedNodeList.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RandomGenInfo.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeBranch.h"
#include "common/worldsystem/WS_SGNodeDecal.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

namespace {

// Sort keys no larger than this, with either sign, count as not yet assigned in AssignSortKeys.
constexpr float kSortKeyEpsilon = 1.1920929e-7f;

// Used only by the generating thread.
WS_FixedNodeList<WS_SGNodeBase> g_TriedBranches;
// Emptied for each ConnectBranch call, so every variant tried starts with a fresh list;
// g_TriedBranches is emptied once per GenerateNode call and lasts through all attempts at that
// piece.
WS_FixedNodeList<WS_SGNodeBase> g_TriedPlacements;

// Null when the piece is null, has no random node or shows no child, so callers have to test the
// result.
WS_SGNodeBase* ShownChild(const WS_SGNodePrefabRandom* pPiece) {
  const WS_SGNodeRandom* pRandom = pPiece ? pPiece->GetRandomNode() : nullptr;
  return pRandom ? pRandom->GetCurrentlyActiveChild() : nullptr;
}

bool ShowsBuilding(const WS_SGNodePrefabRandom* pPiece) {
  const WS_SGNodeBase* pShown = ShownChild(pPiece);
  return pShown && pShown->GetID().Type == WS_TYPE_NODE_PREFAB_BUILDING;
}

}  // namespace

// Reset leaves the state idle, so the uninitialised state has to be set after it; in the other
// order the generator would start out idle.
WS_RandomGenerator::WS_RandomGenerator() : XTThread("XTThread_Generic") {
  Reset();
  SetState(WS_RG_UNINITIALISED);
}

// The worker reads the scene graph pointer during a run, so the wait has to come before the
// pointers are cleared.
WS_RandomGenerator::~WS_RandomGenerator() {
  WaitForRun();
  m_pSceneGraph = nullptr;
  m_pPendingSceneGraph = nullptr;
}

WS_RandomGenerator* WS_RandomGenerator::GetInstance() { return &WS_System::GetInstance()->GetRandomGenerator(); }

// Without a world system the answer is false, and jobs then go to the worker thread.
bool WS_RandomGenerator::IsEditorMode() const {
  const WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && pWorld->IsEditorMode();
}

// Updates the whole level graph, not just the piece in hand. The placement code calls it after
// moving, turning or switching a piece and before testing it, so that the test works on current
// transforms.
void WS_RandomGenerator::UpdateLevel() {
  const uint32_t uFlags = WS_SGFLAG_ALL;
  WS_System::GetInstance()->GetLevelSceneGraph().UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
}

// The acquire load pairs with the release store in OnExit: once the flag reads false, the caller
// also sees what the worker wrote before it left.
void WS_RandomGenerator::WaitForRun() {
  while (m_bRunning.load(std::memory_order_acquire)) XTThread::Sleep(0);
}

// Runs the job that the current state names, so the caller must set that state first; Run does
// nothing in a state other than preloading or generating.
void WS_RandomGenerator::StartJob() {
  if (IsEditorMode()) {
    Run(nullptr);
    return;
  }
  // The run before must have left the thread object before it starts again.
  WaitForRun();
  const uint8_t uJob = GetState();
  // Raised before Start, because a short run may reach OnExit before Start returns. Raising it
  // afterwards would overwrite that clear, and the next WaitForRun would never end.
  m_bRunning.store(true, std::memory_order_release);
  Start(nullptr);
  // No handle while the job's state still stands: the run never began (a
  // run clears the handle only after it has left the job's state). The
  // thread object reported it; the job runs here so that the state machine
  // does not wait for ever.
  if (GetThreadHandle() == 0 && GetState() == uJob) {
    // No run will reach OnExit here, so the flag is lowered by hand before the job runs on the
    // calling thread.
    m_bRunning.store(false, std::memory_order_release);
    Run(nullptr);
  }
}

void WS_RandomGenerator::OnExit() { m_bRunning.store(false, std::memory_order_release); }

void WS_RandomGenerator::Initialise() {
  if (m_bInitialised) return;
  SetPriority(280);
  SetAffinity(2);
  m_bInitialised = true;
  SetState(WS_RG_PRELOADING);
  StartJob();
}

// Loads a theme, or puts the request off until the preload has ended. A request made in a state
// other than idle is dropped and not remembered.
void WS_RandomGenerator::SetTheme(const char* pszTheme) {
  if (GetState() != WS_RG_IDLE) return;
  // A copy, because ApplyRequestedTheme passes in the text of m_RequestedTheme itself, which is
  // assigned again further down.
  const WSRM_String name(pszTheme ? pszTheme : "");
  if (!m_bInitialised) {
    // The preload comes first; the theme follows once it has ended.
    m_RequestedTheme = name;
    m_bThemeDeferred = true;
    Initialise();
    // In the editor the preload has already finished inside Initialise and the load goes straight
    // on. Otherwise the worker is usually still busy, and Update applies the deferred theme once
    // the state is idle.
    if (GetState() != WS_RG_IDLE) return;
  }
  m_bThemeDeferred = false;
  // Decided before m_CurrentTheme is overwritten. Going from theme A to B keeps A in
  // m_PreviousTheme and unloads it first; a first theme, or the same one again, goes straight to
  // loading.
  if (!m_CurrentTheme.IsEmpty() && m_CurrentTheme != name) {
    SetState(WS_RG_UNLOAD_THEME);
    m_PreviousTheme = m_CurrentTheme;
  } else {
    SetState(WS_RG_LOADING_THEME);
  }
  m_RequestedTheme = name;
  m_CurrentTheme = name;
  const bool bSynchronous = IsEditorMode();
  m_ResourceManager.LoadTheme(name.c_str(), bSynchronous);
  if (bSynchronous) SetState(WS_RG_IDLE);
}

bool WS_RandomGenerator::ApplyRequestedTheme() {
  if (m_RequestedTheme == m_CurrentTheme) return false;
  SetTheme(m_RequestedTheme.c_str());
  return true;
}

// Takes the given seed as it is, while -1 asks for a random one. A drawn seed lies between 0 and
// 32766: a draw of 40000 gives 7233, and 32767 gives 0.
void WS_RandomGenerator::SetSeed(int32_t iSeed) {
  WS_WorldInfo& info = WS_System::GetInstance()->GetWorldInfo();
  if (iSeed != -1) {
    info.m_uSeed = static_cast<uint32_t>(iSeed);
    return;
  }
  // The draw belongs to the logic whatever update asks for it. Without a
  // task manager there is no logic to keep in step: the unchecked draw.
  uint32_t uDraw = 0;
  if (TaskManager::GetInstance()) {
    const TaskManager::UpdateTypeScope logical(TaskManager::kUpdateLogical);
    uDraw = QebLogicalRandom();
  } else {
    uDraw = QebUncheckedRandom();
  }
  info.m_uSeed = uDraw % 32767u;
}

void WS_RandomGenerator::RequestGeneration(WS_SceneGraph* pGraph, const WS_RandomGenSettings& settings,
                                           bool bClearFirst) {
  // Without a theme, or while other work is under way, the request is dropped without a word; the
  // caller has to ask again.
  if (m_CurrentTheme.IsEmpty() || GetState() != WS_RG_IDLE) return;
  m_pSceneGraph = pGraph;
  if (bClearFirst && m_ResourceManager.GetPlacedCount() != 0) {
    // ClearStep sets m_pSceneGraph to null, so the target graph is kept here until Update puts it
    // back after the clear.
    m_pPendingSceneGraph = pGraph;
    SetState(WS_RG_CLEAR_THEN_GENERATE);
  } else {
    SetState(WS_RG_GENERATE_REQUESTED);
  }
  m_fLowSortCount = 0.0f;
  m_fHighSortCount = 0.0f;
  m_Settings = settings;
  m_bRegenerateRequested = false;
  m_PendingWorld = m_CurrentTheme;
}

// Reports the world noted by RequestGeneration to the resource manager once; the name is emptied
// at the end, so further calls do nothing until the next request.
void WS_RandomGenerator::ClearPendingWorld() {
  if (m_PendingWorld.IsEmpty()) return;
  m_ResourceManager.SetHandedOverWorld(m_PendingWorld.c_str());
  m_ResourceManager.NoteHandOver();
  WS_Report(20, "WS_RandomGenerator: the generated world of theme %s is handed over", m_PendingWorld.c_str());
  m_PendingWorld.Clear();
}

void WS_RandomGenerator::RequestClear(WS_SceneGraph* pGraph) {
  if (GetState() != WS_RG_IDLE) return;
  m_pSceneGraph = pGraph;
  SetState(WS_RG_CLEAR_REQUESTED);
}

// Only notes the work: the name moves to m_PreviousTheme for Update to unload, and the empty
// current theme then makes Update go idle rather than on to loading.
void WS_RandomGenerator::UnloadTheme() {
  m_PreviousTheme = m_CurrentTheme;
  m_CurrentTheme.Clear();
  SetState(WS_RG_UNLOAD_THEME);
}

// Unlike UnloadTheme this releases within the call and leaves the state alone. The name is cleared
// last because the release still needs it.
void WS_RandomGenerator::ReleaseThemeResources() {
  m_ResourceManager.UnloadThemeResources(m_CurrentTheme.c_str());
  m_CurrentTheme.Clear();
}

void WS_RandomGenerator::Reset() {
  m_pSceneGraph = nullptr;
  m_CurrentTheme.Clear();
  m_PreviousTheme.Clear();
  m_PendingWorld.Clear();
  m_bRegenerateRequested = false;
  SetState(WS_RG_IDLE);
  m_fLowSortCount = 0.0f;
  m_fHighSortCount = 0.0f;
}

void WS_RandomGenerator::ClearGenerated() {
  m_ResourceManager.ClearPlacedNodes();
  m_ProcessedStartNodes.clear();
}

// Does what ClearGenerated does and also lets go of the scene graph, so a caller that goes on to
// generate has to set the graph again.
void WS_RandomGenerator::ClearStep() {
  m_ResourceManager.ClearPlacedNodes();
  m_ProcessedStartNodes.clear();
  m_pSceneGraph = nullptr;
}

// Handles one state per call. A clear followed by a generation therefore takes two calls: the
// first clears and restores the graph, the second starts the job.
void WS_RandomGenerator::Update() {
  switch (GetState()) {
    case WS_RG_LOADING_THEME:
      // True from FinaliseStep means that loading work remains, so the state stands and the next
      // call takes another step.
      if (!m_ResourceManager.FinaliseStep()) SetState(WS_RG_IDLE);
      break;
    case WS_RG_IDLE:
      if (m_bThemeDeferred) ApplyRequestedTheme();
      break;
    case WS_RG_GENERATE_REQUESTED:
      if (!m_pSceneGraph) break;
      // The table is filled and the state set before the job starts: the worker draws from the
      // table, and Run picks its job by the state.
      WS_RandomTable::GetInstance()->Fill(WS_System::GetInstance()->GetWorldInfo().m_uSeed);
      SetState(WS_RG_GENERATING);
      StartJob();
      if (AreGenerationsAwaited()) {
        // Holds the frame until the generation ends, but only up to a limit. Past it the worker
        // runs on and later calls find the generating state, which needs nothing from them.
        const uint64_t uGiveUpMs = QebGetTimeMs() + kGenerationAwaitMs;
        while (IsWorkerRunning() && QebGetTimeMs() < uGiveUpMs) XTThread::Sleep(1);
        if (IsWorkerRunning())
          WS_Report(30, "WS_RandomGenerator: the generation has not ended in %u s: the frames go on without it",
                    static_cast<unsigned>(kGenerationAwaitMs / 1000));
      }
      break;
    case WS_RG_CLEAR_REQUESTED:
      ClearStep();
      SetState(WS_RG_IDLE);
      break;
    case WS_RG_CLEAR_THEN_GENERATE:
      ClearStep();
      m_pSceneGraph = m_pPendingSceneGraph;
      m_pPendingSceneGraph = nullptr;
      SetState(WS_RG_GENERATE_REQUESTED);
      break;
    case WS_RG_UNLOAD_THEME:
      ClearStep();
      m_ResourceManager.UnloadThemeResources(m_PreviousTheme.c_str());
      m_PreviousTheme.Clear();
      // SetTheme has already asked for the new theme's load, so after unloading the old one only
      // the finalising steps are left.
      SetState(m_CurrentTheme.IsEmpty() ? WS_RG_IDLE : WS_RG_LOADING_THEME);
      break;
    default:
      break;
  }
}

// The body of a job, on the worker or on the calling thread.
void WS_RandomGenerator::Run(void* /*pData*/) {
  switch (GetState()) {
    case WS_RG_PRELOADING: {
      WSRM_System* pResources = WSRM_System::PeekInstance();
      if (pResources) {
        const WSRM_ThemeManager& themes = pResources->GetThemeManager();
        for (uint32_t i = 0; i < themes.GetLoopCount(); ++i)
          if (const char* pszName = themes.GetThemeName(i); pszName && *pszName) {
            const WSRM_String name(pszName);
            PreloadRandomGroups(name.c_str());
          }
      }
      // m_bInitialised was set by Initialise before the run began: the
      // main thread reads it while the worker preloads.
      SetState(WS_RG_IDLE);
      break;
    }
    case WS_RG_GENERATING:
      GenerateWorld(m_pSceneGraph);
      // Cleared and counted before the state goes idle. Once idle, RequestGeneration may store a
      // new graph, which a later clear here would wipe out.
      m_pSceneGraph = nullptr;
      m_uGenerations.fetch_add(1, std::memory_order_acq_rel);
      SetState(WS_RG_IDLE);
      break;
    default:
      break;
  }
}

// Creates one random node for each random group that belongs to the theme. A missing resource
// system or an unknown theme name ends the call with nothing created.
void WS_RandomGenerator::PreloadRandomGroups(const char* pszTheme) {
  WSRM_System* pResources = WSRM_System::PeekInstance();
  WSRM_Theme* pTheme = pResources ? pResources->GetThemeManager().FindThemeByName(pszTheme) : nullptr;
  if (!pTheme) return;
  WS_System* pWorld = WS_System::GetInstance();
  WSRM_Manager& prefabs = pResources->GetManager(RM_TYPE_PREFAB);
  for (uint32_t uSlot = 0; uSlot < prefabs.GetSlotCount(); ++uSlot) {
    // The type sits in the upper 16 bits of the ID and the slot in the lower, so this holds for
    // slots below 65536. The type of the resource found is compared as well, so a slot with
    // another kind of prefab is passed over.
    WSRM_Resource* pResource = prefabs.GetByID((static_cast<uint32_t>(RM_TYPE_PREFAB_RANDOM_GROUP) << 16) | uSlot);
    if (!pResource || pResource->GetID().GetType() != RM_TYPE_PREFAB_RANDOM_GROUP ||
        pResource->GetThemeID() != pTheme->GetID())
      continue;
    WS_RandomResourceDef def;
    def.m_Filename = WS_RandomResourceManager::GroupNameOf(*pResource).c_str();
    def.m_SpawnProbability = 1.0f;
    m_ResourceManager.CreateRandomNode(pszTheme, def, true, false, true);
    if (WS_System::NodeLoadNotify pfnNotify = pWorld->GetNodeLoadNotify()) pfnNotify();
  }
}

// An FNV-1a hash over the nodes in visiting order, so two trees agree only if their nodes also
// come in the same order. Raw bytes are mixed: the smallest difference in a float changes the
// result, and so does 0.0 against -0.0.
uint32_t WS_RandomGenerator::TreeChecksum(WS_SceneGraph& graph) {
  uint32_t uHash = 2166136261u;
  const auto mix = [&uHash](const void* pData, size_t uBytes) {
    const auto* p = static_cast<const uint8_t*>(pData);
    for (size_t i = 0; i < uBytes; ++i) uHash = (uHash ^ p[i]) * 16777619u;
  };
  WS_VisitNodesOfClass<WS_SGNodeBase>(
      &graph,
      [&](WS_SGNodeBase* pNode) {
        // The terminating zero is mixed in too, which marks where the name ends and the ID begins.
        mix(pNode->GetName(), std::strlen(pNode->GetName()) + 1);
        const uint32_t uId = pNode->GetID().ToU32();
        mix(&uId, sizeof uId);
        const XVector3f position = pNode->GetFinalPosition();
        const float afValues[3] = {position.x, position.y, pNode->GetAngle()};
        mix(afValues, sizeof afValues);
        const int32_t iPriority = pNode->GetRenderPriority();
        mix(&iPriority, sizeof iPriority);
        if (auto* pPiece = dynamic_cast<WS_SGNodePrefabRandom*>(pNode)) {
          const uint32_t uShown = WS_RandomResourceManager::ShownResource(pPiece);
          mix(&uShown, sizeof uShown);
        }
      },
      [](WS_SGNodeBase*) { return true; });
  return uHash;
}

// Gives whole degrees from -iMaxDegrees up to iMaxDegrees - 1. With a limit of 15, a draw of 47
// gives 47 % 30 - 15 = 2, and a draw of 29 gives 14, the largest turn.
int32_t WS_RandomGenerator::RandomRotation(uint32_t uDraw, int32_t iMaxDegrees) {
  if (iMaxDegrees <= 0) return 0;
  return static_cast<int32_t>(uDraw % (2u * static_cast<uint32_t>(iMaxDegrees))) - iMaxDegrees;
}

void WS_RandomGenerator::GenerateWorld(WS_SceneGraph* pGraph) {
  QEB_ASSERT(pGraph && "aSceneGraph");
  WS_RandomGenInfo::Reset();
  m_Stats = Stats{};
  WS_System* pWorld = WS_System::GetInstance();
  const auto accept = [](WS_SGNodeBase* p) { return p->IsActive() && !p->IsInvisible(); };
  // Placed pieces can bring start nodes of their own, so the visit is repeated until a pass finds
  // none that is new.
  for (bool bGrew = true; bGrew;) {
    bGrew = WS_VisitNodesOfType(
        WS_TYPE_NODE_RANDOM_START, &pWorld->GetLevelSceneGraph(),
        [this](WS_SGNodeBase* pNode) {
          QEB_ASSERT(pNode && "aNode");
          auto* pStart = static_cast<WS_SGNodeRandomStart*>(pNode);
          ProcessStartNode(pStart);
          // Noted even when ProcessStartNode turned the node down or placed nothing; otherwise the
          // filter would offer it again on each pass and the loop would not end.
          m_ProcessedStartNodes.push_back(pStart);
        },
        [&](WS_SGNodeBase* p) {
          if (!accept(p)) return false;
          if (p->GetID().Type != WS_TYPE_NODE_RANDOM_START) return true;
          for (const WS_SGNodeRandomStart* pDone : m_ProcessedStartNodes)
            if (pDone == p) return false;
          return true;
        });
  }
  // Dressings wait until the chains are complete, so that those inside placed pieces are found
  // too. Decals come after them for the same reason, as a dressing may bring in a piece with
  // decals.
  WS_VisitNodesOfType(
      WS_TYPE_NODE_DRESSING, &pWorld->GetLevelSceneGraph(),
      [this](WS_SGNodeBase* pNode) {
        QEB_ASSERT(pNode && "aNode");
        ResolveDressing(static_cast<WS_SGNodeDressing*>(pNode));
      },
      accept);
  WS_VisitNodesOfType(
      WS_TYPE_NODE_DECAL, &pWorld->GetLevelSceneGraph(),
      [this](WS_SGNodeBase* pNode) {
        QEB_ASSERT(pNode && "aNode");
        ResolveDecal(static_cast<WS_SGNodeDecal*>(pNode));
      },
      accept);
  pWorld->SetRandomGenOutputPending();
}

// Places the origin piece and then the chains, each going on from the last piece of the one
// before. A start node meant for a larger map than the settings ask for grows nothing.
void WS_RandomGenerator::ProcessStartNode(WS_SGNodeRandomStart* pStart) {
  if (!pStart || pStart->GetRandomMapSize() > m_Settings.m_eRandomMapSize) return;
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  info.m_fBranchTolerance = pStart->GetBranchNodeTolerance();
  info.m_fPlacementTolerance = pStart->GetPlacementNodeTolerance();
  info.m_pStartNode = pStart;
  WS_SGNodePrefabRandom* pOrigin = GenerateNode(nullptr);
  if (!pOrigin) return;
  int32_t& iOriginPriority = WS_RandomGenInfo::OriginRenderPriority();
  pOrigin->SetRenderPriority(iOriginPriority, false);
  iOriginPriority += 1;
  // Origins take rising priorities up to kMaxChainPriority. From there on they share that value,
  // and sort keys tell them apart.
  if (iOriginPriority > kMaxChainPriority) {
    iOriginPriority = kMaxChainPriority;
    m_fHighSortCount += 1.0f;
    AssignSortKeys(pOrigin, m_fHighSortCount);
  }
  WS_SGNodePrefabRandom* pPrevious = pOrigin;
  for (const WS_RandomChain& chain : pStart->GetChains()) {
    pPrevious = ProcessChain(chain, pPrevious);
    if (!pPrevious) break;
  }
}

// Returns the last piece placed, or null when the chain is disabled or a step fails; null also
// ends the start node's remaining chains. An enabled chain without steps hands pPrevious back
// unchanged.
WS_SGNodePrefabRandom* WS_RandomGenerator::ProcessChain(const WS_RandomChain& chain,
                                                        WS_SGNodePrefabRandom* pPrevious) {
  if (!chain.m_Enabled) return nullptr;
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  for (const WS_RandomResourceDef& step : chain.m_Steps) {
    info.m_vDirection[0] = chain.m_vDirection[0];
    info.m_vDirection[1] = chain.m_vDirection[1];
    info.m_pRandomResource = &step;
    info.m_iMaxAngleVariation = chain.m_MaxAngleVariation;
    pPrevious = GenerateNode(pPrevious);
    if (!pPrevious) return nullptr;
  }
  return pPrevious;
}

// Makes one piece: the origin when pPrevious is null, otherwise the next link on one of its
// branches. Null may simply mean that the spawn chance failed. A piece that does not fit is given
// back and another tried, within the two limits below.
WS_SGNodePrefabRandom* WS_RandomGenerator::GenerateNode(WS_SGNodePrefabRandom* pPrevious) {
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  WS_SGNodeRandomStart* pStart = info.m_pStartNode;
  float fProbability = 0.0f;
  if (pPrevious) {
    QEB_ASSERT(info.m_pRandomResource && "currentInfo.m_pRandomResource");
    if (info.m_pRandomResource) fProbability = info.m_pRandomResource->m_SpawnProbability;
  } else {
    QEB_ASSERT(pStart && "currentInfo.m_pStartNode");
    if (pStart) fProbability = pStart->GetOriginNodeDef().m_SpawnProbability;
  }
  if (!pStart || (pPrevious && !info.m_pRandomResource) || !WS_RandomChance(fProbability)) return nullptr;
  g_TriedBranches.Clear();
  int32_t iAttempts = kNodeAttempts;
  int32_t iRepeats = kNodeRepeats;
  // Two budgets bound the loop: a piece that fails to connect costs an attempt, while drawing a
  // branch that was already tried costs a repeat. Without the second, a piece with few matching
  // branches could be drawn from for ever.
  while (iAttempts > 0 && iRepeats > 0) {
    WS_SGNodeBase* pBranch = nullptr;
    if (pPrevious) {
      WS_SGNodeRandom* pPreviousRandom = pPrevious->GetRandomNode();
      WS_SGNodeBranch* pPicked =
          pPreviousRandom ? pPreviousRandom->PickBranchInDirection(info.m_vDirection, info.m_fBranchTolerance, 0.5f)
                          : nullptr;
      if (!pPicked) return nullptr;
      if (g_TriedBranches.Contains(pPicked)) {
        --iRepeats;
        continue;
      }
      g_TriedBranches.Add(pPicked);
      pPicked->PickRandomGroup();
      pBranch = pPicked;
    } else {
      info.m_pRandomResource = &pStart->GetOriginNodeDef();
      info.m_iMaxAngleVariation = pStart->GetOriginNodeMaxAngleVariation();
      const bool bSpecified = !info.m_pRandomResource->m_Filename.IsEmpty();
      QEB_ASSERT(bSpecified && "currentInfo.m_pRandomResource->IsSpecified()");
      if (!bSpecified) return nullptr;
    }
    // Kept for the whole attempt, because ReleaseNode is given the same theme and definition that
    // the node was created with.
    const WS_RandomResourceDef def = m_ResourceManager.SelectResourceDef(*info.m_pRandomResource, pBranch);
    WS_SGNodePrefabRandom* pNode = m_ResourceManager.CreateRandomNode(m_CurrentTheme.c_str(), def, false, false, false);
    QEB_ASSERT(pNode && "newNodeRandom");
    if (!pNode) return nullptr;
    ++m_Stats.uPiecesTried;
    if (!pNode->GetRandomNode()) {
      QEB_ASSERT(0 && "debugStatus");
      // Given back, so that no piece without a random node stays out.
      m_ResourceManager.ReleaseNode(m_CurrentTheme.c_str(), def, pNode);
      return nullptr;
    }
    QEB_ASSERT(info.m_iMaxAngleVariation >= 0 && "maxAngleVariationDeg >= 0");
    if (info.m_iMaxAngleVariation > 0) {
      // The turn comes before ConnectNode, so that the placement tests see the piece as rotated.
      const float fAngle =
          static_cast<float>(RandomRotation(WS_RandomTable::GetInstance()->Next(), info.m_iMaxAngleVariation));
      if (fAngle != pNode->GetAngle()) pNode->SetAngle(fAngle);
    }
    bool bOk = ConnectNode(pBranch, pNode, pPrevious, info.m_vDirection);
    // Asked only after ConnectNode, which settles the variant shown. With buildings switched off,
    // a building that fits is still refused and costs an attempt. The priority here replaces the
    // one from ConnectBranch; for an origin, ProcessStartNode later sets the piece's own priority
    // again, but not the shown child's.
    if (ShowsBuilding(pNode)) {
      if (!m_Settings.m_bBuildings) bOk = false;
      pNode->SetRenderPriority(kBuildingPriority, false);
      ShownChild(pNode)->SetRenderPriority(kBuildingPriority, false);
    }
    if (!bOk) {
      m_ResourceManager.ReleaseNode(m_CurrentTheme.c_str(), def, pNode);
      --iAttempts;
      continue;
    }
    if (IsEditorMode()) {
      WSRM_String name(pStart->GetName());
      name += " origin node ";
      pNode->SetName(name.c_str());
    }
    UpdateLevel();
    m_ResourceManager.OnNodePlaced(pNode);
    return pNode;
  }
  return nullptr;
}

// Tries the piece's variants until one fits. On failure the piece keeps the last variant and
// position tried, which is why the caller releases it.
bool WS_RandomGenerator::ConnectNode(WS_SGNodeBase* pBranch, WS_SGNodePrefabRandom* pNode,
                                     WS_SGNodePrefabRandom* pPrevious, const float afDirection[2]) {
  UpdateLevel();
  if (!pNode->PickNextVariant()) return false;
  // A unique resource is refused once the count exceeds 1; a count of exactly 1 still passes.
  if (WS_RandomResourceManager::IsShownUnique(pNode) &&
      m_ResourceManager.CountPlacedWithResource(XID::FromU32(WS_RandomResourceManager::ShownResource(pNode))) > 1)
    return false;
  // A building takes over the angle of the piece before it, which discards the random turn from
  // GenerateNode.
  if (pPrevious && ShowsBuilding(pNode) && pPrevious->GetAngle() != pNode->GetAngle())
    pNode->SetAngle(pPrevious->GetAngle());
  UpdateLevel();
  std::map<uint32_t, int32_t> counts;
  const std::multimap<int32_t, uint32_t> order = m_ResourceManager.BuildVariantOrder(pNode, counts);
  uint32_t uK = 0;
  // A multimap runs through its keys in ascending order, so variants with the lowest count come
  // first. uK is the position in that order and moves on after each failure.
  for (const auto& [iCount, uId] : order) {
    if (WS_RandomResourceManager::ShownResource(pNode) != uId) m_ResourceManager.SelectVariant(pNode, uK);
    UpdateLevel();
    const bool bOk = pPrevious ? ConnectBranch(pBranch, pPrevious, pNode, afDirection) : PlaceOrigin(pNode);
    if (bOk) return true;
    ++uK;
  }
  return false;
}

// Sets the origin piece on the start node, using a placement that faces away from the first
// enabled chain that has a match. For a chain towards (1, 0) the search goes towards (-1, 0),
// leaving the chain's side open.
bool WS_RandomGenerator::PlaceOrigin(WS_SGNodePrefabRandom* pNode) {
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  WS_SGNodeRandomStart* pStart = info.m_pStartNode;
  WS_SGNodeRandom* pRandom = pNode->GetRandomNode();
  if (!pStart || !pRandom) return false;
  WS_SGNodePlacement* pPlacement = nullptr;
  for (const WS_RandomChain& chain : pStart->GetChains()) {
    if (!chain.m_Enabled) continue;
    const float afAway[2] = {-chain.m_vDirection[0], -chain.m_vDirection[1]};
    pPlacement = pRandom->PickPlacementInDirection(afAway, info.m_fPlacementTolerance, 0.5f);
    if (pPlacement) break;
  }
  // With no match for the chains, a placement facing down is tried. If that fails too, the piece
  // keeps its own origin and is still tested.
  if (!pPlacement) {
    const float afDown[2] = {0.0f, -1.0f};
    pPlacement = pRandom->PickPlacementInDirection(afDown, info.m_fPlacementTolerance, 0.5f);
  }
  if (pPlacement) {
    const XVector3f p = pPlacement->GetPosition3D();
    pNode->SetOrigin(p.x, p.y, p.z);
  }
  pNode->SetPosition3D(pStart->GetFinalPosition());
  UpdateLevel();
  ++m_Stats.uPlacementsTested;
  return m_ResourceManager.CheckPlacement(pNode, nullptr);
}

// Joins a placement of the new piece to the branch of the previous one, trying different
// placements until CheckPlacement accepts one. As in GenerateNode, tests and repeated draws have
// separate limits.
bool WS_RandomGenerator::ConnectBranch(WS_SGNodeBase* pBranch, WS_SGNodePrefabRandom* pPrevious,
                                       WS_SGNodePrefabRandom* pNode, const float afDirection[2]) {
  QEB_ASSERT(pBranch && "lastBranchNode");
  QEB_ASSERT(pNode && "newNode");
  QEB_ASSERT(pPrevious && "oldNode");
  QEB_ASSERT(pNode != pPrevious && "newNode != oldNode");
  if (!pNode || !pBranch || !pPrevious) return false;
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  g_TriedPlacements.Clear();
  int32_t iPlacements = 0;
  int32_t iRepeats = 0;
  bool bResult = false;
  const float afAway[2] = {-afDirection[0], -afDirection[1]};
  while (iPlacements < kPlacementTries && iRepeats < kPlacementRepeats) {
    WS_SGNodeRandom* pRandom = pNode->GetRandomNode();
    WS_SGNodePlacement* pPlacement =
        pRandom ? pRandom->PickPlacementInDirection(afAway, info.m_fPlacementTolerance, 0.5f) : nullptr;
    if (!pPlacement) return bResult;
    if (g_TriedPlacements.Contains(pPlacement)) {
      ++iRepeats;
      continue;
    }
    g_TriedPlacements.Add(pPlacement);
    const XVector3f p = pPlacement->GetPosition3D();
    const WS_SGNodeBase* pShown = ShownChild(pNode);
    const XMatrix4f m = pShown ? pShown->GetWorldMatrix() : XMatrix4f::c_Identity;
    // Turns the placement by the shown child's matrix but leaves out the translation, since the
    // origin is an offset within the piece. With m12 = 1, m21 = -1, m33 = 1 and the rest 0, the
    // point (2, 0, 0) becomes (0, 2, 0).
    pNode->SetOrigin(m.m11 * p.x + m.m21 * p.y + m.m31 * p.z, m.m12 * p.x + m.m22 * p.y + m.m32 * p.z,
                     m.m13 * p.x + m.m23 * p.y + m.m33 * p.z);
    pNode->SetPosition3D(pBranch->GetFinalPosition());
    const float fDx = afDirection[0], fDy = afDirection[1];
    const int32_t iPrevious = pPrevious->GetRenderPriority();
    int32_t iPriority = 0;
    // Pieces going up or left are ranked one below the previous piece, those going down or right
    // one above. The vertical part is checked first. A direction such as (0.7, 0.7) passes none of
    // the tests and keeps 0.
    if (fDy > 0.75f)
      iPriority = iPrevious - 1;
    else if (-fDy > 0.75f)
      iPriority = iPrevious + 1;
    else if (-fDx > 0.75f)
      iPriority = iPrevious - 1;
    else if (fDx > 0.75f)
      iPriority = iPrevious + 1;
    // Priorities stay between 0 and kMaxChainPriority. A piece pushed past either end gets the end
    // value, and sort keys separate it from the others there.
    if (iPriority > kMaxChainPriority) {
      iPriority = kMaxChainPriority;
      m_fHighSortCount += 1.0f;
      AssignSortKeys(pNode, m_fHighSortCount);
    } else if (iPriority < 0) {
      iPriority = 0;
      m_fLowSortCount += 1.0f;
      AssignSortKeys(pNode, m_fLowSortCount);
    }
    pNode->SetRenderPriority(iPriority, false);
    if (WS_SGNodeBase* pShownChild = ShownChild(pNode)) pShownChild->SetRenderPriority(iPriority, false);
    UpdateLevel();
    bResult = m_ResourceManager.CheckPlacement(pNode, nullptr);
    ++m_Stats.uPlacementsTested;
    ++iPlacements;
    if (bResult) return true;
  }
  return bResult;
}

// The counter is a reference, so numbering carries on from piece to piece. Callers add 1
// beforehand: from 0, the first texture gets 2 and the second 3, and the next piece starts at 5.
// Nodes that already have a key are not accepted.
void WS_RandomGenerator::AssignSortKeys(WS_SGNodeBase* pNode, float& fCounter) {
  WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
      pNode,
      [&fCounter](WS_SGNodeTexture* pTexture) {
        fCounter += 1.0f;
        pTexture->SetSortKey(fCounter);
      },
      [](WS_SGNodeBase* p) { return std::fabs(p->GetSortKey()) <= kSortKeyEpsilon; });
}

// Replaces a dressing's random group with one placed piece, always in variant 0. There is a single
// try: if the check against the parent fails, the piece is released and the dressing stays without
// one.
void WS_RandomGenerator::ResolveDressing(WS_SGNodeDressing* pDressing) {
  if (!pDressing || !pDressing->HasRandomGroups()) return;
  pDressing->PickRandomGroup();
  pDressing->SetFlags(WS_SGFLAG_ALL);
  if (WS_SceneGraph* pGraph = pDressing->GetSceneGraph()) pGraph->SetDirty();
  const WS_RandomResourceDef def = pDressing->GetCurrentRandomGroup();
  WS_SGNodePrefabRandom* pNode = m_ResourceManager.CreateRandomNode(m_CurrentTheme.c_str(), def, false, false, false);
  QEB_ASSERT(pNode && "nodeRandom");
  if (!pNode) return;
  WS_SGNodeBase* pParent = pDressing->GetParent();
  WSRM_String name(pParent ? pParent->GetName() : "");
  name += " DN ";
  name += pNode->GetName();
  pNode->SetName(name.c_str());
  m_ResourceManager.SelectVariant(pNode, 0);
  WS_SGNodePlacement* pPlacement = nullptr;
  if (WS_SGNodeRandom* pRandom = pNode->GetRandomNode()) {
    const float afDown[2] = {0.0f, -1.0f};
    const float afUp[2] = {0.0f, 1.0f};
    // The search widens in steps: downwards with limits of 0.5, downwards with 0, then upwards
    // with 0. If nothing matches, the piece keeps its own origin.
    pPlacement = pRandom->PickPlacementInDirection(afDown, 0.5f, 0.5f);
    if (!pPlacement) pPlacement = pRandom->PickPlacementInDirection(afDown, 0.0f, 0.0f);
    if (!pPlacement) pPlacement = pRandom->PickPlacementInDirection(afUp, 0.0f, 0.0f);
  }
  if (pPlacement) {
    const XVector3f p = pPlacement->GetPosition3D();
    pNode->SetOrigin(p.x, p.y, p.z);
  }
  pNode->SetPosition3D(pDressing->GetFinalPosition());
  // The world angle includes the turn of the dressing's parents, in line with the final position
  // above.
  pNode->SetAngle(pDressing->GetWorldAngle());
  UpdateLevel();
  if (m_ResourceManager.CheckDressingPlacement(pNode, pParent)) {
    m_ResourceManager.OnNodePlaced(pNode);
    pNode->SetRenderPriority(kDressingPriority, false);
  } else {
    m_ResourceManager.ReleaseNode(m_CurrentTheme.c_str(), def, pNode);
  }
}

// Works like ResolveDressing, but without a placement search or a fit check, so a piece that was
// created stays.
void WS_RandomGenerator::ResolveDecal(WS_SGNodeDecal* pDecal) {
  if (!pDecal || !pDecal->HasRandomGroups()) return;
  pDecal->PickRandomGroup();
  pDecal->SetFlags(WS_SGFLAG_ALL);
  if (WS_SceneGraph* pGraph = pDecal->GetSceneGraph()) pGraph->SetDirty();
  const WS_RandomResourceDef def = pDecal->GetCurrentRandomGroup();
  WS_SGNodePrefabRandom* pNode = m_ResourceManager.CreateRandomNode(m_CurrentTheme.c_str(), def, false, false, false);
  QEB_ASSERT(pNode && "nodeRandom");
  if (!pNode) return;
  m_ResourceManager.SelectVariant(pNode, 0);
  pNode->SetPosition3D(pDecal->GetFinalPosition());
  pNode->SetAngle(pDecal->GetWorldAngle());
  pNode->SetRenderPriority(kDecalPriority, false);
  if (auto* pTexture = dynamic_cast<WS_SGNodeTexture*>(ShownChild(pNode))) pTexture->GetTexture();
  UpdateLevel();
  const WS_Rect& bounds = pDecal->GetBounds();
  // The decal's bounds give the size limit, with y pointing up: Left -2, Right 3, Bottom 1 and Top
  // 4 allow 5 by 3. The level is updated again afterwards because the limit may change the piece.
  pNode->LimitTextureSizes(bounds.Right - bounds.Left, bounds.Top - bounds.Bottom);
  UpdateLevel();
}
