// QebPtr<T>: the counted pointer of the engine.
//
// Holds one pointer to an engine object (or to any type with AddRef and
// Release, such as a script data node) and one reference on it. Assignment
// counts the new pointer up before it releases the old one, so assigning a
// pointer to itself is safe. Dereferencing a null QebPtr is a caller error,
// reported as "m_p != 0".
#pragma once

#include "qeb/xbase/QebAssert.h"

template <class T>
class QebPtr {
 public:
  QebPtr() noexcept : m_p(nullptr) {}
  QebPtr(decltype(nullptr)) noexcept : m_p(nullptr) {}  // NOLINT: implicit by design
  QebPtr(T* p) : m_p(p) {                              // NOLINT: implicit by design
    if (m_p != nullptr) m_p->AddRef();
  }
  QebPtr(const QebPtr& other) : m_p(other.m_p) {
    if (m_p != nullptr) m_p->AddRef();
  }
  QebPtr(QebPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  template <class U>
  QebPtr(const QebPtr<U>& other) : m_p(other.Get()) {  // NOLINT: implicit upcast
    if (m_p != nullptr) m_p->AddRef();
  }
  ~QebPtr() {
    if (m_p != nullptr) m_p->Release();
  }

  QebPtr& operator=(T* p) {
    if (p != nullptr) p->AddRef();
    T* pOld = m_p;
    m_p = p;
    if (pOld != nullptr) pOld->Release();
    return *this;
  }
  QebPtr& operator=(const QebPtr& other) { return *this = other.m_p; }
  QebPtr& operator=(QebPtr&& other) noexcept {
    if (this != &other) {
      T* pOld = m_p;
      m_p = other.m_p;
      other.m_p = nullptr;
      if (pOld != nullptr) pOld->Release();
    }
    return *this;
  }
  QebPtr& operator=(decltype(nullptr)) {
    Release();
    return *this;
  }

  T* Get() const noexcept { return m_p; }
  operator T*() const noexcept { return m_p; }  // NOLINT: implicit by design
  T* operator->() const {
    if (m_p == nullptr) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_p != 0");
    return m_p;
  }
  T& operator*() const {
    if (m_p == nullptr) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "m_p != 0");
    return *m_p;
  }
  explicit operator bool() const noexcept { return m_p != nullptr; }

  // Drops the reference and clears the pointer.
  void Release() {
    T* pOld = m_p;
    m_p = nullptr;
    if (pOld != nullptr) pOld->Release();
  }
  // Takes over a reference the caller already holds (no AddRef).
  void Attach(T* p) {
    T* pOld = m_p;
    m_p = p;
    if (pOld != nullptr) pOld->Release();
  }
  // Gives up the reference to the caller (no Release).
  T* Detach() noexcept {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  // For out parameters that hand over a reference (QueryInterface and the
  // like): releases the current pointer first.
  T** GetAddressOf() {
    Release();
    return &m_p;
  }
  void** GetVoidAddressOf() { return reinterpret_cast<void**>(GetAddressOf()); }

  T* m_p;
};
