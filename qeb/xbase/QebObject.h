// The engine object model: reference counts, storage policies and the
// table-driven QueryInterface.
//
// Every engine class is a QebObject<Interface, Policy>: it derives first from
// its interface (so the object begins with that interface's vtable pointer)
// and then from a storage policy, which holds the object's base part
// (QebObjectBase: count, object id, dynamic-field index and flags, and the
// links of its class's live-instance list).
//
// Policies:
//   QEB::OnHeap           counted; at zero a tracked object leaves its class's
//                         live-instance list, then the object deletes itself.
//   QEB::OnHeapWithID     as OnHeap; the constructor takes a 16-bit object id.
//   QEB::OnHeapNoDestroy  counted; nothing happens at zero (the object is
//                         owned elsewhere and may be counted up again).
//   QEB::OnStack          counted; at zero the class's OnZeroRefCount runs,
//                         the memory is owned elsewhere.
//   QEB::OnStackNoRefCnt  not counted: AddRef and Release return 1.
//
// AddRef returns the count before the increment, Release the count after the
// decrement; both are atomic, and Release decides destruction from the value
// its own decrement produced, so two threads can never both destroy an object.
//
// Interface maps: each class lists the interfaces it answers in a table of
// QebInterfaceMapEntry rows, written with the QEB_BEGIN_INTERFACE_MAP macros:
//
//   class XThing : public QebObject<IXThing, QEB::OnHeap> {
//     QEB_BEGIN_INTERFACE_MAP(XThing)
//       QEB_INTERFACE_ENTRY(IID_IXThing, IXThing)      // first row: identity
//       QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXThing)
//       QEB_INTERFACE_ENTRY_CHAIN(XBaseThing)          // continue in a base's map
//     QEB_END_INTERFACE_MAP()
//   };
//
// The first row must be a plain row; its offset defines the object's identity
// (the pointer answered for IID_IXUnknown).
#pragma once

#include <atomic>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class QebClass;
class QebObjectBase;

// ---------------------------------------------------------------------------
// Dynamic per-object fields
// ---------------------------------------------------------------------------

// The dynamic-field manager installs this hook; an object whose field index is
// not 0 hands its block back through it when it is destroyed.
using QebDxFieldFreeHook = void (*)(QebObjectBase* pObject, uint32_t uFieldIndex);
// Returns the previous hook.
QebDxFieldFreeHook QebSetDxFieldFreeHook(QebDxFieldFreeHook pfnHook);

// ---------------------------------------------------------------------------
// The base part of every engine object
// ---------------------------------------------------------------------------

class QebObjectBase {
 public:
  // Object flags (bits 24..31 of the field-index and flags word).
  static constexpr uint8_t kFlagChanged = 0x02;         // fields changed since last taken into account
  static constexpr uint8_t kContainerFlagsMask = 0x0D;  // containers' own flags, serialised with them
  static constexpr uint32_t kFieldIndexMask = 0x00FFFFFFu;

  QebObjectBase(const QebObjectBase&) = delete;
  QebObjectBase& operator=(const QebObjectBase&) = delete;

  // The current count (a snapshot; other threads may change it).
  uint32_t GetRefCount() const { return m_nRefCnt.load(std::memory_order_relaxed); }
  uint16_t GetObjectId() const { return m_uObjectId; }

  uint32_t GetDxFieldIndex() const { return m_uFieldIndexAndFlags & kFieldIndexMask; }
  void SetDxFieldIndex(uint32_t uIndex) {
    m_uFieldIndexAndFlags = (m_uFieldIndexAndFlags & ~kFieldIndexMask) | (uIndex & kFieldIndexMask);
  }
  uint8_t GetObjectFlags() const { return static_cast<uint8_t>(m_uFieldIndexAndFlags >> 24); }
  void SetObjectFlags(uint8_t uFlags) {
    m_uFieldIndexAndFlags = (m_uFieldIndexAndFlags & kFieldIndexMask) | (static_cast<uint32_t>(uFlags) << 24);
  }
  bool IsChanged() const { return (GetObjectFlags() & kFlagChanged) != 0; }
  void SetChanged() { SetObjectFlags(static_cast<uint8_t>(GetObjectFlags() | kFlagChanged)); }
  void ClearChanged() { SetObjectFlags(static_cast<uint8_t>(GetObjectFlags() & ~kFlagChanged)); }

