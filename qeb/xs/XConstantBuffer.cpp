/*
 * Looks up a uniform of a constant buffer by name and describes the buffer's fields to the
 * container system. Both lookups end in one linear scan over m_Uniforms; the form without a length
 * only measures the name first.
 */
#include "qeb/xs/XConstantBuffer.h"

#include <cstring>

#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XUniform.h"

XS_ENUM_TYPE(s_XConstantBufferChangeControl, "UniformChangeControl", "kUniformChangeControl_Unknown",
             "kUniformChangeControl_Constant", "kUniformChangeControl_Dirty", "kUniformChangeControl_Frame",
             "kUniformChangeControl_Scene", "kUniformChangeControl_Material", "kUniformChangeControl_Object")

XUniform* XConstantBuffer::FindUniform(const char* pszName) const {
  if (pszName == nullptr) {
    m_Name.Compare(pszName);  // reports the null name
    return nullptr;
  }
  return FindUniform(pszName, static_cast<uint32_t>(std::strlen(pszName)));
}

// The length bounds the comparison, so pszName needs no terminator and may point into a longer
// text. Asking for "Color" with length 5 passes over a uniform named "ColorScale", whose length is
// 10, without comparing bytes.
XUniform* XConstantBuffer::FindUniform(const char* pszName, uint32_t uLength) const {
  const auto* pItems = static_cast<const QebInterfaceArray*>(m_Uniforms)->GetItems();
  for (uint32_t i = 0; i < m_Uniforms->GetElementCount(); ++i) {
    // The list may hold null entries, which have no name to read.
    if (pItems[i] == nullptr) continue;
    auto* pUniform = static_cast<XUniform*>(XContainerFromUnknown(pItems[i]));
    // Lengths first: most names differ there, and the bytes are compared once.
    if (pUniform->m_Name.GetLength() == uLength && std::memcmp(pUniform->m_Name.c_str(), pszName, uLength) == 0)
      return pUniform;
  }
  return nullptr;
}

// The validity flag and the change hash are declared transient, so a walk that skips transient
// fields, as XCompareWalk does, does not tell two buffers apart by them.
XS_FIELDS(XConstantBuffer, XS_PRIM(XConstantBuffer, m_Name, "Name", String),
          XS_ENUM(XConstantBuffer, m_ChangeControl, "ChangeControl", s_XConstantBufferChangeControl,
                  kUniformChangeControl_Unknown),
          XS_REF_ARRAY(XConstantBuffer, m_Uniforms, "Uniforms", "XUniform"),
          XS_TRANSIENT_BOOL(XConstantBuffer, m_bUniformHandlesValid, "bUniformHandlesValid"),
          XS_PRIM_ARRAY(XConstantBuffer, m_uUniformHandles, "uUniformHandles", Uint32, 0x0D),
          XS_TRANSIENT(XConstantBuffer, m_uLastChangeHash, "uLastChangeHash", Uint64))
XS_DEFINE_CONTAINER(XConstantBuffer, XContainer, kCategoryContainer, 0)
