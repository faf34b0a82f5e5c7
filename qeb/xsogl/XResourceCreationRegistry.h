// The named creation callbacks that bundles and scene scripts refer to:
// the function that builds a resource description, a resource instance, an
// instanced geometry, a scene node or a geometry, registered under a name.
//
// Names are unique across the kinds. When a name table is set (the one that
// the bundles were built with), only its names can be registered; without
// one, any name can. Registration order is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class IXUnknown;

class XResourceCreationRegistry {
 public:
  enum class Kind : int32_t { kDescription, kInstance, kInstancedGeometry, kNode, kGeometry };
  // Fills the engine object handed to it; its result.
  using Callback = HRESULT (*)(IXUnknown* pTarget);

  struct Entry {
    Kind eKind;
    std::string strName;
    Callback pfnCallback;
  };

  static XResourceCreationRegistry& GetInstance();

  // E_INVALIDARG for an empty name or no callback, E_FAIL for a name that
  // is taken or that the name table lacks.
  HRESULT Register(Kind eKind, const char* pszName, Callback pfnCallback);
  // The callback of the name, or null.
  Callback Find(const char* pszName) const;
  // Runs the named callback on the target; E_FAIL when there is none.
  HRESULT Create(const char* pszName, IXUnknown* pTarget) const;
  const std::vector<Entry>& GetEntries() const { return m_Entries; }

  void SetNameTable(const std::vector<std::string>& names);
  bool HasNameTable() const { return m_bHasNameTable; }
  // Forgets every entry and the name table.
  void Reset();

  // The callback of objects whose builder is not part of this build.
  static HRESULT NotBuiltCallback(IXUnknown* pTarget);

 private:
  std::vector<Entry> m_Entries;
  std::vector<std::string> m_NameTable;
  bool m_bHasNameTable = false;
};
