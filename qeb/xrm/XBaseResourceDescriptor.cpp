#include "qeb/xrm/XBaseResourceDescriptor.h"

#include <algorithm>

#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XBaseResourceDescriptorInfo = {"XBaseResourceDescriptor",
                                                           0,
                                                           sizeof(XBaseResourceDescriptor),
                                                           &CLSID_XBaseResourceDescriptor,
                                                           &g_XrmUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
QebClass XBaseResourceDescriptor::c_class(&s_XBaseResourceDescriptorInfo, &XBaseResourceDescriptor::c_class,
                                          &QebCreateTracked<XBaseResourceDescriptor>, kCategoryObject, nullptr);

static const QebClassInfo s_XResourceInstanceInfo = {
    "XResourceInstance", 0, sizeof(XResourceInstance), &CLSID_XResourceInstance, &g_XrmUnit, 0, 0, 0, nullptr,
    nullptr};
QebClass XResourceInstance::c_class(&s_XResourceInstanceInfo, &XResourceInstance::c_class,
                                    &QebCreateTracked<XResourceInstance>, kCategoryObject, nullptr);

XResourceInstance::~XResourceInstance() {
  if (!m_pDescriptor) return;
  auto& rList = m_pDescriptor->m_Instances;
  rList.erase(std::remove(rList.begin(), rList.end(), this), rList.end());
}

XBaseResourceDescriptor::~XBaseResourceDescriptor() {
  for (XResourceInstance* p : m_Instances) p->m_pDescriptor = nullptr;
}

HRESULT XBaseResourceDescriptor::CreateInstance(IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB) {
  if (!ppInstance) return E_POINTER;
  *ppInstance = nullptr;
  IXUnknown* pObject = XResourceInstance::c_class.CreateInstance();
  if (!pObject) return E_OUTOFMEMORY;
  auto* pInstance = static_cast<XResourceInstance*>(static_cast<IXTypedObject*>(pObject));
  pInstance->m_pDescriptor = this;
  pInstance->m_uArgA = uArgA;
  pInstance->m_uArgB = uArgB;
  m_Instances.push_back(pInstance);
  pInstance->AddRef();
  *ppInstance = pObject;
  return 0;
}

bool XBaseResourceDescriptor::DropUse() {
  if (m_uUses == 0) return false;
  --m_uUses;
  return true;
}
