// The method table of an action class or of one action object.
//
// A class table (owned by an XActionClass) starts from its base action
// class's table and applies the class's binding lists; an instance table
// (owned by one action) starts from its class's table and applies the
// bindings added to it. A table without bindings of its own shares its
// parent's methods. Tables are rebuilt lazily, on the first GetMethods after
// they went stale.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xctr/XAction.h"

class XContainerClass;

inline constexpr GUID IID_IXActionDispatchTable = {
    0x6A1E55F0, 0x9C3B, 0x4D27, {0x8E, 0x41, 0x0B, 0x93, 0x6D, 0x12, 0xC4, 0x7A}};

class IXActionDispatchTable : public IXTypedObject {
 public:
  virtual HRESULT AddMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod, uint16_t uState) = 0;
  virtual HRESULT RemoveMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod) = 0;
  virtual HRESULT SetParent(IXActionDispatchTable* pParent) = 0;
  virtual IXActionDispatchTable* GetParent() = 0;
  virtual const QebActionMethod_t* GetMethods() = 0;
};

class XActionDispatchTable : public QebObject<IXActionDispatchTable, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XActionDispatchTable)
    QEB_INTERFACE_ENTRY(IID_IXActionDispatchTable, IXActionDispatchTable)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXActionDispatchTable)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXActionDispatchTable)
  QEB_END_INTERFACE_MAP()
  QEB_DECLARE_CLASS(XActionDispatchTable)

 public:
  static constexpr uint8_t kFlagBuilt = 0x01;
  static constexpr uint8_t kFlagClassTable = 0x02;
  static constexpr uint8_t kFlagShares = 0x04;

  // Tables are kept on a list of their own rather than their class's
  // instance list, so that the class tables that class records release at
  // exit never reach a class record that is already gone.
  XActionDispatchTable();
  ~XActionDispatchTable() override;
  static IXUnknown* Create();

  HRESULT AddMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod, uint16_t uState) override;
  HRESULT RemoveMethodBinding(XContainerClass* pCtrClass, QebActionMethod_t pfnMethod) override;
  HRESULT SetParent(IXActionDispatchTable* pParent) override;
  IXActionDispatchTable* GetParent() override { return m_pParent; }
  const QebActionMethod_t* GetMethods() override;
  // The number of entries of the array GetMethods returned.
  uint32_t GetMethodCount();

  uint8_t GetTableFlags() const { return m_uFlags; }
  void SetClassOwner(XActionClass* pOwner);
  void SetActionOwner(XActionBase* pOwner);
  void MarkStale() { m_uFlags = static_cast<uint8_t>(m_uFlags & ~kFlagBuilt); }
  uint8_t GetBindingState(uint32_t uCtrId) const {
    return uCtrId < m_MethodBindingTable.size() ? m_MethodBindingTable[uCtrId] : 0;
  }

  // Clears the built flag of every live table.
  static void MarkAllStale();

 private:
  struct OwnBinding {
    XContainerClass* pCtrClass;
    QebActionMethod_t pfnMethod;
    uint16_t uState;
  };
  void Build();
  void Bind(uint32_t uCtrId, QebActionMethod_t pfnMethod, uint8_t uState);
  XActionDispatchTable* ParentTable() const { return static_cast<XActionDispatchTable*>(m_pParent); }

  std::vector<QebActionMethod_t> m_MethodTable;
  uint8_t m_uFlags = kFlagShares;
  IXActionDispatchTable* m_pParent = nullptr;
  std::vector<OwnBinding> m_OwnBindings;
  std::vector<uint8_t> m_MethodBindingTable;
  XActionClass* m_pClassOwner = nullptr;
  XActionBase* m_pActionOwner = nullptr;
  bool m_bBuilding = false;
  XActionDispatchTable* m_pNextTable = nullptr;
  XActionDispatchTable* m_pPrevTable = nullptr;
};
