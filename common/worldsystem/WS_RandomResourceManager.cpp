/*
 * Keeps, by theme and group name, a loaded template with the pieces cloned from it, plus one list
 * of the pieces now placed. BuildGroup loads a template and StoreGroup files it; CreateRandomNode
 * then hands out a piece, and ReleaseNode or ClearPlacedNodes takes it back, keeping list and
 * records in step. SelectVariant, the placement checks and OnNodePlaced look at a piece's shown
 * variant and compare it with the placed pieces or the level. The checks and OnNodePlaced share
 * process-wide working lists, so they must not run on two threads at once.
 */
#include "common/worldsystem/WS_RandomResourceManager.h"

#include <algorithm>
#include <cstring>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WS_FixedNodeList.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SGNodeExclusion.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

namespace {

template <class T>
using WorkingList = WS_FixedNodeList<T>;

// The process-wide working lists: the new piece's textures and exclusions,
// the textures of a piece compared with it, and an older piece's covered
// objects.
WorkingList<WS_SGNodeTexture> g_NewTextures;
WorkingList<WS_SGNodeExclusion> g_NewExclusions;
WorkingList<WS_SGNodeTexture> g_OtherTextures;
WorkingList<WS_SGNodeBase> g_Covered;

// Null for a null piece, a node of another class or a piece without a random node, so callers can
// pass any node of the placed list.
WS_SGNodeBase* ShownChild(const WS_SGNodeBase* pPiece) {
  const auto* pRandomPiece = dynamic_cast<const WS_SGNodePrefabRandom*>(pPiece);
  const WS_SGNodeRandom* pRandom = pRandomPiece ? pRandomPiece->GetRandomNode() : nullptr;
  return pRandom ? pRandom->GetCurrentlyActiveChild() : nullptr;
}

bool IsActive(const WS_SGNodeBase* p) { return p && p->IsActive(); }

// The list is emptied first because it is shared and still holds the nodes of the previous use.
// Inactive nodes are left out.
void CollectTextures(WS_SGNodeBase* pRoot, WorkingList<WS_SGNodeTexture>& list) {
  list.Clear();
  WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
      pRoot, [&](WS_SGNodeTexture* p) { list.Add(p); }, [](WS_SGNodeBase* p) { return IsActive(p); });
}

int32_t PriorityOf(const WS_SGNodeBase* p) { return p ? p->GetRenderPriority() : 0; }

}  // namespace

// Only the file name orders the definitions, so two that differ in other fields are the same key
// and share one record.
bool WS_RandomResourceDefLess::operator()(const WS_RandomResourceDef& a, const WS_RandomResourceDef& b) const {
  return std::strcmp(a.m_Filename.c_str(), b.m_Filename.c_str()) < 0;
}

WS_RandomResourceManager::WS_RandomResourceManager() { m_PlacedNodes.reserve(kPlacedReserve); }

// Frees the templates, which the records only point to. Handed-out pieces are deleted elsewhere,
// through ReleaseNode, ClearPlacedNodes or StoreGroup.
WS_RandomResourceManager::~WS_RandomResourceManager() {
  for (auto& [strTheme, groups] : m_Themes)
    for (auto& [def, database] : groups) delete database.m_pTemplate;
}

// 0 stands for a piece that shows nothing, so such pieces count as sharing one resource wherever
// ids are compared.
uint32_t WS_RandomResourceManager::ShownResource(const WS_SGNodeBase* pPiece) {
  const WS_SGNodeBase* pShown = ShownChild(pPiece);
  return pShown ? pShown->GetResID().ToU32() : 0u;
}

// Cuts everything up to the last separator and then from the last dot on:
// "sets/wood/rocks.big.xml" becomes "rocks.big". The folder goes first, so a dot in a folder name
// cannot cut the result short.
std::string WS_RandomResourceManager::GroupNameOf(const WSRM_Resource& resource) {
  std::string strName = resource.GetRelativePath().c_str();
  const size_t uSlash = strName.find_last_of("/\\:");
  if (uSlash != std::string::npos) strName.erase(0, uSlash + 1);
  const size_t uDot = strName.rfind('.');
  if (uDot != std::string::npos) strName.erase(uDot);
  return strName;
}

