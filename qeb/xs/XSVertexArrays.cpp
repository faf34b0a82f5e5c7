/*
 * Finds the bulk array inside a vertex data set by testing its class, and describes it so that
 * tools can count, read and resize it. The description points at the set's own member and takes no
 * reference, so the set must outlive it.
 */
#include "qeb/xs/XSVertexArrays.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XVertexDataSet.h"

namespace {

template <class T>
bool XSVertexArrayOf(XContainer* pSet, QebArray* T::*pMember, uint32_t uSize, XSVertexArray* pOut) {
  // A failed test leaves pOut untouched, which lets the attempts be chained.
  if (!pSet->GetClass()->IsKindOf(&T::c_class)) return false;
  pOut->ppArray = &(static_cast<T*>(pSet)->*pMember);
  pOut->uArrayElement = uSize;
  pOut->uPerVertex = 1;
  return true;
}

}  // namespace

uint32_t XSVertexArray::VertexCount() const {
  if (ppArray == nullptr || *ppArray == nullptr || uPerVertex == 0) return 0;
  // A partial vertex is dropped: 10 weights at 4 per vertex count as 2.
  return (*ppArray)->GetElementCount() / uPerVertex;
}

uint8_t* XSVertexArray::Resize(uint32_t uVertices) const {
  // Multiplied in 64 bits so that a large request is refused, not wrapped: 0x40000000 vertices of
  // 4 weights need 0x100000000 elements.
  const uint64_t uElements = static_cast<uint64_t>(uVertices) * uPerVertex;
  if (ppArray == nullptr || uElements > 0xFFFFFFFFu) return nullptr;
  return XMFImpl::Resize(ppArray, static_cast<uint32_t>(uElements), uArrayElement, 0);
}

const uint8_t* XSVertexArray::Data() const {
  return ppArray != nullptr && *ppArray != nullptr ? (*ppArray)->GetElements() : nullptr;
}

bool XSGetVertexArray(XContainer* pSet, XSVertexArray* pOut) {
  if (pSet == nullptr || pOut == nullptr) return false;
  if (pSet->GetClass()->IsKindOf(&XWeightSet::c_class)) {
    auto* pWeights = static_cast<XWeightSet*>(pSet);
    pOut->ppArray = &pWeights->m_Weight;
    pOut->uArrayElement = 4;
    pOut->uPerVertex = pWeights->m_WeightCount;
    return pOut->uPerVertex != 0;
  }
  return XSVertexArrayOf(pSet, &XCoord3fSet::m_Coord, 12, pOut) ||
         XSVertexArrayOf(pSet, &XCoord3sSet::m_Coord, 6, pOut) ||
         XSVertexArrayOf(pSet, &XCoord4fSet::m_Coord, 16, pOut) ||
         XSVertexArrayOf(pSet, &XNormal3fSet::m_Normal, 12, pOut) ||
         XSVertexArrayOf(pSet, &XColor4fSet::m_Color, 16, pOut) ||
         XSVertexArrayOf(pSet, &XColor4ubSet::m_Color, 4, pOut) ||
         XSVertexArrayOf(pSet, &XTexCoord2fSet::m_TexCoord, 8, pOut) ||
         XSVertexArrayOf(pSet, &XTexCoord4sSet::m_TexCoord, 8, pOut);
}
