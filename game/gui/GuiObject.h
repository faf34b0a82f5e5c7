// The root of the GUI's object model: reference-counted objects with a type
// id, items that sit in a tree, and the counted handles that client code
// holds.
//
// Every class's type id (g_TypeId) is the Gui::Hash of its class name
// without the namespace. IsKindOf answers true for the class's own id and
// asks the base class otherwise. Objects start with a count of 0: the first
// holder (a handle, a container or a deferred list) takes the first
// reference and the last release destroys the object (OnFinalRelease).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"
#include "qeb/xbase/QebAssert.h"

// Declares a GUI class's type id and its two kind operations.
#define GUI_DECLARE_TYPE(ClassName, BaseName)                                                   \
 public:                                                                                        \
  static constexpr Gui::Hash g_TypeId = Gui::Hash(#ClassName);                                 \
  bool IsKindOf(Gui::Hash TypeId) const override {                                             \
    return TypeId == g_TypeId || BaseName::IsKindOf(TypeId);                                    \
  }                                                                                             \
  Gui::Hash GetTypeId() const override { return g_TypeId; }                                     \
                                                                                                \
 private:

namespace Gui {

class BaseEventImpl;

class ObjectImpl {
 public:
  static constexpr Hash g_TypeId = Hash("ObjectImpl");

  ObjectImpl() = default;
  ObjectImpl(const ObjectImpl&) = delete;
  ObjectImpl& operator=(const ObjectImpl&) = delete;
  virtual ~ObjectImpl();
  virtual bool IsKindOf(Hash TypeId) const { return TypeId == g_TypeId; }
  virtual Hash GetTypeId() const { return g_TypeId; }
  // Destroys the object; events, which live on their sender's stack,
  // replace it with nothing.
  virtual void OnFinalRelease();

  void AddRef() { ++m_Refs; }
  // Drops a reference; the last one calls OnFinalRelease.
  void Release();
  int32_t GetRefs() const { return m_Refs; }

 private:
  int32_t m_Refs = 0;
};

class TreeItemImpl : public ObjectImpl {
  GUI_DECLARE_TYPE(TreeItemImpl, ObjectImpl)

 public:
  TreeItemImpl() = default;
  ~TreeItemImpl() override;

  // Events bubble up the tree: the base passes the event to the parent and
  // answers false when there is none.
  virtual bool HandleEvent(BaseEventImpl* pEvent);

  Hash GetName() const { return m_Name; }
  void SetName(Hash Name) { m_Name = Name; }
  TreeItemImpl* GetParent() const { return m_Parent; }
  // An item is detached (null) before it is attached elsewhere.
  void SetParent(TreeItemImpl* Parent);

 protected:
  Hash m_Name = Hash::FromValue(Hash::kEmpty);
  TreeItemImpl* m_Parent = nullptr;
};

// A non-null object must be of the target kind, otherwise the report
// fires; the object is handed back unchanged either way.
template <class type>
ObjectImpl* CheckedCast(ObjectImpl* Item) {
  QEB_ASSERT((Item == 0) || Item->IsKindOf(type::g_TypeId));
  return Item;
}

// The kind-tested conversion shared by every typed handle: as CheckedCast,
// but an object of another kind gives null.
template <class type>
type* KindCast(ObjectImpl* Item) {
  if (CheckedCast<type>(Item) == nullptr || !Item->IsKindOf(type::g_TypeId)) return nullptr;
  return static_cast<type*>(Item);
}

// The same kind test without the report, for code that asks whether an
// object is of a kind: null for another kind.
template <class type>
type* KindOf(ObjectImpl* Item) {
  return Item != nullptr && Item->IsKindOf(type::g_TypeId) ? static_cast<type*>(Item) : nullptr;
}

// One counted pointer to a GUI object.
class Handle {
 public:
  Handle() = default;
  explicit Handle(ObjectImpl* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  Handle(const Handle& o) : m_p(o.m_p) {
    if (m_p) m_p->AddRef();
  }
  ~Handle() { Release(); }
  Handle& operator=(const Handle& o) {
    // The new reference is taken before the old one goes.
    ObjectImpl* p = o.m_p;
    if (p) p->AddRef();
    ObjectImpl* pOld = m_p;
    m_p = p;
    if (pOld) pOld->Release();
    return *this;
  }
  void Release() {
    ObjectImpl* p = m_p;
    m_p = nullptr;
    if (p) p->Release();
  }
  bool IsEmpty() const { return m_p == nullptr; }
  // Two empty handles are not equal.
  bool operator==(const Handle& o) const { return m_p != nullptr && m_p == o.m_p; }
  bool operator!=(const Handle& o) const { return !(*this == o); }
  ObjectImpl* GetObject() const { return m_p; }
  bool IsKindOf(Hash TypeId) const { return m_p && m_p->IsKindOf(TypeId); }
  Hash GetTypeId() const { return m_p ? m_p->GetTypeId() : Hash::FromValue(0); }

 protected:
  void Reset(ObjectImpl* p) {
    if (p) p->AddRef();
    ObjectImpl* pOld = m_p;
    m_p = p;
    if (pOld) pOld->Release();
  }
  ObjectImpl* m_p = nullptr;
};

// A handle whose object is checked to be of kind Impl on every conversion.
template <class Impl>
class TypedHandle : public Handle {
 public:
  TypedHandle() = default;
  explicit TypedHandle(ObjectImpl* p) { Reset(KindCast<Impl>(p)); }
  explicit TypedHandle(const Handle& o) { Reset(KindCast<Impl>(o.GetObject())); }
  TypedHandle(const TypedHandle& o) : Handle(o) {}
  TypedHandle& operator=(const TypedHandle& o) {
    Handle::operator=(o);
    return *this;
  }
  TypedHandle& operator=(const Handle& o) {
    Reset(KindCast<Impl>(o.GetObject()));
    return *this;
  }
  Impl* Get() const { return static_cast<Impl*>(m_p); }
  Impl* operator->() const { return Get(); }
};

}  // namespace Gui
