// The kinds of resource group, the group a controller receives, and the
// list-keeping template every kind's controller is made from.
//
// A controller keeps its kind's groups in the order they were first added,
// each with a typed record read once from the group's data tree, so that
// readers take fields instead of looking keys up again.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

enum RGM_ResourceTypeEnum : uint32_t {
  kResourceType_Theme = 0,
  kResourceType_Speech = 1,
  kResourceType_GraveStone = 2,
  kResourceType_Scheme = 3,
  kResourceType_Script = 4,
  kResourceType_ZarnAttachment = 5,
  kResourceType_ZarnClass = 6,
  kResourceType_VictoryDance = 7,
  kResourceType_Fort = 8,
  kResourceType_HealthBar = 9,
  kResourceType_FeToy = 10,
  kResourceType_GameToy = 11,
  kResourceType_Mood = 12,
  kResourceType_PhysicsObject = 13,
  kResourceType_Contraption = 14,
  kResourceType_Missions = 15,
  kResourceType_BonusMissions = 16,
  kResourceType_FMODEventFile = 17,
  kResourceType_EquipEnabled = 18,
  kResourceType_Help = 19,
  kResourceType_DLC = 20,
  kResourceType_ProgressLocks = 21,
  kResourceType_ShaderLibrary = 22,
  kResourceType_UGC = 23,
  kResourceType_ClanBadge = 24,
  kResourceType_ClanTitle = 25,
  kResourceType_UGCMissions = 26,
  kResourceType_FanFare = 27,
  kResourceType_VehicleEnabled = 28,
  kResourceType_Max = 29,
};

// The text of a descriptor's "Type" key for each kind, indexed by kind.
extern const char* const g_aResourceTypeNames[kResourceType_Max];

// One group as a descriptor declares it: its version and its top-level
// block (whose name is the group's name).
struct ResourceGroup {
  uint32_t uVersion = 0;
  QebPtr<QebScript::Datum> pDatum;
};

class ResourceGroupControllerBase {
 public:
  virtual ~ResourceGroupControllerBase() = default;
  // E_FAIL for a group without datum or when a same-named group of a
  // higher version is listed; a same-named group of a lower or equal
  // version is replaced in place and its record read again.
  virtual HRESULT AddGroup(const ResourceGroup& newGroup) = 0;
  // Null, after a report, for an index not below the count.
  virtual ResourceGroup* GetGroup(uint32_t uIndex) = 0;
  virtual RGM_ResourceTypeEnum GetResourceType() const = 0;
  virtual uint32_t GetCount() const = 0;
  virtual bool RemoveGroup(uint32_t uIndex) = 0;
  virtual void Clear() = 0;
};

template <typename T, RGM_ResourceTypeEnum Kind>
class ResourceGroupController : public ResourceGroupControllerBase {
 public:
  struct ResourceGroupEntry {
    T record;
    ResourceGroup group;
  };

  ~ResourceGroupController() override { Clear(); }

  HRESULT AddGroup(const ResourceGroup& newGroup) override {
    if (!newGroup.pDatum) {
      QebAssertFailed("ResourceGroupController", __LINE__, "newGroup.pDatum != NULL");
      return E_FAIL;
    }
    const uint32_t uHash = newGroup.pDatum->GetNameHash();
    bool bMatched = false;
    for (ResourceGroupEntry& entry : m_List) {
      if (entry.group.pDatum->GetNameHash() != uHash) continue;
      if (entry.group.uVersion > newGroup.uVersion) return E_FAIL;
      bMatched = true;
      entry.group = newGroup;
      // Over the previous record: fields the new tree lacks keep their values.
      ReadRecord(entry.record, entry.group);
    }
    if (bMatched) return S_OK;
    ResourceGroupEntry entry{T(), newGroup};
    ReadRecord(entry.record, entry.group);
    m_List.push_back(std::move(entry));
    return S_OK;
  }

  ResourceGroup* GetGroup(uint32_t uIndex) override {
    if (uIndex >= m_List.size()) {
      QebAssertFailed("ResourceGroupController", __LINE__, "resIndex < m_List.size()");
      return nullptr;
    }
    return &m_List[uIndex].group;
  }
  RGM_ResourceTypeEnum GetResourceType() const override { return Kind; }
  uint32_t GetCount() const override { return static_cast<uint32_t>(m_List.size()); }
  bool RemoveGroup(uint32_t uIndex) override {
    if (uIndex >= m_List.size()) return false;
    m_List.erase(m_List.begin() + uIndex);
    return true;
  }
  void Clear() override { m_List.clear(); }

  virtual HRESULT ReadRecord(T& record, const ResourceGroup& group) = 0;

  // The entry whose group is named so (the script's case-insensitive name
  // hash); null when none is.
  ResourceGroupEntry* FindEntry(const char* pszName) {
    const uint32_t uHash = QebScript::Token::CalcHash(pszName != nullptr ? pszName : "");
    for (ResourceGroupEntry& entry : m_List)
      if (entry.group.pDatum->GetNameHash() == uHash) return &entry;
    return nullptr;
  }
  ResourceGroup* FindGroup(const char* pszName) {
    ResourceGroupEntry* pEntry = FindEntry(pszName);
    return pEntry != nullptr ? &pEntry->group : nullptr;
  }

  // Readers take entry i's record and group from here directly.
  std::vector<ResourceGroupEntry> m_List;
};
