// Data resources: the objects the data resource manager's table holds, one
// class per value kind. Each carries its section and its list of update
// hooks, and holds its details (name, stored flags and value) in a details
// container (XResourceDetails.h) that data banks store.
//
// Setting a value to what it already is answers 1 and runs no hook; a
// change stores the value, runs the enabled hooks in list order and answers
// 0 (or the last negative hook result).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xrm/XResourceDetails.h"

class UpdateHookInfo;
class XCompareGraphsAction;
class XStringTable;

// Resource kinds (GetResourceType); kDRT_None is the answer for a name the
// manager does not hold.
enum eDataResourceType : uint32_t {
  kDRT_Int = 0,
  kDRT_Uint = 1,
  kDRT_Float = 2,
  kDRT_Vector = 3,
  kDRT_String = 4,
  kDRT_Container = 5,
  kDRT_StringTable = 6,
  kDRT_Color = 7,
  kDRT_None = 8,
};

// "Int32" ... "Color" for the kinds, "Undefined" for anything else.
const char* XDataResourceTypeName(uint32_t uKind);

class IXDataResourceDescriptor : public IXUnknown {
 public:
  virtual HRESULT FinalRelease() = 0;
  virtual uint32_t GetResourceType() const = 0;
  virtual const char* GetTypeName() const = 0;
  virtual const char* GetName() const = 0;
  virtual uint8_t GetSection() const = 0;
  virtual uint32_t GetFlags() const = 0;
  virtual HRESULT SetName(const char* pszName) = 0;
  virtual HRESULT SetSection(uint8_t uSection) = 0;
  virtual HRESULT SetFlags(uint32_t uFlags) = 0;
  virtual HRESULT AddHook(UpdateHookInfo* pHook) = 0;
  virtual HRESULT RemoveHook(UpdateHookInfo* pHook) = 0;
  virtual HRESULT FireHooks() = 0;
  virtual XResourceDetails* GetDetails() const = 0;
};

class XDataResourceDescriptor : public IXDataResourceDescriptor {
 public:
  // Reports "m_pHookList == 0" and "m_uRefCount == 0" when either is left.
  ~XDataResourceDescriptor() override;

  // Always fails: *ppOut null, E_FAIL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  // Both answer the new count.
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT FinalRelease() override;

  const char* GetTypeName() const override { return XDataResourceTypeName(GetResourceType()); }
  const char* GetName() const override;
  uint8_t GetSection() const override { return m_uSection; }
  uint32_t GetFlags() const override;
  HRESULT SetName(const char* pszName) override;
  HRESULT SetSection(uint8_t uSection) override;
  HRESULT SetFlags(uint32_t uFlags) override;
  // Appends at the end of the list; 0.
  HRESULT AddHook(UpdateHookInfo* pHook) override;
  // Unlinks the hook; E_FAIL ("false") when it is not in the list.
  HRESULT RemoveHook(UpdateHookInfo* pHook) override;
  HRESULT FireHooks() override;
  XResourceDetails* GetDetails() const override { return m_pResource; }

  UpdateHookInfo* GetHookList() const { return m_pHookList; }
  uint32_t GetRefCount() const { return m_uRefCount; }

 protected:
  // The details object of the class, made by its class id.
  explicit XDataResourceDescriptor(const GUID& detailsClass);
  // The details as class T ("pObj->GetClass()->IsKindOf(&T::c_class)"
  // reported and null for another class).
  template <class T>
  T* DetailsAs() const;

  XResourceDetails* m_pResource = nullptr;  // counted
  uint8_t m_uSection = 255;
  UpdateHookInfo* m_pHookList = nullptr;
  uint32_t m_uRefCount = 0;
};

// The resources of one value: GetValue and SetValue (1 when unchanged).
template <class Details, class Value, uint32_t Kind>
class XValueResource : public XDataResourceDescriptor {
 public:
  static uint32_t GetStaticResourceType() { return Kind; }
  uint32_t GetResourceType() const override { return Kind; }
  Value GetValue() const;
  HRESULT SetValue(const Value& value);

 protected:
  XValueResource();
};

class XIntResource : public XValueResource<XIntResourceDetails, int32_t, kDRT_Int> {};
class XUintResource : public XValueResource<XUintResourceDetails, uint32_t, kDRT_Uint> {};
class XFloatResource : public XValueResource<XFloatResourceDetails, float, kDRT_Float> {};
class XVectorResource : public XValueResource<XVectorResourceDetails, XVector3f, kDRT_Vector> {};
class XStringResource : public XValueResource<XStringResourceDetails, XString, kDRT_String> {};
class XColorResource : public XValueResource<XColorResourceDetails, XColor4ub, kDRT_Color> {};

class XContainerResource : public XDataResourceDescriptor {
 public:
  XContainerResource();
  static uint32_t GetStaticResourceType() { return kDRT_Container; }
  uint32_t GetResourceType() const override { return kDRT_Container; }

  // No new reference.
  XContainer* GetValue() const;
  // Stores the container itself (counted); no hook runs.
  HRESULT SetValueShared(XContainer* pValue);
  // Drops the value; no hook runs.
  HRESULT ClearValue();
  // A new object of the class as the value; E_FAIL when the class gives no
  // container.
  HRESULT SetValueClass(const GUID& clsid);
  // The value for modification inside a change scope (XDataChangeScope).
  XContainer* BeginChange(class XDataChangeScope& rScope);
};

class XStringTableResource : public XDataResourceDescriptor {
 public:
  XStringTableResource();
  ~XStringTableResource() override;
  static uint32_t GetStaticResourceType() { return kDRT_StringTable; }
  uint32_t GetResourceType() const override { return kDRT_StringTable; }

  // The stored table (no new reference), or null.
  XStringTable* GetValue() const;
  // 1 when the table is the stored one or compares equal to it; otherwise
  // a copy becomes the value (null clears it), the hooks run and their
  // result is returned.
  HRESULT SetValue(XStringTable* pTable);
  // String uIndex of the stored table: its first 16-bit character and its
  // length. E_FAIL when no table is stored, the index lists differ in
  // length, the index is past them or the string does not lie inside the
  // data ("pOffsets[ uStringIndex ] + pLengths[ uStringIndex ] < uDataCount").
  HRESULT GetString(uint32_t uStringIndex, const uint16_t** ppText, uint32_t* puLength) const;

  // The comparison action all string-table resources share (null when none
  // lives).
  static XCompareGraphsAction* GetSharedCompareAction();
};

// Runs each resource's hooks once for many changes: beginning a change on
// another resource runs the current one's hooks, and the end of the scope
// runs the last one's.
class XDataChangeScope {
 public:
  XDataChangeScope() = default;
  XDataChangeScope(const XDataChangeScope&) = delete;
  XDataChangeScope& operator=(const XDataChangeScope&) = delete;
  ~XDataChangeScope() { End(); }

  void Begin(XDataResourceDescriptor* pResource);
  // The hooks' result (0 when the scope was empty).
  HRESULT End();

 private:
  XDataResourceDescriptor* m_pCurrent = nullptr;
};

// The checked conversion to a kind's class: "RequiredInterface::
// GetStaticResourceType() == pOriginalInstance->GetResourceType()" reported
// and null for another kind.
void XDataResourceReportWrongKind();

template <class T>
T* XDataResourceCast(XDataResourceDescriptor* pResource) {
  if (pResource == nullptr) return nullptr;
  if (T::GetStaticResourceType() != pResource->GetResourceType()) {
    XDataResourceReportWrongKind();
    return nullptr;
  }
  return static_cast<T*>(pResource);
}