  // Live-instance links (maintained by QebClass under its lock).
  QebObjectBase* GetNextInstance() const { return m_pNextInstance; }
  QebObjectBase* GetPreviousInstance() const { return m_pPrevInstance; }
  // The class whose live-instance list holds this object, or null for an
  // untracked object.
  QebClass* GetTrackingClass() const { return m_pTrackingClass; }
  // The object itself, as its identity interface (for walks over the
  // live-instance lists).
  IXUnknown* GetOwner() const { return m_pOwner; }

 protected:
  explicit QebObjectBase(uint16_t uObjectId = 0) noexcept : m_uObjectId(uObjectId) {}
  // Hands the dynamic-field block back when the object has one.
  ~QebObjectBase();

  // Reports "m_nRefCnt != 0xffff" at 0xFFFF and goes on; returns the count
  // before the increment.
  uint32_t InternalAddRef() noexcept {
    const uint32_t uOld = m_nRefCnt.fetch_add(1, std::memory_order_relaxed);
    if (uOld == 0xFFFF) [[unlikely]]
      ReportAddRefLimit();
    return uOld;
  }
  // Returns the count after the decrement and sets bReachedZero when this
  // decrement took the count to 0: the decision comes from the value this
  // decrement produced, so exactly one thread sees the count go from 1 to 0.
  // Releasing at a count of 0 is a caller error: it is reported
  // ("m_nRefCnt"), the count stays 0 and nothing dies.
  uint32_t InternalRelease(bool& bReachedZero) noexcept {
    const uint32_t uOld = DecrementRefCount();
    bReachedZero = ReachedZeroAfter(uOld);
    return uOld == 0 ? 0 : uOld - 1;
  }
  // The fast path of Release: one locked decrement, and the count before it.
  // The caller hands every result of 0 or 1 to the slow path below.
  uint32_t DecrementRefCount() noexcept { return m_nRefCnt.fetch_sub(1, std::memory_order_acq_rel); }
  // For a count before the decrement of 0 (an over-release: reported and
  // undone, nothing dies) or 1 (this decrement reached zero: returns true).
  bool ReachedZeroAfter(uint32_t uOld) noexcept {
    if (uOld == 0) [[unlikely]] {
      UndoOverRelease();
      return false;
    }
    return uOld == 1;
  }
  // Leaves the class's live-instance list and count when tracked.
  void UntrackFromClass() noexcept;
  void SetOwner(IXUnknown* pOwner) noexcept { m_pOwner = pOwner; }

 private:
  void ReportAddRefLimit() noexcept;
  void UndoOverRelease() noexcept;

  friend class QebClass;

  std::atomic<uint32_t> m_nRefCnt{0};
  uint16_t m_uObjectId;
  uint32_t m_uFieldIndexAndFlags = static_cast<uint32_t>(kFlagChanged) << 24;
  QebObjectBase* m_pNextInstance = nullptr;
  QebObjectBase* m_pPrevInstance = nullptr;
  QebClass* m_pTrackingClass = nullptr;
  IXUnknown* m_pOwner = nullptr;
};

// Intermediate bases of the storage policies.
class Qeb_IdObjectRootBase : public QebObjectBase {
 protected:
  explicit Qeb_IdObjectRootBase(uint16_t uObjectId = 0) noexcept : QebObjectBase(uObjectId) {}
};

class Qeb_ObjectRootBase : public Qeb_IdObjectRootBase {
 protected:
  Qeb_ObjectRootBase() noexcept = default;
};

class Qeb_RefCntStackObjectBase : public QebObjectBase {
 protected:
  Qeb_RefCntStackObjectBase() noexcept = default;
  virtual ~Qeb_RefCntStackObjectBase() = default;

