// Scene-graph shapes the GL back-end's tests and benchmarks draw on the
// recording driver.
#pragma once

#include <cstring>
#include <vector>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xsogl/XGLDefs.h"

// A shape of one quad with a float position stream. Each object made is
// listed with one reference, for the caller to release; the shape holds its
// own reference to the set.
inline XPsShape* MakeQuadShape(std::vector<XContainer*>& rMade) {
  auto make = [&rMade](auto* pClass) {
    IXUnknown* p = pClass->CreateInstance();
    p->AddRef();
    rMade.push_back(XContainerFromUnknown(p));
    return XContainerFromUnknown(p);
  };
  auto* pData = static_cast<XPsVertexDataSet*>(make(&XPsVertexDataSet::c_class));
  pData->m_Format = static_cast<int32_t>(XGL_FLOAT);
  pData->m_Dimensions = 3;
  std::memset(XMFImpl::Resize(&pData->m_Data, 48, 1, XMFImpl::kDiscard), 0, 48);
  auto* pSet = static_cast<XPsGeoSet*>(make(&XPsGeoSet::c_class));
  XMFImpl::AppendInterface(pSet, QEB_FIELD_OFFSET(XPsGeoSet, m_VertexData), static_cast<IXSerializable*>(pData));
  pSet->m_Type = kPsGeoType_Quads;
  pSet->m_PrimitiveCount = 1;
  auto* pShape = static_cast<XPsShape*>(make(&XPsShape::c_class));
  pShape->m_pGeometry = pSet;
  pSet->AddRef();
  return pShape;
}
