/*
 * Stores resources in a table of owning raw pointers, with an allocator for the indices and a hash
 * multimap that leads from a name to its slots. Add, Destroy and NoteRenamed keep that name index
 * in step with the table, or leave it marked stale so that the next FindByName rebuilds it.
 * Initialise must come before SetHooks, because it clears the hooks along with everything else.
 */
#include "common/ui/cRM_Manager.h"

#include <cstring>
#include <new>
#include <string>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/XTThread.h"


cRM_Manager::~cRM_Manager() {
  Clear();
  m_IDs.Free();
}

bool cRM_Manager::Initialise(int32_t iCapacity, uint16_t uType) {
  Clear();
  if (iCapacity < 0) return false;
  m_uType = uType;
  // A capacity of 10 gives 12 slots, indices 0 to 11. Add never assigns index 0 by itself, so
  // automatic ids start at 1.
  const uint32_t uSlots = static_cast<uint32_t>(iCapacity) + 2;
  if (!m_IDs.Initialise(uSlots, false)) return false;
  m_pSlots.reset(new (std::nothrow) cRM_Resource*[uSlots]());
  if (!m_pSlots) return false;
  m_uSlots = uSlots;
  return true;
}

void cRM_Manager::Clear() {
  m_SlotsByNameHash.clear();
  m_bNameIndexStale = true;
  m_uType = 0;
  m_pfnPrepare = nullptr;
  m_pfnDestroy = nullptr;
  m_pfnRefresh = nullptr;
  m_iLoadRawFirst = 0;
  if (!m_pSlots) return;
  // Read before m_IDs.Reset, which would lose the range that still has to be deleted. The table
  // keeps its size, but the type is now 0, so the manager needs a new Initialise before it gives
  // out proper ids.
  const uint32_t uHighest = m_IDs.GetHighest();
  for (uint32_t i = 0; i <= uHighest && i < m_uSlots; ++i) {
    delete m_pSlots[i];
    m_pSlots[i] = nullptr;
  }
  m_IDs.Reset();
  m_Displaced.clear();
}

void cRM_Manager::SetHooks(PrepareHook pfnPrepare, DestroyHook pfnDestroy, RefreshHook pfnRefresh,
                           int32_t iLoadRawFirst) {
  m_pfnPrepare = pfnPrepare;
  m_pfnDestroy = pfnDestroy;
  m_pfnRefresh = pfnRefresh;
  m_iLoadRawFirst = iLoadRawFirst;
}

int32_t cRM_Manager::FindByName(const char* pszName) const {
  if (!pszName || !*pszName || !m_pSlots) return -1;
  if (m_bNameIndexStale) RebuildNameIndex();
  const int32_t iHash = cVUZ_String::GetHash(pszName);
  const uint32_t uHighest = m_IDs.GetHighest();
  int32_t iFound = -1;
  const auto range = m_SlotsByNameHash.equal_range(iHash);
  for (auto it = range.first; it != range.second; ++it) {
    const uint32_t i = it->second;
    // The multimap returns equal hashes in no useful order, so the lowest index wins: candidates 9
    // and then 4 give 4. Different names can share a hash, hence the strcmp below.
    if (i > uHighest || i >= m_uSlots || (iFound >= 0 && i >= static_cast<uint32_t>(iFound))) continue;
    const cRM_Resource* pResource = m_pSlots[i];
    if (pResource && pResource->GetFileNamePartHash() == iHash &&
        std::strcmp(pResource->GetFileNamePart(), pszName) == 0)
      iFound = static_cast<int32_t>(i);
  }
  return iFound;
}

void cRM_Manager::RebuildNameIndex() const {
  m_SlotsByNameHash.clear();
  m_bNameIndexStale = false;
  if (!m_pSlots) return;
  const uint32_t uHighest = m_IDs.GetHighest();
  for (uint32_t i = 0; i <= uHighest && i < m_uSlots; ++i)
    if (const cRM_Resource* pResource = m_pSlots[i])
      m_SlotsByNameHash.emplace(pResource->GetFileNamePartHash(), i);
}

void cRM_Manager::IndexSlot(uint32_t uIndex) {
  // While the index is stale there is nothing to add, as the rebuild will pick this slot up from
  // the table.
  if (!m_bNameIndexStale && m_pSlots[uIndex])
    m_SlotsByNameHash.emplace(m_pSlots[uIndex]->GetFileNamePartHash(), uIndex);
}