 public:
  // Runs when the count reaches 0; the memory is owned elsewhere.
  virtual void OnZeroRefCount() {}
};

class Qeb_StackObjectBase : public QebObjectBase {
 protected:
  Qeb_StackObjectBase() noexcept = default;
};

namespace QEB {

enum class PolicyKind { kHeap, kHeapNoDestroy, kStack, kStackNoRefCnt };

class OnHeap : public Qeb_ObjectRootBase {
 public:
  static constexpr PolicyKind kPolicy = PolicyKind::kHeap;
};

class OnHeapWithID : public Qeb_IdObjectRootBase {
 public:
  static constexpr PolicyKind kPolicy = PolicyKind::kHeap;

 protected:
  explicit OnHeapWithID(uint16_t uObjectId) noexcept : Qeb_IdObjectRootBase(uObjectId) {}
};

class OnHeapNoDestroy : public Qeb_ObjectRootBase {
 public:
  static constexpr PolicyKind kPolicy = PolicyKind::kHeapNoDestroy;
};

class OnStack : public Qeb_RefCntStackObjectBase {
 public:
  static constexpr PolicyKind kPolicy = PolicyKind::kStack;
};

class OnStackNoRefCnt : public Qeb_StackObjectBase {
 public:
  static constexpr PolicyKind kPolicy = PolicyKind::kStackNoRefCnt;
};

}  // namespace QEB

// ---------------------------------------------------------------------------
// QebObject: the implementation template of every engine class
// ---------------------------------------------------------------------------

template <class I, class Policy>
class QebObject : public I, public Policy {
 public:
  using Interface = I;

  uint32_t AddRef() override {
    if constexpr (Policy::kPolicy == QEB::PolicyKind::kStackNoRefCnt) {
      return 1;
    } else {
      return this->InternalAddRef();
    }
  }

  uint32_t Release() override {
    if constexpr (Policy::kPolicy == QEB::PolicyKind::kStackNoRefCnt) {
      return 1;
    } else {
      // One compare on the common path; the last reference and the caller
      // error of a release at 0 go out of line, so the common path needs no
      // saved registers.
      const uint32_t uOld = this->DecrementRefCount();
      if (uOld > 1) [[likely]]
        return uOld - 1;
      ReleaseLast(uOld);
      return 0;
    }
  }

 private:
  // The decrement's count before was 0 or 1; at 1 the policy's zero action
  // runs.
  [[gnu::noinline, gnu::cold]] void ReleaseLast(uint32_t uOld) {
    if (!this->ReachedZeroAfter(uOld)) return;
    if constexpr (Policy::kPolicy == QEB::PolicyKind::kHeap) {
      this->UntrackFromClass();
      delete this;
    } else if constexpr (Policy::kPolicy == QEB::PolicyKind::kStack) {
      this->OnZeroRefCount();
    }
  }

 protected:
  template <class... Args>
  explicit QebObject(Args&&... args) : Policy(static_cast<Args&&>(args)...) {
    this->SetOwner(static_cast<I*>(this));
  }
  ~QebObject() override = default;
};

// ---------------------------------------------------------------------------
// Interface maps
// ---------------------------------------------------------------------------

// A function row: (object, iid, out, argument) -> result.
using _QEB_CREATORARGFUNC = HRESULT(void* pThis, const GUID& iid, void** ppOut, uintptr_t uArgument);

// Marks a plain row; never called.
HRESULT QebInterfaceMapPlainRow(void* pThis, const GUID& iid, void** ppOut, uintptr_t uArgument);

struct QebInterfaceMapEntry {
  const GUID* piid;           // the interface answered; null: a blind row, tried for every request
  uintptr_t dwOffset;         // plain row: offset of the interface inside the object; function row: argument
  _QEB_CREATORARGFUNC* pFunc; // QebInterfaceMapPlainRow, a function, or null at the end of the table
};

// The map function of a class, given the object it answers for.
using QebInterfaceMapFunc = const QebInterfaceMapEntry* (*)(void* pThis);

