// XSetShaderAttributeAction puts one attribute into every shader of a
// graph: it replaces the attribute of the same kind, or is appended.
#pragma once

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XAttribute;

class XSetShaderAttributeAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XSetShaderAttributeAction() override;
  // Without an attribute there is nothing to put: E_FAIL.
  HRESULT Start(XContainer* pRoot) override;

  // Takes a reference on the new attribute before releasing the old one.
  HRESULT SetAttribute(XAttribute* pAttribute);
  XAttribute* GetAttribute() const { return m_pAttribute; }

 private:
  XAttribute* m_pAttribute = nullptr;
};

void XS_RegisterSetShaderAttributeMethods();