// The hash must be the one the slot was filed under; after a rename the resource itself already
// reports the new one.
void cRM_Manager::UnindexSlot(uint32_t uIndex, int32_t iPartHash) {
  if (m_bNameIndexStale) return;
  const auto range = m_SlotsByNameHash.equal_range(iPartHash);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second != uIndex) continue;
    m_SlotsByNameHash.erase(it);
    return;
  }
  // Not where it should be: the next look-up builds the index afresh.
  m_bNameIndexStale = true;
}

void cRM_Manager::NoteRenamed(const cRM_Resource* pResource, int32_t iOldPartHash) {
  if (!pResource || !m_pSlots || m_bNameIndexStale) return;
  const uint32_t uIndex = pResource->GetID().GetIndex();
  // Only a resource in its slot is found by name (not one a duplicate id
  // pushed out).
  if (uIndex >= m_uSlots || m_pSlots[uIndex] != pResource) return;
  UnindexSlot(uIndex, iOldPartHash);
  IndexSlot(uIndex);
}

cRM_Resource* cRM_Manager::GetResourceByName(const char* pszName) const {
  const int32_t iSlot = FindByName(pszName);
  return iSlot < 0 ? nullptr : m_pSlots[iSlot];
}

XID cRM_Manager::Add(cRM_Resource* pResource, int32_t iID) {
  // On any refusal the caller still owns the resource; the manager owns it only once it is in a
  // slot. Resources with an empty name part are not checked for duplicates, because FindByName
  // answers -1 for them.
  if (!m_pSlots || !pResource || FindByName(pResource->GetFileNamePart()) >= 0) return XID();
  if (iID < -1 || iID > static_cast<int32_t>(m_uSlots) - 1) return XID();
  uint32_t uIndex = 0;
  if (iID == -1) {
    const int32_t iFree = m_IDs.AllocateUniqueID();
    if (iFree <= 0) return XID();
    uIndex = static_cast<uint32_t>(iFree);
  } else {
    uIndex = static_cast<uint32_t>(iID);
    if (uIndex != 0 && m_IDs.IsUsed(uIndex))
      VUZ_Error("Resource Manager ERROR: Duplicate ID [%d] --> %s\n", iID, pResource->GetFileName().c_str());
    else
      m_IDs.ReserveUniqueID(uIndex);
  }
  // A duplicate id replaces the earlier occupant in the slot. Callers may
  // still hold the earlier one, so it is kept (unreachable by id or name)
  // until the manager is cleared rather than leaked or deleted under them.
  const bool bNewInSlot = m_pSlots[uIndex] != pResource;
  // Without the bNewInSlot test, a resource added again under its own id would end up both in its
  // slot and in m_Displaced, and be deleted twice.
  if (m_pSlots[uIndex] && bNewInSlot) {
    UnindexSlot(uIndex, m_pSlots[uIndex]->GetFileNamePartHash());
    m_Displaced.emplace_back(m_pSlots[uIndex]);
  }
  m_pSlots[uIndex] = pResource;
  if (bNewInSlot) IndexSlot(uIndex);
  const XID id(m_uType, static_cast<uint16_t>(uIndex));
  // NoteRenamed finds the slot through this id, so it has to match the index used above.
  pResource->SetID(id);
  pResource->SetManager(this);
  return id;
}

bool cRM_Manager::PrepareAll() {
  const int32_t iMode = cRM_System::GetInstance()->GetMode();
  if (iMode == 0 || !m_pfnPrepare || !m_pSlots) return true;
  const uint32_t uHighest = m_IDs.GetHighest();
  for (uint32_t i = 0; i <= uHighest && i < m_uSlots; ++i) {
    cRM_Resource* pResource = m_pSlots[i];
    if (!pResource) continue;
    // A long list keeps the application responsive.
    if (i % 5 == 0) {
      if (const QebBusyCallback pfnBusy = QebGetBusyCallback()) pfnBusy(0, 0);
    }
    // Only mode 2 prepares anything; any other non-zero mode just walks the filled slots and calls
    // the busy callback. A resource that fails is reported and the walk goes on.
    if (iMode != 2) continue;
    if (!pResource->EnsurePrepared()) VUZ_Warning("Cannot Load Asset %s\n", pResource->GetFileName().c_str());
  }
  return true;
}

void cRM_Manager::Destroy(uint16_t uIndex) {
  if (!m_pSlots || uIndex == 0 || uIndex >= m_uSlots || !m_IDs.IsUsed(uIndex)) return;
  // The name hash is read from the resource, so the index entry has to go before the delete. The
  // freed id may then be given to a later Add with -1.
  if (m_pSlots[uIndex]) UnindexSlot(uIndex, m_pSlots[uIndex]->GetFileNamePartHash());
  delete m_pSlots[uIndex];
  m_pSlots[uIndex] = nullptr;
  m_IDs.FreeUniqueID(uIndex);
}
