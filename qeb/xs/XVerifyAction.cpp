/*
 * Walks a graph and writes a line of text for each suspicious thing it meets. Handlers check an
 * object, report through the action's output stream and then continue to its children, or to a
 * shape's shader and geometry. The checks are made on lists fetched by field name and on the
 * shape's own pointers. An output must be set before the action is applied, because Start refuses
 * to run without one. Findings don't alter the handlers' return codes, so the walk goes on after
 * an error line.
 */
#include "qeb/xs/XVerifyAction.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"

static const QebClassInfo s_XVerifyActionInfo = {
    "XVerifyAction", 0, sizeof(XVerifyAction), &CLSID_XVerifyAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XVerifyAction::c_class(&s_XVerifyActionInfo, &XAction::c_class, &XActionCreate<XVerifyAction>,
                                    kCategoryAction, &XActionClass::RegisterActionClass);

XVerifyAction::~XVerifyAction() {
  if (m_pOutput != nullptr) m_pOutput->Release();
}

HRESULT XVerifyAction::Start(XContainer*) {
  if (m_pOutput == nullptr) return E_FAIL;
  m_uCount0 = 0;
  m_uCount1 = 0;
  return S_OK;
}

// The action holds its own reference to the stream. The new stream is referenced before the old
// one is released, so setting the same stream again can't free it; null detaches the current one.
HRESULT XVerifyAction::SetOutput(IXSequentialStream* pOutput) {
  if (pOutput != nullptr) pOutput->AddRef();
  if (m_pOutput != nullptr) m_pOutput->Release();
  m_pOutput = pOutput;
  return S_OK;
}

void XVerifyAction::Report(const char* pszFormat, ...) {
  if (m_pOutput == nullptr) return;
  char szBuffer[1024];
  va_list args;
  va_start(args, pszFormat);
  const int n = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
  va_end(args);
  // Negative means a formatting error and zero an empty text; neither is written.
  if (n <= 0) return;
  // vsnprintf returns the length the full text would have had, so it can exceed the buffer. A text
  // of 1500 characters is cut to 1023 bytes; the closing zero is never written to the stream.
  const uint32_t uLength = n < static_cast<int>(sizeof(szBuffer)) ? static_cast<uint32_t>(n) : sizeof(szBuffer) - 1;
  m_pOutput->Write(szBuffer, uLength, nullptr);
}

namespace {

// Addresses are printed pointer-wide, in the report's eight-digit style.
uintptr_t XVerifyAddress(const void* p) { return reinterpret_cast<uintptr_t>(p); }
const char* XVerifyClassName(XContainer* p) { return p->GetClass()->GetName(); }

XVerifyAction* XVerifyOf(XActionBase* a) { return static_cast<XVerifyAction*>(XAction::FromBase(a)); }

// Compares every pair of entries once, with j always above i. An object listed at 0, 1 and 2
// therefore gives three reports: 0 and 1, 0 and 2, 1 and 2. Null entries are skipped but still
// count in the printed indices. With bTypes false the entries must be the same object; with bTypes
// true their classes are compared.
void XVerifyReferences(XVerifyAction* v, XContainer* n, const char* pszField, bool bTypes) {
  QebArray* pList = XSGetListField(n, pszField);
  const uint32_t uCount = XSListCount(pList);
  for (uint32_t i = 0; i < uCount; ++i) {
    XContainer* pA = XSListEntry(pList, i);
    if (pA == nullptr) continue;
    for (uint32_t j = i + 1; j < uCount; ++j) {
      XContainer* pB = XSListEntry(pList, j);
      if (pB == nullptr) continue;
      if (!bTypes) {
        if (pA != pB) continue;
        v->Report("ERROR: Duplicate reference at field '%s' of %s container @ %08" PRIxPTR "  ([%d] == [%d]) \n",
                  pszField, XVerifyClassName(n), XVerifyAddress(n), static_cast<int>(i), static_cast<int>(j));
        v->Report("       (Referenced object: %s container @ %08" PRIxPTR ")\n", XVerifyClassName(pA),
                  XVerifyAddress(pA));
        continue;
      }
      const QebClass* pClassA = pA->GetClass();
      const QebClass* pClassB = pB->GetClass();
      const char* pszKind = nullptr;
      if (pClassA == pClassB)
        pszKind = "same";
      else if (pClassA->IsKindOf(pClassB) || pClassB->IsKindOf(pClassA))
        pszKind = "derived";
      if (pszKind == nullptr) continue;
      v->Report("ERROR: Duplicate instances of %s type at field '%s' of %s container @ %08" PRIxPTR
                "  ([%d] == [%d]) \n",
                pszKind, pszField, XVerifyClassName(n), XVerifyAddress(n), static_cast<int>(i), static_cast<int>(j));
      v->Report("       (Referenced Object1: %s container @ %08" PRIxPTR ")\n", XVerifyClassName(pA), XVerifyAddress(pA));
      v->Report("       (Referenced Object2: %s container @ %08" PRIxPTR ")\n", XVerifyClassName(pB), XVerifyAddress(pB));
    }
  }
}

void XVerifyShapeWarnings(XVerifyAction* v, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_pGeometry == nullptr)
    v->Report("Warning: No geometry attached to shape '%s' @ %08" PRIxPTR "\n", pShape->m_Name.c_str(), XVerifyAddress(p));
  if (pShape->m_pShader == nullptr)
    v->Report("Warning: No shader attached to shape '%s' @ %08" PRIxPTR "\n", pShape->m_Name.c_str(), XVerifyAddress(p));
}

// Returns without continuing, so the walk ends at objects that get this handler.
HRESULT XVerifyNothing(XActionBase*, XContainer*) { return S_OK; }

HRESULT XVerifyInteriorNode(XActionBase* a, XContainer* p) {
  XVerifyReferences(XVerifyOf(a), p, "Children", false);
  return QebActionInteriorNodeMethod(a, p);
}

HRESULT XVerifyGroup(XActionBase* a, XContainer* p) { return QebActionVisitLinkedThenChildren(a, p); }

HRESULT XVerifyCore(XActionBase* a, XContainer* p) { return QebActionContinueChildren(a, p); }

// Two passes over one list: first for the same object listed twice, then for two attributes of
// matching kind. An object listed twice shows up in both, since its class equals itself. The
// attributes themselves are not visited.
HRESULT XVerifySimpleShader(XActionBase* a, XContainer* p) {
  XVerifyReferences(XVerifyOf(a), p, "Attributes", false);
  XVerifyReferences(XVerifyOf(a), p, "Attributes", true);
  return S_OK;
}

// The shader goes before the geometry, and only the result of the geometry visit is returned.
HRESULT XVerifyShapeVisit(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  QebActionVisit(a, pShape->m_pShader);
  return QebActionVisit(a, pShape->m_pGeometry);
}

HRESULT XVerifyShape(XActionBase* a, XContainer* p) {
  XVerifyShapeWarnings(XVerifyOf(a), p);
  return XVerifyShapeVisit(a, p);
}

// The bone warning comes first, then the ordinary shape checks and visits, so a skinned shape can
// give up to three warnings of its own.
HRESULT XVerifySkinShape(XActionBase* a, XContainer* p) {
  if (XSListCount(XSGetListField(p, "Bones")) == 0)
    XVerifyOf(a)->Report("Warning: no bones in XSkinShape node @ %08" PRIxPTR "\n", XVerifyAddress(p));
  return XVerifyShape(a, p);
}


// The entry with null pointers closes the table, so new bindings go above it.
const XActionMethodBinding kXVerifyActionMethods[] = {
    {&kXSContainerClassId, &XVerifyNothing, 1, 0},     {&CLSID_XNode, &XVerifyNothing, 1, 0},
    {&CLSID_XInteriorNode, &XVerifyInteriorNode, 1, 0}, {&CLSID_XGroup, &XVerifyGroup, 1, 0},
    {&CLSID_XCore, &XVerifyCore, 1, 0},                 {&CLSID_XSimpleShader, &XVerifySimpleShader, 1, 0},
    {&CLSID_XShape, &XVerifyShape, 1, 0},               {&CLSID_XSkinShape, &XVerifySkinShape, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XVerifyActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                    &CLSID_XVerifyAction, "XVerifyAction_Methods", nullptr,
                                                    kXVerifyActionMethods, 0};

}  // namespace

void XS_RegisterVerifyMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  // Set first, so that later calls leave the static node alone once it has been handed over.
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XVerifyActionMethodsNode);
}
