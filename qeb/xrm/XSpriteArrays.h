// Typed access to the per-sprite arrays of sprite sets and font tables
// (QebArray members of containers), shared by the sprite-set and text
// instances.
#pragma once

#include <cstdint>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"

// A writable view of an array member: its first element and its count.
template <class T>
struct XArrayView {
  T* pData = nullptr;
  uint32_t uCount = 0;
  T& operator[](uint32_t i) const { return pData[i]; }
};

template <class T>
uint32_t XArrayCount(const QebArray* pArray) {
  return pArray ? pArray->GetElementCount() : 0;
}

// The elements (null when empty). The array may be shared: only write
// through XArrayOwn/XArrayResize.
template <class T>
T* XArrayData(QebArray* pArray) {
  return pArray && pArray->GetElementCount() ? reinterpret_cast<T*>(pArray->GetElements()) : nullptr;
}
template <class T>
const T* XArrayData(const QebArray* pArray) {
  return pArray && pArray->GetElementCount() ? reinterpret_cast<const T*>(pArray->GetElements()) : nullptr;
}

// Makes the member uCount elements long and private, keeping the elements
// that were there; the view of it (empty when the size cannot be had).
template <class T>
XArrayView<T> XArrayResize(QebArray*& rMember, uint32_t uCount) {
  uint8_t* p = XMFImpl::Resize(&rMember, uCount, sizeof(T), 0);
  if (!p && uCount) return {};
  return {reinterpret_cast<T*>(p), uCount};
}

// The member made private at its current length, for writing.
template <class T>
XArrayView<T> XArrayOwn(QebArray*& rMember) {
  return XArrayResize<T>(rMember, XArrayCount<T>(rMember));
}
