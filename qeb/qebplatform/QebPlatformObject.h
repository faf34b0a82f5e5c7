// The public handles of the online-platform layer.
//
// A handle has exactly one member, a pointer to its implementation object
// (null for an empty handle), and holds one counted reference while the
// pointer is set. Copies share the object; assignment takes the new
// reference before dropping the old one, so self-assignment is safe. A typed
// handle assigned from a generic Object keeps the object only when it is kind
// of the handle's class id, and is empty otherwise. One handle is used by one
// thread at a time; the object's count itself is atomic.
#pragma once

#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

// The handle of any platform object.
class Object {
 public:
  Object() = default;
  Object(ObjectImpl* pImpl);  // NOLINT: implicit by design
  Object(const Object& other);
  Object(Object&& other) noexcept;
  ~Object();
  Object& operator=(const Object& other);
  Object& operator=(Object&& other) noexcept;

  bool IsValid() const { return m_pImpl != nullptr; }
  // The object, without a reference of its own.
  ObjectImpl* GetImpl() const { return m_pImpl; }

 protected:
  // Keeps the object of other when it is kind of eClassId, else becomes
  // empty; drops the object held before in either case.
  void AssignChecked(const Object& other, ClassIdEnum eClassId);

  ObjectImpl* m_pImpl = nullptr;
};

// The pattern of every typed handle: TImpl is its implementation class and
// kClassIdOfImpl the class id that checked assignment asks for.
template <class TImpl, ClassIdEnum kClassIdOfImpl>
class TypedHandle : public Object {
 public:
  TypedHandle() = default;
  TypedHandle(TImpl* pImpl) : Object(pImpl) {}  // NOLINT: implicit by design
  TypedHandle(const TypedHandle&) = default;
  TypedHandle(TypedHandle&&) noexcept = default;
  ~TypedHandle() = default;
  TypedHandle& operator=(const TypedHandle&) = default;
  TypedHandle& operator=(TypedHandle&&) noexcept = default;
  TypedHandle& operator=(const Object& other) {
    AssignChecked(other, kClassIdOfImpl);
    return *this;
  }

  TImpl* GetImpl() const { return static_cast<TImpl*>(m_pImpl); }
};

}  // namespace QebPlatform