// Asks the shown variant, not the piece itself, so the answer can change with each
// PickNextVariant.
bool WS_RandomResourceManager::IsShownUnique(const WS_SGNodeBase* pPiece) {
  const auto* pShown = dynamic_cast<const WS_SGNodePrefab*>(ShownChild(pPiece));
  return pShown && pShown->IsUnique();
}

const WS_RandomResourceManager::GroupMap* WS_RandomResourceManager::FindTheme(const char* pszTheme) const {
  const auto it = m_Themes.find(pszTheme ? pszTheme : "");
  return it == m_Themes.end() ? nullptr : &it->second;
}

WS_RandomResourceDatabase* WS_RandomResourceManager::FindDatabase(const char* pszTheme, const char* pszGroup) {
  const auto it = m_Themes.find(pszTheme ? pszTheme : "");
  if (it == m_Themes.end()) return nullptr;
  // A key with just the name is enough, since the comparison reads nothing else. The lookup uses
  // find throughout and so never adds an empty theme or group.
  WS_RandomResourceDef key;
  key.m_Filename = pszGroup;
  const auto entry = it->second.find(key);
  return entry == it->second.end() ? nullptr : &entry->second;
}

void WS_RandomResourceManager::QueueTextures(WS_SGNodePrefabRandom* pTemplate) {
  WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
      pTemplate, [&](WS_SGNodeTexture* p) { m_TextureQueue.push_back(p); },
      [](WS_SGNodeBase* p) { return IsActive(p); });
}

void WS_RandomResourceManager::LoadTheme(const char* pszTheme, bool bSynchronous) {
  // Indexing adds an empty entry for an unknown theme, and then there is nothing to queue.
  GroupMap& groups = m_Themes[pszTheme ? pszTheme : ""];
  for (auto& [def, database] : groups) {
    QueueTextures(database.m_pTemplate);
    // The synchronous form drains the queue after each group, including textures still waiting
    // from earlier calls.
    if (bSynchronous)
      while (FinaliseStep()) {
      }
  }
}

bool WS_RandomResourceManager::FinaliseStep() {
  if (m_TextureQueue.empty()) return false;
  const uint64_t uStart = QebGetTimeMs();
  // The time is checked between textures, so one slow texture can overrun the slice. Work is taken
  // from the back, and the call that empties the queue still returns true; the next one returns
  // false.
  while (!m_TextureQueue.empty() && QebGetTimeMs() - uStart < kFinaliseSliceMs) {
    WS_SGNodeTexture* pTexture = m_TextureQueue.back();
    if (WSRM_Texture* pResource = pTexture ? pTexture->GetTexture() : nullptr)
      if (!pResource->AreCollisionMasksReady()) pResource->EnsureCollisionMasks();
    m_TextureQueue.pop_back();
  }
  return true;
}

WS_SGNodePrefabRandom* WS_RandomResourceManager::LoadRandomGroupPrefab(const XID* pResID, float x, float y) {
  QEB_ASSERT(pResID != NULL && "pResID != NULL");
  if (!pResID) return nullptr;
  WS_SceneGraph* pScene = WS_System::GetInstance()->GetCurrentSceneGraph();
  QEB_ASSERT(pScene != NULL && "pScene != NULL");
  // Just the random-group kind is accepted here, a narrower test than the prefab check further
  // down.
  if (!pScene || pResID->Type != RM_TYPE_PREFAB_RANDOM_GROUP) return nullptr;
  auto* pNode = dynamic_cast<WS_SGNodePrefabRandom*>(
      pScene->CreateNode(WS_TYPE_NODE_PREFAB_RANDOM, XID(), XID(), false, false));
  if (!pNode) return nullptr;
  QEB_ASSERT(WSRM_System::IsPrefabKind(pResID->Type) && "rResID.isPrefab() == true");
  // The node is not handed on half loaded: when its local content fails to load it is deleted and
  // the caller gets null.
  if (!pNode->LoadLocal(*pResID)) {
    delete pNode;
    return nullptr;
  }
  pNode->SetPosition2D(x, y);
  return pNode;
}

