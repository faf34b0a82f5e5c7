/*
 * Works out whether shaders, geometry and shapes are opaque (0), blended (1) or alpha-tested (2),
 * and stores the result in their flags. Leaf handlers for images, colours and blend modes leave a
 * class in the action's m_uClass; the handler of the enclosing object clears it beforehand and
 * reads it afterwards, so the field serves as the return value of a visit. The shape handler
 * combines the results of shader and geometry, then swaps a simple shader whose class differs from
 * the shape's for a matching variant. Three parallel lists remember these variants during one
 * application.
 */
#include "qeb/xs/XUpdateTransparencyAction.h"

#include <cstring>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XVertexDataSet.h"

static const QebClassInfo s_XUpdateTransparencyActionInfo = {"XUpdateTransparencyAction",
                                                             0,
                                                             sizeof(XUpdateTransparencyAction),
                                                             &CLSID_XUpdateTransparencyAction,
                                                             &g_XSUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XUpdateTransparencyAction::c_class(&s_XUpdateTransparencyActionInfo, &XAction::c_class,
                                                &XActionCreate<XUpdateTransparencyAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

XUpdateTransparencyAction::~XUpdateTransparencyAction() { ClearShaderLists(); }

// Each entry owns one reference, also where the same shader stands in more than one list, so
// releasing entry by entry balances the count. Variants in use live on through the references
// their shapes hold.
void XUpdateTransparencyAction::ClearShaderLists() {
  for (std::vector<XContainer*>* pList : {&m_OpaqueShaders, &m_TestedShaders, &m_BlendedShaders}) {
    for (XContainer* p : *pList) p->Release();
    pList->clear();
  }
}

HRESULT XUpdateTransparencyAction::Start(XContainer*) {
  // Variants from an earlier application are not reused, since their source shader may have
  // changed in the meantime.
  ClearShaderLists();
  return S_OK;
}

HRESULT XUpdateTransparencyAction::Finish(XContainer*) {
  ClearShaderLists();
  return S_OK;
}

namespace {

constexpr int32_t kColorFormat4ub = 1;
constexpr int32_t kColorFormat4444 = 3;

XUpdateTransparencyAction* XUpdateOf(XActionBase* a) {
  return static_cast<XUpdateTransparencyAction*>(XAction::FromBase(a));
}

// Forcing changes only what is written to the flags; m_uClass keeps the class that was really
// collected, so callers that read it must test the force flag themselves, as the shape handler
// does.
uint32_t XUpdateWritten(XUpdateTransparencyAction* u) { return u->m_bForceBlended ? 1u : u->m_uClass; }

// Runs the standard method of the class and then, when it succeeded, writes
// the collected class into the flags word.
HRESULT XUpdateAroundStandard(XActionBase* a, XContainer* p, const QebClass* pClass, uint32_t& rFlags) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  // Cleared so that a class left by an object visited earlier can't leak into this one. After the
  // walk the collected class stays in m_uClass for the caller.
  u->m_uClass = 0;
  const HRESULT hr = QebActionStandardMethod(a, p, pClass);
  if (hr >= 0) rFlags = XSWithTransparency(rFlags, XUpdateWritten(u));
  return hr;
}

HRESULT XUpdateSimpleShader(XActionBase* a, XContainer* p) {
  return XUpdateAroundStandard(a, p, &XSimpleShader::c_class, static_cast<XShader*>(p)->m_Flags);
}

HRESULT XUpdateMultiTexFont(XActionBase* a, XContainer* p) {
  return XUpdateAroundStandard(a, p, &XMultiTexFont::c_class, static_cast<XShader*>(p)->m_Flags);
}

HRESULT XUpdateMultiTexFontPage(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  auto* pPage = static_cast<XMultiTexFontPage*>(p);
  u->m_uClass = 0;
  const HRESULT hr = QebActionVisit(a, pPage->m_Texture);
  if (hr >= 0) pPage->m_Flags = XSWithTransparency(pPage->m_Flags, XUpdateWritten(u));
  return hr;
}

HRESULT XUpdateImage(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  // Blended is final: once one image or blend mode has given it, further images are neither
  // updated nor asked.
  if (u->m_uClass == XImage::kAlphaBlended) return S_OK;
  auto* pImage = static_cast<XImage*>(p);
  pImage->UpdateTransparency();
  u->m_uClass = pImage->GetAlphaKind();
  return S_OK;
}

HRESULT XUpdateGeoSet(XActionBase* a, XContainer* p) {
  return XUpdateAroundStandard(a, p, &XGeoSet::c_class, static_cast<XGeoSet*>(p)->m_Flags);
}

// Some vertex whose colour byte at uByte of the colour is below uLimit.
bool XUpdateInterleavedBelow(const XInterleavedGeoSet* pSet, uint32_t uByte, uint8_t uLimit) {
  const QebArray* pData = pSet->m_VertexData;
  // Without data or a stride there is no colour to read, and the set counts as having no
  // translucent vertex.
  if (pData == nullptr || pSet->m_Stride == 0) return false;
  const uint64_t uBytes = pData->GetElementCount();
  const uint8_t* pBytes = pData->GetElements();
  for (uint64_t i = 0; i < pSet->m_NumVertices; ++i) {
    // The index is 64 bits wide, so the product is not cut to 32 bits. With a stride of 24 and a
    // colour offset of 12, byte 3 of vertex 2 lies at 2 * 24 + 12 + 3 = 63.
    const uint64_t uAt = i * pSet->m_Stride + pSet->m_ColorOffset + uByte;
    // The stated vertex count may exceed the data: only what is there is read.
    if (uAt >= uBytes) break;
    if (pBytes[uAt] < uLimit) return true;
  }
  return false;
}

HRESULT XUpdateInterleavedGeoSet(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  auto* pSet = static_cast<XInterleavedGeoSet*>(p);
  uint32_t uClass = 0;
  // In the four-byte format, alpha is byte 3 and any value below 255 blends, so 254 does too,
  // unlike in XUpdateByteAlphaBlended.
  if (pSet->m_ColorFormat == kColorFormat4ub && XUpdateInterleavedBelow(pSet, 3, 255)) uClass = 1;
  // In the packed format, alpha is the upper half of byte 1. A byte of 0xEF (239) has alpha 14 and
  // blends; 0xF0 (240) and above have alpha 15 and don't, whatever the lower half holds.
  if (pSet->m_ColorFormat == kColorFormat4444 && XUpdateInterleavedBelow(pSet, 1, 240)) uClass = 1;
  // The standard walk starts from the class the vertex colours gave.
  u->m_uClass = uClass;
  const HRESULT hr = QebActionStandardMethod(a, p, &XGeoSet::c_class);
  // Handlers met during the walk may overwrite m_uClass, for example a colour set that finds only
  // opaque colours, so the result of the vertex colours is put back.
  if (uClass == 1) u->m_uClass = 1;
  if (hr >= 0) pSet->m_Flags = XSWithTransparency(pSet->m_Flags, XUpdateWritten(u));
  return hr;
}

// A colour set is blended when forced or when some colour's alpha says so;
// uBytes is the size of one colour in the set's array.
template <class Set, uint32_t uBytes, bool (*IsBlended)(const uint8_t* pColour)>
HRESULT XUpdateColorSet(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  // When blending is forced the class starts at 1, which also keeps the loop below from reading
  // any colour. A missing array counts as no colours and gives class 0.
  u->m_uClass = u->m_bForceBlended ? 1u : 0u;
  const QebArray* pColors = static_cast<Set*>(p)->m_Color;
  const uint32_t uCount = pColors != nullptr ? pColors->GetElementCount() : 0;
  for (uint32_t i = 0; i < uCount && u->m_uClass == 0; ++i)
    if (IsBlended(pColors->GetElements() + uint64_t{i} * uBytes)) u->m_uClass = 1;
  return S_OK;
}

// Alpha is the fourth float, at byte 12 of 16, and is copied out because the byte pointer carries
// no alignment promise. Only exactly 1.0 is opaque; larger values and NaN count as blended.
bool XUpdateFloatAlphaBlended(const uint8_t* pColour) {
  float fAlpha = 0.0f;
  std::memcpy(&fAlpha, pColour + 12, 4);
  return fAlpha != 1.0f;
}

// An alpha of 254 still counts as opaque.
bool XUpdateByteAlphaBlended(const uint8_t* pColour) { return pColour[3] <= 253; }

HRESULT XUpdateBlendMode(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  auto* pBlend = static_cast<XBlendModeGL*>(p);
  // A factor of one on either side makes the result blended. Other factors leave m_uClass alone,
  // so a class found earlier in the same shader stands.
  if (u->m_bForceBlended || pBlend->m_DestFactor == kBlendFactorOne || pBlend->m_SourceFactor == kBlendFactorOne)
    u->m_uClass = 1;
  return S_OK;
}

bool XUpdateIsKind(XContainer* p, const QebClass& rClass) { return p->GetClass()->IsKindOf(&rClass); }

void XUpdateSetShader(XShape* pShape, XContainer* pShader) {
  // The new reference is taken first, so that setting the shader the shape already has can't
  // destroy it in between.
  pShader->AddRef();
  if (pShape->m_pShader != nullptr) pShape->m_pShader->Release();
  pShape->m_pShader = pShader;
}

HRESULT XUpdateShape(XActionBase* a, XContainer* p) {
  XUpdateTransparencyAction* u = XUpdateOf(a);
  auto* pShape = static_cast<XShape*>(p);
  u->m_uClass = 0;
  XContainer* pShader = pShape->m_pShader;
  // A shape without a shader keeps its old flags, and its geometry is not visited.
  if (pShader == nullptr) return S_OK;
  // The shader is held while the walk below may replace shaders elsewhere.
  pShader->AddRef();
  // An environment map shader is not visited, so it contributes class 0.
  if (!XUpdateIsKind(pShader, XEnvironmentMapShader::c_class)) QebActionVisit(a, pShader);
  const uint32_t a0 = u->m_uClass;
  // With a multi-texture shader the geometry is skipped and m_uClass is not cleared, so b0 below
  // simply repeats a0.
  if (!XUpdateIsKind(pShader, XMultiTexShader::c_class)) {
    u->m_uClass = 0;
    if (pShape->m_pGeometry != nullptr) QebActionVisit(a, pShape->m_pGeometry);
  }
  const uint32_t b0 = u->m_uClass;
  // Blended wins over tested, and tested over opaque: a tested shader (2) on geometry with
  // translucent colours (1) makes a blended shape (1). Shapes using either of these two instance
  // kinds keep the class already in their flags.
  if (!XUpdateIsKind(pShader, XSlShaderInstance::c_class) && !XUpdateIsKind(pShader, XPsShaderInstance::c_class)) {
    uint32_t uShapeClass = 0;
    if (u->m_bForceBlended || a0 == 1 || b0 == 1)
      uShapeClass = 1;
    else if (a0 == 2 || b0 == 2)
      uShapeClass = 2;
    pShape->m_Flags = XSWithTransparency(pShape->m_Flags, uShapeClass);
  }
  HRESULT hr = S_OK;
  if (XUpdateIsKind(pShader, XSimpleShader::c_class)) hr = [&]() -> HRESULT {
      const uint32_t c = XSTransparencyOf(static_cast<XShader*>(pShader)->m_Flags);
      const uint32_t d = XSTransparencyOf(pShape->m_Flags);
      if (c == d) return S_OK;
      // Indexed by class number, hence blended before tested. The two flag bits can also hold 3,
      // which has no list and ends in E_FAIL.
      std::vector<XContainer*>* lists[4] = {&u->m_OpaqueShaders, &u->m_BlendedShaders, &u->m_TestedShaders, nullptr};
      if (lists[c] == nullptr || lists[d] == nullptr) {
        QEB_ASSERT(false);
        return E_FAIL;
      }
      std::vector<XContainer*>& from = *lists[c];
      for (size_t i = 0; i < from.size(); ++i)
        if (from[i] == pShader) {
          // The same index in another list holds the same shader in that list's class, so this
          // shape shares the variant made for an earlier one.
          XUpdateSetShader(pShape, (*lists[d])[i]);
          return S_OK;
        }
      pShader->AddRef();
      from.push_back(pShader);
      // All three lists grow by one entry, to keep the indices matched. An opaque shader first met
      // on a blended shape (c = 0, d = 1) goes into the opaque list itself, while copies of
      // classes 1 and 2 go into the other two.
      for (uint32_t k = 0; k < 3; ++k) {
        if (k == c) continue;
        IXUnknown* pNew = pShader->GetClass()->CreateInstance();
        if (pNew == nullptr) {
          // Keep the lists parallel: the shader stands in for its variant.
          pShader->AddRef();
          lists[k]->push_back(pShader);
          continue;
        }
        XContainer* pCopy = XContainerFromUnknown(pNew);
        pCopy->AddRef();
        pCopy->CopyFrom(pShader);
        auto* pCopyShader = static_cast<XShader*>(pCopy);
        pCopyShader->m_Flags = XSWithTransparency(pCopyShader->m_Flags, k);
        lists[k]->push_back(pCopy);
      }
      // The entry just added is the last one in each list, so back() is this shader's variant of
      // class d.
      XUpdateSetShader(pShape, lists[d]->back());
      return S_OK;
    }();
  pShader->Release();
  return hr;
}

// The template arguments 16 and 4 are the bytes per colour and must match the element type of each
// set, as the alpha test steps through raw bytes.
const XActionMethodBinding kXUpdateTransparencyActionMethods[] = {
    {&CLSID_XSimpleShader, &XUpdateSimpleShader, 1, 0},
    {&CLSID_XMultiTexFont, &XUpdateMultiTexFont, 1, 0},
    {&CLSID_XMultiTexFontPage, &XUpdateMultiTexFontPage, 1, 0},
    {&CLSID_XImage, &XUpdateImage, 1, 0},
    {&CLSID_XGeoSet, &XUpdateGeoSet, 1, 0},
    {&CLSID_XInterleavedGeoSet, &XUpdateInterleavedGeoSet, 1, 0},
    {&CLSID_XColor4fSet, &XUpdateColorSet<XColor4fSet, 16, &XUpdateFloatAlphaBlended>, 1, 0},
    {&CLSID_XColor4ubSet, &XUpdateColorSet<XColor4ubSet, 4, &XUpdateByteAlphaBlended>, 1, 0},
    {&CLSID_XBlendModeGL, &XUpdateBlendMode, 1, 0},
    {&CLSID_XShape, &XUpdateShape, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XUpdateTransparencyActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XUpdateTransparencyAction,
    "XUpdateTransparencyAction_Methods", nullptr, kXUpdateTransparencyActionMethods, 0};

}  // namespace

void XS_RegisterUpdateTransparencyMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  // The flag is set before registering, so a repeated call can't put the same static node into the
  // registry twice.
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XUpdateTransparencyActionMethodsNode);
}
