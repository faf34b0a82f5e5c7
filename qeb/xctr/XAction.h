// Actions: engine objects that visit containers and do something different
// for each container class. Every action class has a dispatch table, one
// method per container id; applying an action to a container reads the id
// from the container and calls the method at that index.
//
// Methods are attached to container classes by static binding lists
// (XActionMethodBinding), one or more per action class, each carried by a
// component-registry node of table 5 whose class id is the action class's
// GUID. A binding for a container class also serves the classes derived from
// it unless they have bindings of their own. Action classes inherit their
// base action class's methods, and one action object can override methods
// for itself through its own XActionDispatchTable.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class XActionBase;
class XActionClass;
class XActionDispatchTable;
class XContainer;

// An action method: (the action's base part, the container) -> result.
using QebActionMethod_t = HRESULT (*)(XActionBase* pAction, XContainer* pCtr);

// One entry of a method binding list; a null GUID pointer ends the list
// (and its method must be null too).
struct XActionMethodBinding {
  const GUID* pCtrClassId;
  QebActionMethod_t pfnMethod;
  uint32_t uKind;      // 1 bound by the class; 2 kept also in derived action classes
  uint8_t uFeatures;   // action feature flags the entry needs
};

// The two shared methods.
HRESULT QebActionDefaultMethod(XActionBase* pAction, XContainer* pCtr);  // returns 0
HRESULT QebActionNullMethod(XActionBase* pAction, XContainer* pCtr);     // returns 0x90000005

inline constexpr GUID CLSID_XAction = {0xCFD71DBE, 0xACAC, 0x4502, {0xBB, 0x0E, 0xFD, 0xBB, 0x9E, 0x43, 0xE6, 0x63}};
inline constexpr GUID IID_IXAction = {0x3D4C1A8E, 0x5B0F, 0x4E86, {0x9A, 0x1D, 0x6C, 0x2E, 0x70, 0x41, 0x8B, 0x11}};

class IXAction : public IXTypedObject {
 public:
  virtual HRESULT Apply(XContainer* pCtr) = 0;
  virtual HRESULT Start(XContainer* pCtr) = 0;
  virtual HRESULT Finish(XContainer* pCtr) = 0;
  virtual HRESULT SetOption(uint32_t uBit, bool bOn) = 0;
  virtual bool GetOption(uint32_t uBit) = 0;
  virtual XActionDispatchTable* GetDispatchTable() = 0;
};

// The part of every action that methods are handed.
class XActionBase {
 public:
  XActionBase();
  ~XActionBase();
  XActionBase(const XActionBase&) = delete;
  XActionBase& operator=(const XActionBase&) = delete;

  // Calls the method of the action's method cache for the container's id
  // (no Start or Finish): how a method visits a container it holds.
  HRESULT Dispatch(XContainer* pCtr);
  // Calls the method bound for a container class id (for example a base
  // class's, from inside a method).
  HRESULT DispatchAs(uint32_t uCtrId, XContainer* pCtr);

  const QebActionMethod_t* GetMethodCache() const { return m_pMethods; }
  uint32_t GetMethodCacheSize() const { return m_uMethodCount; }
  // Refreshes the method cache from the action's own table.
  void RefreshMethodCache();
  XActionDispatchTable* GetOwnTable() const { return m_pTable; }
  // The traversal flag bits (bit 0 set when the action is made).
  uint32_t GetFlags() const { return m_uOptions; }

  // The group whose core is being visited: set by the group method, read by
  // the core methods. Kept between applications.
  XContainer* m_pLinkedParent = nullptr;
  // How many visits are nested right now; the scene traversals refuse to go
  // deeper than their cap so that a reference cycle cannot exhaust the stack.
  uint32_t m_uVisitDepth = 0;

 protected:
  friend class XActionClass;
  QebClass* m_pClassCache = nullptr;
  void* m_pReserved = nullptr;
  const QebActionMethod_t* m_pMethods = nullptr;
  uint32_t m_uMethodCount = 0;
  XActionDispatchTable* m_pTable = nullptr;
  uint32_t m_uOptions = 1;
};

class XAction : public QebObject<IXAction, QEB::OnHeap>, public XActionBase {
  QEB_BEGIN_INTERFACE_MAP(XAction)
    QEB_INTERFACE_ENTRY(IID_IXAction, IXAction)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAction)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXAction)
  QEB_END_INTERFACE_MAP()

 public:
  static XActionClass c_class;
  QebClass* GetClass() override;

  XAction() = default;

  // Start; then the method for the container's id; then Finish. A failing
  // Start is returned at once. Returns the method's result.
  HRESULT Apply(XContainer* pCtr) override;
  HRESULT Start(XContainer* pCtr) override;
  HRESULT Finish(XContainer* pCtr) override;
  HRESULT SetOption(uint32_t uBit, bool bOn) override;
  bool GetOption(uint32_t uBit) override;
  XActionDispatchTable* GetDispatchTable() override { return m_pTable; }

  static XAction* FromBase(XActionBase* p) { return static_cast<XAction*>(p); }
};

// Creation function of action classes.
template <class T>
IXUnknown* XActionCreate() {
  T* p = new T();
  T::c_class.TrackInstance(p);
  return static_cast<IXAction*>(p);
}
