// Resource groups by type: named entries (each a data tree) registered from
// list files. Type 3 is the schemes.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysTypes.h"

enum ResourceType : uint32_t {
  kResourceType_Scheme = 3,
  kResourceType_Max = 16,
};

class ResourceGroupMan {
 public:
  static ResourceGroupMan* GetInstance();

  bool IsInitialised() const { return m_bInitialised; }
  void Initialise();
  void Shutdown();

  // Loads the list file folder + file ("%s%s") as a data tree and registers
  // every child of its root as a resource group of the type (its name gives
  // the group's name hash). A list registered before is not registered
  // again. Returns E_FAIL when the file cannot be loaded.
  HRESULT RegisterListFile(const char* pszFolder, const char* pszFile, uint32_t uType);

  uint32_t GetResourceGroupCount(uint32_t uType) const;
  QebScript::Datum* GetResourceGroupDatum(uint32_t uType, uint32_t uResourceGroupIndex) const;
  uint32_t GetResourceGroupNameHash(uint32_t uType, uint32_t uResourceGroupIndex) const;

 private:
  struct Group {
    uint32_t uNameHash;
    QebPtr<QebScript::Datum> pDatum;
  };
  struct Controller {
    std::vector<Group> groups;
    uint32_t GetCount() const { return static_cast<uint32_t>(groups.size()); }
  };
  const Controller* GetController(uint32_t uType) const;

  bool m_bInitialised = false;
  std::vector<XString> m_RegisteredLists;
  std::vector<QebPtr<QebScript::Datum>> m_Lists;
  Controller m_Controllers[kResourceType_Max];
};
