// Helpers of the content-tool tests: the scene library and the tools unit
// registered and started once, objects made by class with one reference
// for the test, vertex arrays filled and read as plain vectors.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "tests/support/ContentToolsStart.h"

namespace auxtest {

inline void StartTools() { StartContentToolsOnce(); }

// A new container of the class holding one reference.
template <class T>
T* New() {
  StartTools();
  return XSNewContainer<T>();
}

// A new action of the class holding one reference.
template <class T>
T* NewAction() {
  StartTools();
  IXUnknown* p = T::c_class.CreateInstance();
  if (p == nullptr) return nullptr;
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

template <class T>
std::vector<T> Read(const QebArray* p) {
  std::vector<T> out(p != nullptr ? p->GetElementCount() : 0);
  if (!out.empty()) std::memcpy(out.data(), p->GetElements(), out.size() * sizeof(T));
  return out;
}

template <class T>
void Write(QebArray** pp, const std::vector<T>& values) {
  uint8_t* p = XMFImpl::Resize(pp, static_cast<uint32_t>(values.size()), sizeof(T), XMFImpl::kDiscard);
  if (p != nullptr && !values.empty()) std::memcpy(p, values.data(), values.size() * sizeof(T));
}

// Hands a new container (one reference) to a counted slot.
template <class Slot, class T>
void Give(Slot*& rSlot, T* p) {
  rSlot = p;
}

inline void AddChild(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
}

}  // namespace auxtest