WS_RandomResourceDatabase* WS_RandomResourceManager::BuildGroup(const char* pszTheme, const WS_RandomResourceDef& def) {
  if (def.m_Filename.IsEmpty()) return nullptr;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const WSRM_String themeName(pszTheme ? pszTheme : "");
  WSRM_Theme* pTheme = pResources ? pResources->GetThemeManager().FindThemeByName(themeName.c_str()) : nullptr;
  QEB_ASSERT(pTheme && "theme");
  if (!pTheme) return nullptr;
  // The group's resource: the random-group prefab of that name in the theme.
  WSRM_Resource* pResource = nullptr;
  WSRM_Manager& prefabs = pResources->GetManager(RM_TYPE_PREFAB);
  for (uint32_t uSlot = 0; uSlot < prefabs.GetSlotCount() && !pResource; ++uSlot) {
    // An id holds the type in its upper 16 bits and the slot in the lower 16, so each slot number
    // is tried as a random group. The loop ends at the first match.
    WSRM_Resource* p = prefabs.GetByID((static_cast<uint32_t>(RM_TYPE_PREFAB_RANDOM_GROUP) << 16) | uSlot);
    // The theme must match too, as another theme may have a group of the same name. Either the
    // name taken from the path or the resource's own name will do.
    if (p && p->GetID().GetType() == RM_TYPE_PREFAB_RANDOM_GROUP && p->GetThemeID() == pTheme->GetID() &&
        (GroupNameOf(*p) == def.m_Filename.c_str() || std::strcmp(p->GetOwnName().c_str(), def.m_Filename.c_str()) == 0))
      pResource = p;
  }
  QEB_ASSERT(pResource != NULL && "res != NULL");
  if (!pResource) return nullptr;
  const XID id = pResource->GetID();
  WS_SGNodePrefabRandom* pNode = LoadRandomGroupPrefab(&id, 0.0f, 0.0f);
  QEB_ASSERT(pNode && "node");
  if (!pNode) return nullptr;
  return StoreGroup(themeName.c_str(), def, pNode);
}

WS_RandomResourceDatabase* WS_RandomResourceManager::StoreGroup(const char* pszTheme, const WS_RandomResourceDef& def,
                                                                WS_SGNodePrefabRandom* pTemplate) {
  GroupMap& groups = m_Themes[pszTheme ? pszTheme : ""];
  auto it = groups.find(def);
  if (it != groups.end()) {
    // The earlier database of that name gives way; its pieces go with it,
    // out of the placed list first.
    for (int32_t i = 0; i < WS_RandomResourceDatabase::kMaxPieces; ++i)
      if (WS_SGNodeBase* pPiece = it->second.m_Pieces[i])
        m_PlacedNodes.erase(std::remove(m_PlacedNodes.begin(), m_PlacedNodes.end(), pPiece), m_PlacedNodes.end());
    // The pieces have left the placed list by now, so deleting them leaves no dangling entry
    // there.
    it->second.Clear();
    // Storing the same template again must not delete it, because the new record is about to use
    // it.
    if (it->second.m_pTemplate != pTemplate) delete it->second.m_pTemplate;
    groups.erase(it);
  }
  // The old entry is gone, so emplace always inserts and the result is the new record with no
  // pieces out.
  return &groups.emplace(def, WS_RandomResourceDatabase(pTemplate)).first->second;
}

