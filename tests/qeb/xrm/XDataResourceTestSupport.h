// Shared set-up of the data resource tests: the classes started, managers of
// a chosen size and hook recorders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xrm/XDataResourceManager.h"

namespace drmtest {

// A manager built while the configuration holds only the given keys (a
// null value leaves the key out).
inline QebPtr<XDataResourceManager> Make(const char* pszMaxInstances = nullptr, const char* pszMaxHooks = nullptr) {
  xrmbundletest::StartClasses();
  QebConfigEntry table[3] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
  int n = 0;
  if (pszMaxInstances != nullptr) table[n++] = {"DRM.MaxInstances", pszMaxInstances};
  if (pszMaxHooks != nullptr) table[n++] = {"DRM.MaxHooks", pszMaxHooks};
  const QebConfigEntry* pPrevious = QebConfigSetTable(table);
  QebPtr<XDataResourceManager> p = new XDataResourceManager;
  QebConfigSetTable(pPrevious);
  p->Initialise();
  return p;
}

// A new container of the class, held by nobody (count 0).
template <class T>
T* New() {
  xrmbundletest::StartClasses();
  return static_cast<T*>(XContainerFromUnknown(T::c_class.CreateInstance()));
}

// Records the hooks that ran: each call appends its user value.
struct HookLog {
  static std::vector<uintptr_t>& Calls() {
    static std::vector<uintptr_t> s_Calls;
    return s_Calls;
  }
  static HRESULT Record(XDataResourceDescriptor*, uintptr_t uUser) {
    Calls().push_back(uUser);
    return S_OK;
  }
};

// A name that stays at one address for the test (the cache keys on it).
struct Name {
  explicit Name(std::string s) : text(std::move(s)), psz(text.c_str()) {}
  Name(const Name&) = delete;
  const char* const* Ref() const { return &psz; }
  std::string text;
  const char* psz;
};

}  // namespace drmtest
