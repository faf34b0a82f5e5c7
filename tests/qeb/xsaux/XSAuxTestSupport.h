// Helpers of the content-tool tests: the scene library and the tools unit
// registered and started once, objects made by class with one reference
// for the test, vertex arrays filled and read as plain vectors.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XVertexDataSet.h"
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

using Triangle = std::array<XCoord3f, 3>;

// A shape (one reference) of one triangle set holding the triangles, an
// indexed set (one index per corner) or a plain one, with the shader when
// given.
inline XShape* TriangleShape(const std::vector<Triangle>& triangles, bool bIndexed, XContainer* pShader = nullptr) {
  std::vector<XCoord3f> points;
  std::vector<uint16_t> index;
  for (const Triangle& t : triangles)
    for (const XCoord3f& p : t) {
      index.push_back(static_cast<uint16_t>(points.size()));
      points.push_back(p);
    }
  XGeoSet* pSet = bIndexed ? static_cast<XGeoSet*>(New<XIndexedTriangleSet>()) : New<XTriangleSet>();
  pSet->m_PrimitiveCount = static_cast<uint32_t>(triangles.size());
  auto* pCoords = New<XCoord3fSet>();
  Write(&pCoords->m_Coord, points);
  pSet->m_pCoordSet = pCoords;
  if (bIndexed) {
    auto* pIndex = New<XIndexSet>();
    Write(&pIndex->m_Index, index);
    static_cast<XIndexedTriangleSet*>(pSet)->m_pIndexSet = pIndex;
  }
  auto* pShape = New<XShape>();
  pShape->m_pGeometry = pSet;
  if (pShader != nullptr) pShader->AddRef();
  pShape->m_pShader = pShader;
  return pShape;
}

}  // namespace auxtest
