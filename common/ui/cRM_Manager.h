// cRM_Manager: the resources of one UI resource type, in a slot table
// indexed by their XID index, with the id allocator and the hooks through
// which the host turns a resource into its engine asset. Owns its
// resources. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/XUID.h"

class cRM_Resource;

class cRM_Manager {
 public:
  using PrepareHook = void* (*)(cRM_Resource* pResource);
  using DestroyHook = void* (*)(cRM_Resource* pResource);
  using RefreshHook = void* (*)(cRM_Resource* pResource);

  cRM_Manager() = default;
  virtual ~cRM_Manager();
  cRM_Manager(const cRM_Manager&) = delete;
  cRM_Manager& operator=(const cRM_Manager&) = delete;

  // Clears, then sizes the ids and the slots for capacity + 2 entries.
  bool Initialise(int32_t iCapacity, uint16_t uType);
  // Deletes every resource, forgets the hooks and the type, frees the ids.
  virtual void Clear();
  // Takes the resource under the id (-1: the lowest free one). XID 0 when
  // refused: no slots, no resource, a resource of the same file name, or an
  // id outside -1 .. capacity + 1. A duplicate id is reported and the slot
  // then holds the new resource.
  XID Add(cRM_Resource* pResource, int32_t iID);
  // The lowest slot whose resource's file-name part equals the name
  // exactly; -1.
  int32_t FindByName(const char* pszName) const;
  // Told by a resource of this manager whose file name has changed (its
  // name part's hash was iOldPartHash): the look-up by name follows it.
  void NoteRenamed(const cRM_Resource* pResource, int32_t iOldPartHash);
  cRM_Resource* GetResourceByName(const char* pszName) const;
  // Prepares every resource when the system's mode asks for it; true.
  bool PrepareAll();
  // Deletes the resource at the index and frees its id.
  void Destroy(uint16_t uIndex);

  void SetHooks(PrepareHook pfnPrepare, DestroyHook pfnDestroy, RefreshHook pfnRefresh, int32_t iLoadRawFirst);
  PrepareHook GetPrepareHook() const { return m_pfnPrepare; }
  DestroyHook GetDestroyHook() const { return m_pfnDestroy; }
  RefreshHook GetRefreshHook() const { return m_pfnRefresh; }
  int32_t GetLoadRawFirst() const { return m_iLoadRawFirst; }
  uint16_t GetType() const { return m_uType; }
  bool HasSlots() const { return m_pSlots != nullptr; }
  uint32_t GetSlotCount() const { return m_uSlots; }
  // The highest used id: every scan of the slots stops there.
  uint32_t GetHighest() const { return m_IDs.GetHighest(); }
  bool IsUsed(uint32_t uIndex) const { return m_pSlots && uIndex < m_uSlots && m_IDs.IsUsed(uIndex); }
  cRM_Resource* GetSlot(uint32_t uIndex) const { return m_pSlots && uIndex < m_uSlots ? m_pSlots[uIndex] : nullptr; }

 private:
  std::unique_ptr<cRM_Resource*[]> m_pSlots;
  uint32_t m_uSlots = 0;
  uint16_t m_uType = 0;
  XUID m_IDs;
  PrepareHook m_pfnPrepare = nullptr;
  DestroyHook m_pfnDestroy = nullptr;
  RefreshHook m_pfnRefresh = nullptr;
  int32_t m_iLoadRawFirst = 0;
  // Resources pushed out of their slot by a duplicate id.
  std::vector<std::unique_ptr<cRM_Resource>> m_Displaced;
  // The slots by their resource's name part hash, for the look-ups by name
  // (the HUD asks for its icons by name every frame); built again from the
  // slots at the next look-up once stale.
  void IndexSlot(uint32_t uIndex);
  void UnindexSlot(uint32_t uIndex, int32_t iPartHash);
  void RebuildNameIndex() const;
  mutable std::unordered_multimap<int32_t, uint32_t> m_SlotsByNameHash;
  mutable bool m_bNameIndexStale = true;
};
