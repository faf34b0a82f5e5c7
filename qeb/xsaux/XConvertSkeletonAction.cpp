/*
 * Registers the action's class and manages the counted references it holds. Start and the
 * destructor both empty the bone records through ReleaseRecords, so one action can be started
 * repeatedly, while the attached object stays held from walk to walk until it is replaced or the
 * action is destroyed.
 */
#include "qeb/xsaux/XConvertSkeletonAction.h"

#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XConvertSkeletonActionInfo = {"XConvertSkeletonAction",
                                                          0,
                                                          sizeof(XConvertSkeletonAction),
                                                          &CLSID_XConvertSkeletonAction,
                                                          &g_XSAuxUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XActionClass XConvertSkeletonAction::c_class(&s_XConvertSkeletonActionInfo, &XAction::c_class,
                                             &XActionCreate<XConvertSkeletonAction>, kCategoryAction,
                                             &XActionClass::RegisterActionClass);

XConvertSkeletonAction::~XConvertSkeletonAction() {
  ReleaseRecords();
  XSAuxHold(m_pAttachedObject, static_cast<IXUnknown*>(nullptr));
}

// The records hold raw pointers, so clearing the vector alone would lose them without giving their
// counts back; XSAuxHold first sets every slot to null.
void XConvertSkeletonAction::ReleaseRecords() {
  for (BoneRecord& rRecord : m_BoneRecords) {
    XSAuxHold(rRecord.pJoint, static_cast<IXUnknown*>(nullptr));
    XSAuxHold(rRecord.pFirst, static_cast<IXUnknown*>(nullptr));
    XSAuxHold(rRecord.pSecond, static_cast<IXUnknown*>(nullptr));
    for (IXUnknown*& rReference : rRecord.references) XSAuxHold(rReference, static_cast<IXUnknown*>(nullptr));
  }
  m_BoneRecords.clear();
}

HRESULT XConvertSkeletonAction::Start(XContainer*) {
  m_bInSkin = false;
  ReleaseRecords();
  // Has to come after ReleaseRecords has emptied the vector: the root record then gets index 0,
  // the value pushed on the parent stack below.
  m_BoneRecords.emplace_back();
  m_ParentStack.clear();
  m_ParentStack.push_back(0);
  return S_OK;
}

HRESULT XConvertSkeletonAction::SetAttachedObject(IXUnknown* pObject) {
  XSAuxHold(m_pAttachedObject, pObject);
  return S_OK;
}
