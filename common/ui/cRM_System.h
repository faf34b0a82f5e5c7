// The UI resource system: the UI's resources by kind, with the prepare and
// destroy hooks through which the application makes their assets. This
// build keeps the hooks and the resources added to it; the resource list
// file format is read by a later version, so LoadResourceList reports that
// it cannot read a list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cVUZ_Paths;

// One UI resource.
class cRM_Resource {
 public:
  cRM_Resource(uint32_t uType, std::string strFileName)
      : m_uType(uType), m_strFileName(std::move(strFileName)) {}
  virtual ~cRM_Resource() = default;
  uint32_t GetType() const { return m_uType; }
  const std::string& GetFileName() const { return m_strFileName; }
  bool IsPrepared() const { return m_bPrepared; }
  void SetPrepared(bool bPrepared) { m_bPrepared = bPrepared; }

 private:
  uint32_t m_uType;
  std::string m_strFileName;
  bool m_bPrepared = false;
};

class cRM_System {
 public:
  // The first resource kind number; kinds below it are not the system's.
  static constexpr uint32_t kFirstType = 9000;
  static constexpr uint32_t kTypeTexture = 9001;

  using PrepareHook = cRM_Resource* (*)(cRM_Resource* pResource);
  using DestroyHook = cRM_Resource* (*)(cRM_Resource* pResource);
  using ThirdHook = bool (*)(cRM_Resource* pResource);

  static cRM_System* GetInstance();

  bool Initialise(cVUZ_Paths* pPaths, int32_t iPlatform, int32_t iFlags);
  bool IsInitialised() const { return m_bInitialised; }
  // Kinds below 9000 are ignored (false); prepare and destroy must be given.
  bool SetResourceHooks(uint32_t uType, PrepareHook pfnPrepare, DestroyHook pfnDestroy, ThirdHook pfnThird,
                        int32_t iValue);
  static bool DefaultThirdHook(cRM_Resource* pResource);
  // Reads a resource list; false when it cannot (see the class comment).
  bool LoadResourceList(const char* pszPath);
  // Adds one resource (owned by the system).
  cRM_Resource* AddResource(uint32_t uType, const std::string& strFileName);
  // Prepares every resource of the kind through its prepare hook; false
  // when any fails or the kind has no hooks while it has resources.
  bool LoadAllOfType(uint32_t uType);
  uint32_t CountOfType(uint32_t uType) const;
  // Destroys every resource through its kind's destroy hook and forgets the
  // hooks.
  void Shutdown();

 private:
  struct Hooks {
    uint32_t uType = 0;
    PrepareHook pfnPrepare = nullptr;
    DestroyHook pfnDestroy = nullptr;
    ThirdHook pfnThird = nullptr;
    int32_t iValue = 0;
  };
  const Hooks* FindHooks(uint32_t uType) const;

  bool m_bInitialised = false;
  cVUZ_Paths* m_pPaths = nullptr;
  std::vector<Hooks> m_Hooks;
  std::vector<std::unique_ptr<cRM_Resource>> m_Resources;
};