// The argument of a chain row: continue in another map with the object
// pointer moved by the offset.
struct QebInterfaceChain {
  uintptr_t uOffset;
  QebInterfaceMapFunc pfnGetMap;
};

// Walks the map (see the object model notes above). Null out: E_POINTER; no
// row answers: E_NOINTERFACE with *ppOut null.
HRESULT QebInternalQueryInterface(void* pThis, const QebInterfaceMapEntry* pEntries, const GUID& iid, void** ppOut);

// Chain row function; uArgument points to a QebInterfaceChain.
HRESULT QebChainQueryInterface(void* pThis, const GUID& iid, void** ppOut, uintptr_t uArgument);

// A function row that hides an interface: answers E_NOINTERFACE.
HRESULT QebNoInterface(void* pThis, const GUID& iid, void** ppOut, uintptr_t uArgument);

// Byte offset of the base or interface B inside the object p of class T.
template <class B, class T>
inline uintptr_t QebInterfaceOffset(T* p) {
  return static_cast<uintptr_t>(reinterpret_cast<char*>(static_cast<B*>(p)) - reinterpret_cast<char*>(p));
}

// Chain row to the map of the base class B; the argument is B's offset.
template <class B>
HRESULT QebChainQueryInterfaceTo(void* pThis, const GUID& iid, void** ppOut, uintptr_t uOffset) {
  void* pBase = static_cast<char*>(pThis) + uOffset;
  return QebInternalQueryInterface(pBase, B::QebGetInterfaceMap(pBase), iid, ppOut);
}

// The map is built on the first query of the class, from the object being
// asked (offsets are the same for every object of the class).
#define QEB_BEGIN_INTERFACE_MAP(Class)                                                     \
 public:                                                                                   \
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override {                         \
    return QebInternalQueryInterface(static_cast<Class*>(this),                            \
                                     Class::QebGetInterfaceMap(static_cast<Class*>(this)), \
                                     iid, ppOut);                                          \
  }                                                                                        \
  static const QebInterfaceMapEntry* QebGetInterfaceMap(void* pVoidThis) {                 \
    using QebMapClass = Class;                                                             \
    QebMapClass* pThis = static_cast<QebMapClass*>(pVoidThis);                             \
    static const QebInterfaceMapEntry s_aEntries[] = {
// A plain row answering iid with the interface I of the object.
#define QEB_INTERFACE_ENTRY(iid, I) {&(iid), QebInterfaceOffset<I>(pThis), &QebInterfaceMapPlainRow},
// A function row for iid (argument passed to the function).
#define QEB_INTERFACE_ENTRY_FUNC(iid, argument, func) {&(iid), static_cast<uintptr_t>(argument), (func)},
// A blind function row, tried for every request.
#define QEB_INTERFACE_ENTRY_FUNC_BLIND(argument, func) {nullptr, static_cast<uintptr_t>(argument), (func)},
// A blind row that continues in the map of the base class Base.
#define QEB_INTERFACE_ENTRY_CHAIN(Base) \
  {nullptr, QebInterfaceOffset<Base>(pThis), &QebChainQueryInterfaceTo<Base>},
// A row that hides iid.
#define QEB_INTERFACE_ENTRY_HIDE(iid) {&(iid), 0, &QebNoInterface},
#define QEB_END_INTERFACE_MAP()       \
  {nullptr, 0, nullptr}               \
  }                                   \
  ;                                   \
  (void)pThis;                        \
  return s_aEntries;                  \
  }

// ---------------------------------------------------------------------------
// QebAutoObject: plain counted base for objects that are not engine
// interfaces. The count is kept by the code that shares the object.
// ---------------------------------------------------------------------------

class QebAutoObject {
 public:
  QebAutoObject() = default;
  QebAutoObject(const QebAutoObject&) = delete;
  QebAutoObject& operator=(const QebAutoObject&) = delete;
  // Reports "m_Refs == 0" when the object still has references.
  virtual ~QebAutoObject();
  // Destroys and frees the object.
  virtual void Destroy() { delete this; }

  uint32_t m_Refs = 0;
};
