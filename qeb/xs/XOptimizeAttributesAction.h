// XOptimizeAttributesAction tidies the attributes of the simple shaders in
// a graph: it drops attributes of given classes (and their subclasses),
// drops attributes equal to given reference attributes, and with sharing on
// replaces every remaining attribute by the resource manager's one shared
// instance of its value, so that equal render states are one object.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XGraphFilterAction.h"

class QebClass;
class XCompareGraphsAction;
class XContainer;
class XResourceManager;

class XOptimizeAttributesAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XOptimizeAttributesAction() override;
  // Takes the resource manager and a new compare action for the walk; both
  // are let go again when it ends.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  HRESULT SetShareAttributes(bool bShare) {
    m_bShareAttributes = bShare ? 1 : 0;
    return S_OK;
  }
  HRESULT AddRemoveClass(const QebClass* pClass);
  // Null: E_INVALIDARG. The list is kept across applications.
  HRESULT AddReferenceAttribute(XContainer* pAttribute);
  HRESULT SetAuxObject(IXUnknown* pObject);

  std::vector<const QebClass*> m_RemoveClasses;
  std::vector<XContainer*> m_ReferenceAttributes;  // counted
  IXUnknown* m_pAuxObject = nullptr;               // counted, never read
  XResourceManager* m_pResourceManager = nullptr;  // counted, during a walk
  XCompareGraphsAction* m_pCompareAction = nullptr;  // counted, during a walk
  uint8_t m_bShareAttributes = 0;

 private:
  void ReleaseWalkObjects();
};

void XS_RegisterOptimizeAttributesMethods();