WS_SGNodePrefabRandom* WS_RandomResourceManager::CreateRandomNode(const char* pszTheme, const WS_RandomResourceDef& def,
                                                                  bool bQueueOnly, bool bQueueTextures, bool bBuild) {
  WS_RandomResourceDatabase* pDatabase = nullptr;
  if (bBuild) {
    // Building replaces a record of that name, which deletes all its pieces already placed.
    // Callers that want to keep them use the lookup path instead.
    pDatabase = BuildGroup(pszTheme, def);
    if (!pDatabase) return nullptr;
    // In the queue-only mode null is the normal result, not a failure: no piece is made. After a
    // build the textures are queued only on request, while the lookup path below queues them
    // regardless.
    if (bQueueOnly) {
      if (bQueueTextures) QueueTextures(pDatabase->m_pTemplate);
      return nullptr;
    }
  } else {
    pDatabase = FindDatabase(pszTheme, def.m_Filename.c_str());
    if (!pDatabase) return nullptr;
    if (bQueueOnly) {
      QueueTextures(pDatabase->m_pTemplate);
      return nullptr;
    }
  }
  WS_SGNodePrefabRandom* pPiece = pDatabase->Acquire();
  if (bBuild) QEB_ASSERT(pPiece && "newRandomNode");
  // Listed as soon as it is handed out, before it has been joined to anything, so the loops over
  // the placed list have to skip the piece they are working on.
  if (pPiece) m_PlacedNodes.push_back(pPiece);
  return pPiece;
}

WS_RandomResourceDef WS_RandomResourceManager::SelectResourceDef(const WS_RandomResourceDef& step,
                                                                 WS_SGNodeBase* pBranch) const {
  // A step that names its group wins. Otherwise the branch picks one of its own groups, and if it
  // has none the unnamed step comes back, so the caller must expect an empty file name.
  if (!step.m_Filename.IsEmpty()) return step;
  auto* pProvider = dynamic_cast<WS_IRandomInformationProvider*>(pBranch);
  if (pProvider && pProvider->GetNumberOfRandomGroups() != 0) {
    // This changes the branch although the method is const: the pick becomes its current group.
    pProvider->PickRandomGroup();
    if (pProvider->HasCurrentRandomGroup() && !pProvider->GetCurrentRandomGroup().m_Filename.IsEmpty())
      return pProvider->GetCurrentRandomGroup();
  }
  return step;
}

void WS_RandomResourceManager::ReleaseNode(const char* pszTheme, const WS_RandomResourceDef& def,
                                           WS_SGNodeBase* pPiece) {
  for (auto it = m_PlacedNodes.begin(); it != m_PlacedNodes.end(); ++it) {
    if (*it != pPiece) continue;
    // The entry goes before the piece is deleted. A piece that is not in the list is ignored, so a
    // second release of the same piece does nothing.
    m_PlacedNodes.erase(it);
    if (WS_RandomResourceDatabase* pDatabase = FindDatabase(pszTheme, def.m_Filename.c_str()))
      pDatabase->Release(pPiece);
    return;
  }
}

void WS_RandomResourceManager::ClearPlacedNodes() {
  // Covers every theme, not just the current one, so no piece in the list outlives its record and
  // the whole list can be dropped afterwards.
  for (auto& [strTheme, groups] : m_Themes)
    for (auto& [def, database] : groups) database.Clear();
  m_PlacedNodes.clear();
  if (m_pListener) m_pListener->OnRandomResourcesChanged(0);
}

void WS_RandomResourceManager::UnloadThemeResources(const char* pszTheme) {
  const auto it = m_Themes.find(pszTheme ? pszTheme : "");
  if (it == m_Themes.end()) return;
  for (auto& [def, database] : it->second) database.UnloadResources();
}

// Tests both directions: the new textures against the level's exclusions, then the new exclusions
// against the level's textures. Exclusion against exclusion and texture against texture are not
// compared, so plain overlaps are allowed here. Touches nothing but the working lists.
bool WS_RandomResourceManager::CheckPlacement(WS_SGNodePrefabRandom* pPiece, WS_SGNodeBase* pIgnored) {
  WS_SGNodeBase* pShown = ShownChild(pPiece);
  CollectTextures(pShown, g_NewTextures);
  g_NewExclusions.Clear();
  WS_VisitSubtreeOfClass<WS_SGNodeExclusion>(
      pShown, [](WS_SGNodeExclusion* p) { g_NewExclusions.Add(p); }, [](WS_SGNodeBase* p) { return IsActive(p); });
  bool bOk = true;
  // bOk is captured by reference, so after the first hit the filter turns down every further node
  // and the rest of the walk does no overlap tests. The piece itself and pIgnored, such as the
  // node it is being joined to, cannot block it.
  const auto filter = [&](WS_SGNodeBase* p) { return IsActive(p) && bOk && p != pIgnored && p != pPiece; };
  WS_SceneGraph* pLevel = &WS_System::GetInstance()->GetLevelSceneGraph();
  WS_VisitNodesOfClass<WS_SGNodeExclusion>(
      pLevel,
      [&](WS_SGNodeExclusion* pExclusion) {
        for (uint32_t i = 0; i < g_NewTextures.count && bOk; ++i) bOk = !g_NewTextures.items[i]->Overlaps(*pExclusion);
      },
      filter);
  if (bOk && g_NewExclusions.count > 0)
    WS_VisitNodesOfClass<WS_SGNodeTexture>(
        pLevel,
        [&](WS_SGNodeTexture* pTexture) {
          for (uint32_t i = 0; i < g_NewExclusions.count && bOk; ++i)
            bOk = !pTexture->Overlaps(*g_NewExclusions.items[i]);
        },
        filter);
  return bOk;
}

