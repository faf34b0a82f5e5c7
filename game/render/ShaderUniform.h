// AddShaderUniform: a uniform of the class and name on a shader instance
// (wrapped in a uniform instance), kept by the pointer in place of what it
// held. The post-processor's shapes and the fade shape add theirs with it.
#pragma once

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XUniform.h"

// Nothing is added (and the pointer keeps what it held) when the objects
// cannot be made or there is no shader instance.
template <class T>
void AddShaderUniform(XPsShaderInstance* pShader, const char* pszName, QebPtr<T>& rKeep) {
  QebPtr<T> pUniform;
  pUniform.Attach(XSNewContainer<T>());
  QebPtr<XUniformInstance> pWrapper;
  pWrapper.Attach(XSNewContainer<XUniformInstance>());
  if (pShader == nullptr || !pUniform || !pWrapper) return;
  pUniform->m_Name = pszName;
  pUniform->AddRef();
  pWrapper->m_Contents = pUniform.Get();  // the wrapper takes that reference
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                           static_cast<IXSerializable*>(pWrapper.Get()));
  pShader->SetChanged();
  rKeep = pUniform;
}
