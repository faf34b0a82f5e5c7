// Class records.
//
// Every engine class, and every game class built on the engine, has one
// static class record: a QebClass (or a subclass) named c_class inside the
// class. It points to the class's constant QebClassInfo (name, size, class
// id), links to the base class's record (a root class names itself), holds
// the creation function and the class initialiser, and keeps the list and the
// count of the class's live instances. A record takes its 16-bit type id
// when it is first registered with the class manager (not when it is built),
// so the ids follow the units' registration order.
//
// Declaring a class:
//
//   // XThing.h
//   class XThing : public QebObject<IXThing, QEB::OnHeap> {
//     QEB_DECLARE_CLASS(XThing)
//     QEB_BEGIN_INTERFACE_MAP(XThing) ... QEB_END_INTERFACE_MAP()
//     ...
//   };
//   // XThing.cpp
//   static const QebClassInfo s_XThingInfo = {"XThing", 0, sizeof(XThing), &CLSID_XThing, &g_XBaseUnit};
//   QebClass XThing::c_class(&s_XThingInfo, &XThing::c_class, &QebCreateTracked<XThing>, kCategoryObject, nullptr);
//
// A single-instance class also derives from QebSingleton<XThing>, declares its
// record as QebSingletonClass and passes &QebSingleton<XThing>::CreateSingleton.
//
// The live-instance list and count of a class change under the class's own
// lock, so objects may be created and released on any thread; a class's
// initialisation on its first creation runs once, under a process-wide
// lock. The record's other state (lists of the class manager, flags)
// belongs to the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "qeb/xbase/IXPublisher.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XTypeInfo.h"

class QebClass;

// Creates one object of a class (count 0), or null.
using QebCreateFunc = IXUnknown* (*)();
// Initialises a class once, before its first instance; negative = failure.
using QebClassInitFunc = HRESULT (*)(QebClass* pClass);

// Class categories (bits 0..3 of the category and count word).
enum QebClassCategory : uint32_t {
  kCategoryObject = 0,
  kCategoryAction = 1,
  kCategoryContainer = 2,
  kCategoryRenderAttribute = 3,
  kCategoryClass = 4,
  kCategorySingleton = 7,
  kCategoryEntity = 9,
  kCategoryService = 10,
  kCategoryLogicEntity = 11,
};

// The class id of the record that describes class records.
inline constexpr GUID CLSID_QebClass = {0x089123FE, 0x152A, 0x41AC, {0x83, 0x78, 0x69, 0x3B, 0x58, 0x60, 0x52, 0x00}};

// Receives class events from the class manager.
inline constexpr GUID IID_IQebClassObserver = {
    0x46334684, 0xDF89, 0x4AC3, {0xBB, 0x22, 0xD8, 0xD7, 0x23, 0xA1, 0x2D, 0xE0}};

class IQebClassObserver : public IXUnknown {
 public:
  // A class has been initialised.
  virtual void OnClassInitialised(QebClass* pClass) = 0;
  // The second class event (event 1 of NotifyObservers).
  virtual void OnClassEvent(QebClass* pClass) = 0;
};

class QebClass : public XBase::TypeInfo, public IXCallbackPublisher {
 public:
  // Class flags.
  static constexpr uint8_t kFlagInitialised = 0x01;
  static constexpr uint8_t kFlagRegistered = 0x02;  // registered with the root object manager

  // The record that describes class records (category 4).
  static QebClass c_class;

  QebClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate, uint32_t uCategory,
           QebClassInitFunc pfnInitClass);
  // Withdraws the class from the class manager (and the root object manager).
  ~QebClass() override;

  // (Re)defines the record: clears the dispatch index and flags 0 and 1,
  // stores the arguments, replaces the category (the live-instance count is
  // kept), clears the publisher callback and the live-instance head.
  void Define(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate, uint32_t uCategory,
              QebClassInitFunc pfnInitClass);

  // -- IXUnknown / IXTypedObject -------------------------------------------
  // Answers IXCallbackPublisher, IXPublisher and IXUnknown with the
  // publisher part; E_NOINTERFACE otherwise.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  // The record describing class records.
  QebClass* GetClass() override { return &c_class; }
  const QebClassInfo* GetClassInfo() const override { return m_pClassInfo; }

  // -- Creation --------------------------------------------------------------
  // Initialises the class first when needed, then calls the creation
  // function; the new object has a count of 0. A class without a creation
  // function reports "m_pfnCreateInstance" and returns null.
  virtual IXUnknown* CreateInstance();
  // An operation with two arguments and no effect.
  virtual void ReservedOperation(void* pArg1, void* pArg2);

  // -- IXPublisher -----------------------------------------------------------
  // A class record publishes nothing: E_FAIL.
  HRESULT Publish(const char* pszPath, IXSequentialStream* pOut) override;
  const void* GetPublisherInfo() override { return nullptr; }
  HRESULT SetPublisherCallback(QebPublisherCallback pfnCallback) override;
  QebPublisherCallback GetPublisherCallback() const { return m_pfnPublisher; }

  // -- Record ----------------------------------------------------------------
  const GUID* GetClassId() const { return GetTypeId(); }
  uint32_t GetInstanceSize() const { return GetSize(); }
  // The data version written by object streams.
  uint32_t GetVersion() const { return GetStreamType(); }
  QebClass* GetBaseClass() const { return m_pBaseClass; }
  bool IsRootClass() const { return m_pBaseClass == this; }
  QebCreateFunc GetCreateFunction() const { return m_pfnCreateInstance; }
  void SetCreateFunction(QebCreateFunc pfnCreate) { m_pfnCreateInstance = pfnCreate; }
  QebClassInitFunc GetInitFunction() const { return m_pfnInitClass; }
  uint32_t GetCategory() const { return m_uCategoryAndCount.load(std::memory_order_relaxed) & 0xFu; }
  uint32_t GetDispatchIndex() const { return m_uDispatch & 0x3FFu; }
  void SetDispatchIndex(uint32_t uIndex) { m_uDispatch = (m_uDispatch & ~0x3FFu) | (uIndex & 0x3FFu); }
  uint8_t GetFlags() const { return m_uFlags; }
  bool IsInitialised() const { return (m_uFlags & kFlagInitialised) != 0; }
  bool IsRegistered() const { return (m_uFlags & kFlagRegistered) != 0; }
  // The next record on whichever class-manager list holds this one.
  QebClass* GetNextClass() const { return static_cast<QebClass*>(m_pNext); }

  // True when the class is pOther or derives from it. The walk stops at a
  // class whose base is itself (or null).
  bool IsKindOf(const QebClass* pOther) const;

  // -- Live instances --------------------------------------------------------
  // Each of these takes the class's instance lock.
  // Makes the object the new head of the list.
  void LinkInstance(QebObjectBase* pObject);
  // Joins the object's neighbours and clears its links.
  void UnlinkInstance(QebObjectBase* pObject);
  // Add or subtract 1 in the 16-bit count (bits 4..19; wraps, the other bits
  // are kept) and return the old word.
  uint32_t IncrementInstanceCount();
  uint32_t DecrementInstanceCount();
  // Link and count (TrackInstance) or unlink and uncount (UntrackInstance)
  // under one hold of the lock. Creation functions track every new object;
  // the object's zero action untracks it.
  void TrackInstance(QebObjectBase* pObject);
  void UntrackInstance(QebObjectBase* pObject);
  uint32_t GetInstanceCount() const { return (m_uCategoryAndCount.load(std::memory_order_relaxed) >> 4) & 0xFFFFu; }
  uint32_t GetCategoryAndCountWord() const { return m_uCategoryAndCount.load(std::memory_order_relaxed); }
  // The most recently created live instance, and the one created before a
  // given one; null at the end. A walk must not overlap creations or
  // releases of the class's objects on other threads.
  IXUnknown* GetFirstInstance() const;
  IXUnknown* GetNextInstance(IXUnknown* pObject) const;

 private:
  friend class QebClassManager;
  friend struct QebClassManagerAccess;

  // Class-manager list membership (flag bits the record keeps for it).
  static constexpr uint8_t kFlagOnPendingList = 0x10;
  static constexpr uint8_t kFlagOnRegisteredList = 0x20;
  static constexpr uint8_t kFlagOnInitialisedList = 0x40;

  void LockInstances() const;
  void UnlockInstances() const;
  void LinkInstanceLocked(QebObjectBase* pObject);
  void UnlinkInstanceLocked(QebObjectBase* pObject);
  uint32_t AddToInstanceCountLocked(uint32_t uDelta);

  const QebClassInfo* m_pClassInfo = nullptr;
  QebClass* m_pBaseClass = nullptr;
  QebCreateFunc m_pfnCreateInstance = nullptr;
  QebClassInitFunc m_pfnInitClass = nullptr;
  uint32_t m_uDispatch = 0;
  uint8_t m_uFlags = 0;
  std::atomic<uint32_t> m_uCategoryAndCount{0};
  QebPublisherCallback m_pfnPublisher = nullptr;
  QebObjectBase* m_pFirstInstance = nullptr;
  mutable std::atomic_flag m_InstanceLock = ATOMIC_FLAG_INIT;
};

