// An update hook of a data resource: a callback the data resource manager
// runs, with the resource and a user value, whenever the resource's value
// changes. The records come from the manager's fixed pool; the last
// release gives the record back to it.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XDataResourceDescriptor;
class XDataResourceManager;

using XDataResourceHookFunc = HRESULT (*)(XDataResourceDescriptor* pResource, uintptr_t uUserValue);

class UpdateHookInfo : public IXUnknown {
 public:
  static constexpr uint32_t kFlagEnabled = 0x01;
  static constexpr uint32_t kRefCountMask = 0x7FFFFFFFu;
  static constexpr uint32_t kNoResource = 0xFFFFFFFFu;

  UpdateHookInfo() = default;
  ~UpdateHookInfo() override = default;

  // Always fails: *ppOut null, E_FAIL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // The count is 31 bits; the word's top bit is left as it is. Both answer
  // the new count.
  uint32_t AddRef() override;
  uint32_t Release() override;
  // Gives the record back to its manager's pool (the removal's result).
  virtual HRESULT FinalRelease();

  bool IsEnabled() const { return (m_uFlags & kFlagEnabled) != 0; }
  void SetEnabled(bool bEnabled) { m_uFlags = bEnabled ? (m_uFlags | kFlagEnabled) : (m_uFlags & ~kFlagEnabled); }
  uint32_t GetRefCount() const { return m_uRefWord & kRefCountMask; }
  // Back to the state of a free record: enabled, no callback, no resource.
  void Reset();

  XDataResourceHookFunc m_pfnCallback = nullptr;
  uint32_t m_uResourceIndex = kNoResource;
  UpdateHookInfo* m_pNext = nullptr;
  uintptr_t m_uUserValue = 0;
  uint32_t m_uRefWord = 0;
  uint32_t m_uFlags = kFlagEnabled;
  XDataResourceManager* m_pManager = nullptr;
};
