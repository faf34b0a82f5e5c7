/*
 * Implements the reference traffic of a handle: construction and copying add a reference, moving
 * hands it over by emptying the source, and destruction drops it.
 */
#include "qeb/qebplatform/QebPlatformObject.h"

#include <utility>

namespace QebPlatform {

Object::Object(ObjectImpl* pImpl) : m_pImpl(pImpl) {
  if (m_pImpl) m_pImpl->AddRef();
}

Object::Object(const Object& other) : Object(other.m_pImpl) {}

Object::Object(Object&& other) noexcept : m_pImpl(std::exchange(other.m_pImpl, nullptr)) {}

Object::~Object() {
  if (ObjectImpl* pImpl = std::exchange(m_pImpl, nullptr)) pImpl->Release();
}

Object& Object::operator=(const Object& other) {
  ObjectImpl* pImpl = other.m_pImpl;
  if (pImpl) pImpl->AddRef();
  if (m_pImpl) m_pImpl->Release();
  m_pImpl = pImpl;
  return *this;
}

Object& Object::operator=(Object&& other) noexcept {
  if (this != &other) {
    if (m_pImpl) m_pImpl->Release();
    m_pImpl = std::exchange(other.m_pImpl, nullptr);
  }
  return *this;
}

// The kind test and AddRef come before the old object is released, so a handle assigned to itself
// keeps a fitting object alive throughout.
void Object::AssignChecked(const Object& other, ClassIdEnum eClassId) {
  ObjectImpl* pImpl = other.m_pImpl;
  if (pImpl != nullptr && pImpl->IsKindOf(eClassId))
    pImpl->AddRef();
  else
    pImpl = nullptr;
  if (m_pImpl) m_pImpl->Release();
  m_pImpl = pImpl;
}

}  // namespace QebPlatform