// Marks classes with a single instance (category 7).
class QebSingletonClass : public QebClass {
 public:
  using QebClass::QebClass;
};

#define XRUNTIME_CLASS(T) (&T::c_class)

// Declares the class record c_class (of the record type Record) and the
// class's GetClass. Leaves the access public.
#define QEB_DECLARE_CLASS_RECORD(T, Record) \
 public:                                    \
  static Record c_class;                    \
  QebClass* GetClass() override { return &c_class; }

#define QEB_DECLARE_CLASS(T) QEB_DECLARE_CLASS_RECORD(T, QebClass)
#define QEB_DECLARE_SINGLETON_CLASS(T) QEB_DECLARE_CLASS_RECORD(T, QebSingletonClass)

// The creation function of an ordinary class: a new object, linked into the
// class's live-instance list and counted, returned with a count of 0.
//
// A class with its own allocation function (the game's task objects fill
// their memory with 0xCD before construction) is default-initialised, so the
// bytes its constructors do not set keep that fill: value-initialisation
// would zero them first wherever a constructor is defaulted.
template <class T>
IXUnknown* QebCreateTracked() {
  T* pObject;
  if constexpr (requires(std::size_t uSize) { T::operator new(uSize); })
    pObject = new T;
  else
    pObject = new T();
  T::c_class.TrackInstance(pObject);
  return static_cast<typename T::Interface*>(pObject);
}

// Registers a single instance with the root object manager under its class id.
void QebSingletonPublish(QebClass* pClass, IXUnknown* pInstance);

// The single-instance pattern. The first creation reports "c_pTheInstance == 0"
// when an instance exists already, builds the instance, tracks it, registers
// it with the root object manager (which takes a reference) and makes the
// record hand out that instance from then on. When the instance goes (its
// count reached 0), the record makes a new instance again.
template <class T>
class QebSingleton {
 public:
  static inline T* c_pTheInstance = nullptr;

  static IXUnknown* CreateSingleton() {
    if (c_pTheInstance != nullptr)
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "c_pTheInstance == 0");
    T* pObject = new T();
    c_pTheInstance = pObject;
    s_pInstanceKey = static_cast<QebSingleton*>(pObject);
    T::c_class.TrackInstance(pObject);
    QebSingletonPublish(&T::c_class, static_cast<typename T::Interface*>(pObject));
    T::c_class.SetCreateFunction(&QebSingleton::GetSingleton);
    return T::c_class.CreateInstance();
  }
  static IXUnknown* GetSingleton() {
    return c_pTheInstance != nullptr ? static_cast<typename T::Interface*>(c_pTheInstance) : nullptr;
  }

 protected:
  QebSingleton() = default;
  ~QebSingleton() {
    if (s_pInstanceKey == this) {
      c_pTheInstance = nullptr;
      s_pInstanceKey = nullptr;
      T::c_class.SetCreateFunction(&QebSingleton::CreateSingleton);
    }
  }

 private:
  static inline const void* s_pInstanceKey = nullptr;
};