bool WS_RandomResourceManager::CheckDressingPlacement(WS_SGNodePrefabRandom* pPiece, WS_SGNodeBase* pParent) {
  const int32_t iParentPriority = PriorityOf(pParent);
  for (WS_SGNodeBase* pOther : m_PlacedNodes) {
    // Only pieces with a higher priority than the parent block a dressing. With a parent at 5, a
    // piece at 6 does and one at 5 does not, which also lets the parent itself through; without a
    // parent the limit is 0.
    if (pOther == pPiece || pOther->GetRenderPriority() <= iParentPriority) continue;
    CollectTextures(ShownChild(pPiece), g_NewTextures);
    CollectTextures(ShownChild(pOther), g_OtherTextures);
    for (uint32_t i = 0; i < g_NewTextures.count; ++i)
      for (uint32_t j = 0; j < g_OtherTextures.count; ++j)
        if (g_NewTextures.items[i]->Overlaps(*g_OtherTextures.items[j])) return false;
  }
  // Called once the loops are done, because it refills g_NewTextures.
  return CheckPlacement(pPiece, pParent);
}

void WS_RandomResourceManager::OnNodePlaced(WS_SGNodePrefabRandom* pPiece) {
  CollectTextures(ShownChild(pPiece), g_NewTextures);
  const int32_t iPriority = PriorityOf(pPiece);
  for (WS_SGNodeBase* pOlder : m_PlacedNodes) {
    // Pieces of the same or a lower priority can be covered; a new piece at 5 affects those at 5
    // and below and leaves one at 6 alone.
    if (pOlder == pPiece || pOlder->GetRenderPriority() > iPriority) continue;
    g_Covered.Clear();
    const auto active = [](WS_SGNodeBase* p) { return IsActive(p); };
    WS_SGNodeBase* pShown = ShownChild(pOlder);
    WS_VisitSubtreeOfClass<WS_RSGNodeQEBObject>(pShown, [](WS_RSGNodeQEBObject* p) { g_Covered.Add(p); }, active);
    WS_VisitSubtreeOfClass<WS_RSGNodeParticle>(pShown, [](WS_RSGNodeParticle* p) { g_Covered.Add(p); }, active);
    WS_VisitSubtreeOfClass<WS_SGNodeDressing>(pShown, [](WS_SGNodeDressing* p) { g_Covered.Add(p); }, active);
    for (uint32_t i = 0; i < g_NewTextures.count; ++i)
      for (uint32_t j = 0; j < g_Covered.count; ++j) {
        WS_SGNodeBase* pObject = g_Covered.items[j];
        if (!g_NewTextures.items[i]->Overlaps(*pObject)) continue;
        // Engine objects are hidden through their own visibility call, the other nodes through the
        // invisible flag.
        if (auto* pEngineObject = dynamic_cast<WS_RSGNodeQEBObject*>(pObject))
          pEngineObject->SetVisible(false);
        else
          pObject->SetInvisible(true);
        // Being inactive, the object is passed over by the active filters here when later pieces
        // are placed. Nothing in this method switches it back on.
        pObject->SetActive(false);
      }
  }
}

