/*
 * Gathers static nodes on an intrusive pending list, then moves them into numbered tables that are
 * searched by class id. Distribute fills the tables and, beside them, one list of all nodes in
 * placement order. ReturnToPending uses that list to rebuild the pending list for another start.
 */
#include "qeb/xbase/ComponentRegistry.h"

#include <vector>

#include "qeb/xbase/QebAssert.h"

namespace {

// Constant-initialised: static initialisers of any unit may register before
// this unit's own initialisers have run.
constinit ComponentRegistryNode* s_pPending = nullptr;

std::vector<ComponentRegistryNode*>* Tables() {
  // Function-local, so that the tables exist whenever they are first used.
  static std::vector<ComponentRegistryNode*> s_Tables[ComponentRegistry::kTableCount];
  return s_Tables;
}

// Every node in the tables, in the order Distribute placed them.
std::vector<ComponentRegistryNode*>& Placed() {
  static std::vector<ComponentRegistryNode*> s_Placed;
  return s_Placed;
}

}  // namespace

void ComponentRegistry::Register(ComponentRegistryNode* pFirst) {
  if (pFirst == nullptr) return;
  ComponentRegistryNode* pLast = pFirst;
  while (pLast->pNext != nullptr) pLast = pLast->pNext;
  // The chain keeps its own order ahead of older nodes: with A pending, registering B linked to C
  // gives B, C, A.
  pLast->pNext = s_pPending;
  s_pPending = pFirst;
}

void ComponentRegistry::Remove(ComponentRegistryNode*) {}

void ComponentRegistry::Distribute() {
  ComponentRegistryNode* pNode = s_pPending;
  // The list is detached first, so a node registered by a callback waits for the next Distribute
  // instead of joining this walk.
  s_pPending = nullptr;
  while (pNode != nullptr) {
    ComponentRegistryNode* pNext = pNode->pNext;
    pNode->pNext = nullptr;
    QEB_ASSERT(pNode->uTable < kTableCount);
    if (pNode->uTable < kTableCount) {
      Tables()[pNode->uTable].push_back(pNode);
      Placed().push_back(pNode);
      if (pNode->pfnCallback != nullptr) pNode->pfnCallback(pNode);
    }
    pNode = pNext;
  }
}

void ComponentRegistry::FreeTables() {
  // Swapping with an empty vector gives up the storage, which clear() would keep.
  for (uint32_t i = kTableCount; i-- > 0;) std::vector<ComponentRegistryNode*>().swap(Tables()[i]);
  std::vector<ComponentRegistryNode*>().swap(Placed());
}

void ComponentRegistry::ReturnToPending() {
  std::vector<ComponentRegistryNode*>& placed = Placed();
  // Walks backwards because each node goes to the head: placed A, B, C are pushed as C, B, A, so
  // the list reads A, B, C again.
  for (size_t i = placed.size(); i-- > 0;) {
    placed[i]->pNext = s_pPending;
    s_pPending = placed[i];
  }
  FreeTables();
}

uint32_t ComponentRegistry::GetCount(uint32_t uTable) {
  return uTable < kTableCount ? static_cast<uint32_t>(Tables()[uTable].size()) : 0;
}

ComponentRegistryNode* ComponentRegistry::GetAt(uint32_t uTable, uint32_t uIndex) {
  if (uTable >= kTableCount || uIndex >= Tables()[uTable].size()) return nullptr;
  return Tables()[uTable][uIndex];
}

ComponentRegistryNode* ComponentRegistry::GetPendingHead() { return s_pPending; }

ComponentRegistryNode* ComponentRegistry::Iterator::Next() {
  if (m_uTable >= kTableCount) return nullptr;
  const std::vector<ComponentRegistryNode*>& table = Tables()[m_uTable];
  while (m_uIndex < table.size()) {
    // The index moves past the node before the comparison, so the next call resumes after a match.
    ComponentRegistryNode* pNode = table[m_uIndex++];
    // A node without a class id is reported by the comparison.
    if (QebIsEqualGUID(pNode->pClassId, &m_ClassId)) return pNode;
  }
  return nullptr;
}
