/*
 * Carries one attribute to the shaders met in a walk and leaves the replace-or-append decision to
 * the shader classes. SetAttribute has to come before the action is applied, since Start fails
 * while no attribute is held. The binding table then pairs each shader class id with a small
 * handler, which fetches the attribute from the action and passes it on.
 * XS_RegisterSetShaderAttributeMethods puts that table into the component registry.
 */
#include "qeb/xs/XSetShaderAttributeAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"

static const QebClassInfo s_XSetShaderAttributeActionInfo = {"XSetShaderAttributeAction",
                                                             0,
                                                             sizeof(XSetShaderAttributeAction),
                                                             &CLSID_XSetShaderAttributeAction,
                                                             &g_XSUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XSetShaderAttributeAction::c_class(&s_XSetShaderAttributeActionInfo, &XAction::c_class,
                                                &XActionCreate<XSetShaderAttributeAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

XSetShaderAttributeAction::~XSetShaderAttributeAction() {
  // Gives back the reference taken in SetAttribute.
  if (m_pAttribute != nullptr) m_pAttribute->Release();
}

HRESULT XSetShaderAttributeAction::Start(XContainer*) {
  QEB_ASSERT(m_pAttribute != 0);
  return m_pAttribute != nullptr ? S_OK : E_FAIL;
}

HRESULT XSetShaderAttributeAction::SetAttribute(XAttribute* pAttribute) {
  // If the same attribute is set again and this action holds its last reference, releasing first
  // would destroy it before it is stored. Null is accepted and clears the attribute, after which
  // Start answers E_FAIL.
  if (pAttribute != nullptr) pAttribute->AddRef();
  if (m_pAttribute != nullptr) m_pAttribute->Release();
  m_pAttribute = pAttribute;
  return S_OK;
}

namespace {

// The downcast holds because these handlers are bound only in this action's own table. The pointer
// comes back without an added reference.
XAttribute* XSetAttributeOf(XActionBase* a) {
  return static_cast<XSetShaderAttributeAction*>(XAction::FromBase(a))->GetAttribute();
}

HRESULT XSetOnSimpleShader(XActionBase* a, XContainer* p) {
  // The answer, replaced or appended, is dropped: both are S_OK for the walk.
  XSimpleShader::SetAttribute(static_cast<XSimpleShader*>(p), XSetAttributeOf(a));
  return S_OK;
}

HRESULT XSetOnPlatformShader(XActionBase* a, XContainer* p) {
  // No cast is needed, as XShader::SetAttribute looks the list up by field name.
  XShader::SetAttribute(p, XSetAttributeOf(a));
  return S_OK;
}

// The row of nulls ends the table and must stay last.
const XActionMethodBinding kXSetShaderAttributeActionMethods[] = {
    {&CLSID_XSimpleShader, &XSetOnSimpleShader, 1, 0},
    {&CLSID_XPsShaderInstance, &XSetOnPlatformShader, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XSetShaderAttributeActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XSetShaderAttributeAction,
    "XSetShaderAttributeAction_Methods", nullptr, kXSetShaderAttributeActionMethods, 0};

}  // namespace

void XS_RegisterSetShaderAttributeMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  // A repeated call returns above, so the single static node is handed to the registry once.
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XSetShaderAttributeActionMethodsNode);
}