uint32_t WS_RandomResourceManager::CountPlacedWithResource(XID resourceID) const {
  uint32_t uCount = 0;
  // Each match adds 1. An id of 0 counts the placed pieces that show nothing.
  for (const WS_SGNodeBase* pPiece : m_PlacedNodes) uCount += ShownResource(pPiece) == resourceID.ToU32();
  return uCount;
}

std::multimap<int32_t, uint32_t> WS_RandomResourceManager::BuildVariantOrder(WS_SGNodePrefabRandom* pPiece,
                                                                             std::map<uint32_t, int32_t>& counts) {
  std::multimap<int32_t, uint32_t> order;
  const WS_SGNodeRandom* pRandom = pPiece ? pPiece->GetRandomNode() : nullptr;
  if (!pRandom) return order;
  const uint32_t uChildren = pRandom->CountChildren();
  // Steps the piece once per variant and counts the placed pieces showing the same one. The piece
  // itself, when listed, matches at every step and so adds 1 to each variant.
  for (uint32_t n = 0; n < uChildren; ++n) {
    const uint32_t uShown = ShownResource(pPiece);
    int32_t& iCount = counts[uShown];
    for (const WS_SGNodeBase* pOther : m_PlacedNodes) {
      if (ShownResource(pOther) != uShown) continue;
      // A variant held by a unique piece is last whatever else shows it:
      // its count stays at kUniqueCount.
      const auto* pOtherPrefab = dynamic_cast<const WS_SGNodePrefab*>(pOther);
      if (pOtherPrefab && pOtherPrefab->IsUnique())
        iCount = kUniqueCount;
      else if (iCount < kUniqueCount)
        iCount += 1;
    }
    pPiece->PickNextVariant();
  }
  // Takes one off the variant the piece is left showing, so that its own entry in the placed list
  // does not count against it.
  counts[ShownResource(pPiece)] -= 1;
  // Sorted from least to most used; equal counts stay in order of their resource ids, as the map
  // delivers them.
  for (const auto& [uId, iCount] : counts) order.emplace(iCount, uId);
  return order;
}

void WS_RandomResourceManager::SelectVariant(WS_SGNodePrefabRandom* pPiece, uint32_t uK) {
  if (!pPiece) return;
  // Moves on first, so that a repeated call does not start from the variant that was just tried.
  pPiece->PickNextVariant();
  std::map<uint32_t, int32_t> counts;
  const std::multimap<int32_t, uint32_t> order = BuildVariantOrder(pPiece, counts);
  if (order.empty()) return;
  auto target = order.begin();
  // uK is the rank wanted, 0 being the least used, and stops at the last entry: with three
  // variants, 7 gives the third. Say three other pieces show A, two show B and none shows C, and
  // this listed piece now shows B. The counts are A 4, B 2, C 1, so 0 aims at C, 1 at B and 2 at
  // A.
  for (uint32_t k = 0; k < uK && std::next(target) != order.end(); ++k) ++target;
  // At most one turn round the variants.
  const WS_SGNodeRandom* pRandom = pPiece->GetRandomNode();
  const uint32_t uChildren = pRandom ? pRandom->CountChildren() : 0;
  for (uint32_t n = 0; n < uChildren; ++n) {
    const uint32_t uShown = ShownResource(pPiece);
    // A variant with the target's count is as good as the target, so the search stops at whichever
    // comes first.
    if (uShown == target->second || counts[uShown] == target->first) break;
    pPiece->PickNextVariant();
  }
}

void WS_RandomResourceManager::ShowRandomProviders(bool bShow) {
  WS_VisitNodesOfClass<WS_IRandomInformationProvider>(
      &WS_System::GetInstance()->GetLevelSceneGraph(),
      [bShow](WS_IRandomInformationProvider* p) {
        // The provider is an interface, so the cast finds the node behind it. Inactive nodes are
        // filtered out and keep the flag they had.
        if (auto* pNode = dynamic_cast<WS_SGNodeBase*>(p)) pNode->SetInvisible(!bShow);
      },
      [](WS_SGNodeBase* p) { return IsActive(p); });
}
