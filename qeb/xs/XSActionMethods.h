// The standard action methods: how every action walks the scene library's
// classes unless it binds a method of its own (the "XAction_Methods" list),
// the traversal functions other actions call from their methods, and the
// lazy refresh of transform matrices.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XVector3.h"

class QebArray;
class QebClass;
class XContainer;
class XContainerClass;
class XMatrix;
class XTexturePlacement2D;

// The root container class's id: a method bound to it reaches every
// scene class that has no binding of its own.
inline constexpr GUID kXSContainerClassId = {
    0x5E1CD446, 0x48A3, 0x44FE, {0xA5, 0x5A, 0xE2, 0x47, 0xB8, 0xF5, 0xE7, 0x13}};

// Deepest nesting of visits a traversal accepts; deeper answers E_FAIL.
inline constexpr uint32_t kQebActionMaxDepth = 1024;

// Applies the action's method for the object's class to the object (null:
// 0), counting the nesting against kQebActionMaxDepth.
HRESULT QebActionVisit(XActionBase* pAction, XContainer* pObject);
// Visits every non-null entry of a reference list in order. With bStop the
// first negative code is returned at once; without it the last negative
// code (or 0) is returned after the whole list.
HRESULT QebActionVisitList(XActionBase* pAction, QebArray* pList, bool bStop);

HRESULT QebActionVisitChildren(XActionBase* pAction, XContainer* pInteriorNode);
HRESULT QebActionVisitLinkedThenChildren(XActionBase* pAction, XContainer* pGroup);
HRESULT QebActionContinueChildren(XActionBase* pAction, XContainer* pCore);
HRESULT QebActionVisitParentChildren(XActionBase* pAction, XContainer* pCore);
HRESULT QebActionInteriorNodeMethod(XActionBase* pAction, XContainer* pNode);
HRESULT QebActionCallClassMethod(XActionBase* pAction, XContainer* pNode, const QebClass* pClass);
HRESULT QebActionNotImplemented(XActionBase* pAction, XContainer* pNode);
// Runs the standard method of a class (the "XAction_Methods" binding that
// serves it) on the object, whatever the action binds for that class: how
// an action wraps its own work around the standard walk.
HRESULT QebActionStandardMethod(XActionBase* pAction, XContainer* pNode, const QebClass* pClass);

// Recomposes a transform core's matrix when its changed flag is set (the
// flag is cleared first); a clear flag leaves the matrix alone. Handles
// every transform kind.
void QebTransformRefresh(XMatrix* pTransform);
// Rebuilds a texture placement's matrix when its changed flag is set: the
// coordinate is scaled by RepeatUV (the third factor 0), moved by Offset,
// then turned RotateUV about (0.5, 0.5); the flag is cleared and 0 answered.
// A clear flag leaves the matrix alone and answers 1.
int32_t QebTextureMatrixRefresh(XTexturePlacement2D* pPlacement);
// The matrix of a plain transform: the rotation in the order (rows scaled),
// then the translation. False, with the output unchanged, for an order
// outside 0-5.
bool QebComposeTransform(const XVector3f& rotation, int32_t eOrder, const XVector3f& scale,
                         const XVector3f& translation, XMatrix43f* pOut);

// The reference field or reference list of an object by field name: null
// when the object's class has no such field.
XContainer* XSGetRefField(XContainer* pObject, const char* pszField);
QebArray* XSGetListField(XContainer* pObject, const char* pszField);
// The container of a reference-list entry (null for an empty entry).
XContainer* XSListEntry(QebArray* pList, uint32_t uIndex);
uint32_t XSListCount(QebArray* pList);
// True when the object's class is the named class or derives from it.
bool XSIsKindOfName(const XContainer* pObject, const char* pszClass);

// Puts the standard binding list into the component registry (once).
void XS_RegisterActionMethods();

class XFieldDescriptor;

// One container value of an object's reference fields: a single reference
// (uElement 0) or one element of a reference list.
struct XSRefSlot {
  const XFieldDescriptor* pField;
  uint32_t uElement;
};
// Every non-null container value of the object's stored reference fields,
// the last field first, list elements in order.
void XSCollectRefSlots(XContainer* pObject, std::vector<XSRefSlot>& slots);
XContainer* XSGetRefSlot(XContainer* pObject, const XSRefSlot& slot);
// Stores a counted reference at the slot of an object of the same class
// (a shared list is made private first).
void XSSetRefSlot(XContainer* pObject, const XSRefSlot& slot, XContainer* pValue);
