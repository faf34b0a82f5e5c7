/*
 * Blends keyed animation clips and writes the results into fields of scene nodes. SetClipLibrary
 * comes first, then Bind or BindDirect resolves each library attribute to a target object and
 * field, and SetClipWeight and SetClipTime choose what plays. Evaluate then adds the active clips
 * into two sum arrays, one of values and one of weights, and WriteFields turns those sums into
 * field writes. The bindings and both sum arrays share one index, the library's attribute number.
 * Evaluation returns E_FAIL while there is no library or no binding.
 */
#include "qeb/xsanim/XAnimInstance.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimUnit.h"

static const QebClassInfo s_XAnimInstanceInfo = {
    "XAnimInstance", 0,      sizeof(XAnimInstance), &CLSID_XAnimInstance, &g_XSAnimUnit, 0, 0, 0,
    nullptr,         nullptr};
QebClass XAnimInstance::c_class(&s_XAnimInstanceInfo, &XAnimInstance::c_class,
                                &QebCreateTracked<XAnimInstance>, kCategoryObject, nullptr);

namespace XAnimInstanceImpl {

bool IsA(XContainer* p, const QebClass& rClass) { return p && p->GetClass()->IsKindOf(&rClass); }

// Element 0 of a reference array, or null.
XContainer* FirstElement(QebArray* pArray) {
  // A null array, an empty one and a null first entry all give null, so ChooseTarget can pass on a
  // shader's stage array unchecked.
  if (!pArray || pArray->GetElementCount() == 0) return nullptr;
  IXUnknown* p = reinterpret_cast<IXUnknown* const*>(pArray->GetElements())[0];
  return p ? XContainerFromUnknown(p) : nullptr;
}

// The new object gains its reference before the old one loses its own, so storing the object
// already held cannot destroy it. Passing null just empties the slot.
void HoldContainer(XContainer*& rSlot, XContainer* p) {
  if (p) p->AddRef();
  XContainer* pOld = rSlot;
  rSlot = p;
  if (pOld) pOld->Release();
}

void HoldSearch(XSearchAction*& rSlot, XSearchAction* p) {
  if (p) static_cast<IXAction*>(p)->AddRef();
  XSearchAction* pOld = rSlot;
  rSlot = p;
  if (pOld) static_cast<IXAction*>(pOld)->Release();
}

// The first hit of a name or path search below a node, or null.
XContainer* Search(XSearchAction* pSearch, const char* pszName, XContainer* pFrom) {
  // A negative result from either call counts as no hit. No reference is taken here; StoreBinding
  // takes the one that keeps a target alive.
  if (pSearch->SetSearchName(pszName) < 0) return nullptr;
  if (pSearch->Apply(pFrom) < 0) return nullptr;
  return pSearch->GetResult();
}

}  // namespace XAnimInstanceImpl

using namespace XAnimInstanceImpl;

XAnimInstance::~XAnimInstance() {
  ReleaseBindings();
  if (m_pLibrary) static_cast<IXAnimClipLibrary*>(m_pLibrary)->Release();
  HoldSearch(m_pSearch, nullptr);
  HoldContainer(m_pRoot, nullptr);
}

// Each binding owns one reference to its target, given back here. The maximum flag is reset too,
// because StoreBinding only ever raises it.
void XAnimInstance::ReleaseBindings() {
  for (AnimAttributeBinding& b : m_AttributeArray)
    if (b.pTarget) b.pTarget->Release();
  m_AttributeArray.clear();
  m_bAnyMaximum = false;
}

void XAnimInstance::ClearActive() {
  for (AnimClipState*& p : m_ActiveClips) p = nullptr;
}

// Accepts exactly the XAnimClipLibrary class or null, since the pointer is downcast without a
// further check. Null drops the library and leaves no clip states.
HRESULT XAnimInstance::SetClipLibrary(IXAnimClipLibrary* pLibrary) {
  if (pLibrary && pLibrary->GetClass() != &XAnimClipLibrary::c_class) {
    QebAssertFailed(__FILE__, __LINE__, "pLibrary is an XAnimClipLibrary");
    return E_FAIL;
  }
  // AddRef comes before Release so that setting the current library again keeps it alive.
  if (pLibrary) pLibrary->AddRef();
  if (m_pLibrary) static_cast<IXAnimClipLibrary*>(m_pLibrary)->Release();
  m_pLibrary = static_cast<XAnimClipLibrary*>(pLibrary);
  const XAnimLibInfo* pInfo = m_pLibrary ? m_pLibrary->GetLibraryInfo() : nullptr;
  // Caches recognise keys by address alone, and another library's keys could lie at the same
  // addresses, so old entries must not survive.
  m_CurveCaches.clear();
  m_StateArray.resize(pInfo ? pInfo->m_nClipCount : 0u);
  m_bContributingDirty = true;
  m_Contributing.resize(pInfo ? pInfo->m_nAttributeCount : 0u, 1);
  // The index leads Evaluate from an active state back to the clip's channels in the library.
  for (size_t i = 0; i < m_StateArray.size(); ++i) m_StateArray[i].nClipIndex = static_cast<int16_t>(i);
  // Active slots point into m_StateArray, whose elements may have moved in the resize above.
  ClearActive();
  return 0;
}

IXAnimClipLibrary* XAnimInstance::GetClipLibrary() { return m_pLibrary; }

HRESULT XAnimInstance::SetSearchAction(XSearchAction* pSearch) {
  HoldSearch(m_pSearch, pSearch);
  return 0;
}

// Gives bindings and sums the same length, so the one bounds test against m_ValueSums in
// AccumulateClip also covers m_AttributeArray.
void XAnimInstance::ResizeSums(uint32_t uCount) {
  ReleaseBindings();
  m_AttributeArray.resize(uCount);
  m_ValueSums.assign(uCount, 0.0f);
  m_WeightSums.assign(uCount, 0.0f);
  // Bindings may outnumber the flags when the library grew since
  // SetClipLibrary; the write walk reads one flag per binding.
  if (m_Contributing.size() < uCount) m_Contributing.resize(uCount, 1);
}

// Picks the object an attribute animates, starting from the node found for it. The flags are
// tested in order and the first match wins; with no match the node itself is the target. A null
// result makes StoreBinding fail. With bDirect the texture stage flag is ignored and the given
// node is used as it stands.
XContainer* XAnimInstance::ChooseTarget(XContainer* pNode, uint8_t uFlags, bool bDirect) {
  if (uFlags & kTarget_GroupCore) {
    if (!IsA(pNode, XGroup::c_class)) {
      QebAssertFailed(__FILE__, __LINE__, "pNode is an XGroup");
      return nullptr;
    }
    return static_cast<XGroup*>(pNode)->m_pCore;
  }
  if (uFlags & kTarget_Node) return pNode;
  if (uFlags & kTarget_ColourSet) {
    if (!IsA(pNode, XShape::c_class)) return nullptr;
    XContainer* pGeometry = static_cast<XShape*>(pNode)->m_pGeometry;
    return IsA(pGeometry, XGeoSet::c_class) ? static_cast<XGeoSet*>(pGeometry)->m_pColorSet : nullptr;
  }
  if (!bDirect && (uFlags & kTarget_TextureStage)) {
    if (!IsA(pNode, XShape::c_class)) return nullptr;
    XContainer* pShader = static_cast<XShape*>(pNode)->m_pShader;
    // A shader without texture stages has nothing to animate.
    return IsA(pShader, XSimpleShader::c_class)
               ? FirstElement(static_cast<XSimpleShader*>(pShader)->m_TextureStages)
               : nullptr;
  }
  return pNode;
}

// Fills one binding slot after every check has passed, so a refused attribute takes no reference
// and leaves its slot as it was. The slot must hold no target beforehand, which ResizeSums sees
// to, because an old one would not be released here.
bool XAnimInstance::StoreBinding(uint32_t uAttribute, XContainer* pTarget, uint8_t uFlags,
                                 const char* pszPath, bool bMark) {
  const XAnimAttribute* pAttr = m_pLibrary->GetAttribute(uAttribute);
  if (!pTarget || !pAttr) return false;
  const XFieldDescriptor* pField = pTarget->GetContainerClass()->GetFieldDescriptor(pAttr->uFieldId);
  if (!pField) {
    QebDebugPrintf(0, "AnimInstanceImpl (226): Failed to find field %d on node: %s\n", pAttr->uFieldId,
                   pszPath);
    return false;
  }
  if (pField->IsMField()) return false;
  // The second limit matters to WriteFields, which uses the sub-entry as an index into a fixed
  // array and as a bit number. A field of three components accepts 0 to 2.
  if (pAttr->uSubEntry >= pField->GetComponentCount() || pAttr->uSubEntry >= kMaxComponents) {
    QebAssertFailed(__FILE__, __LINE__, "it->nSubEntry < nElemCount");
    return false;
  }
  AnimAttributeBinding& b = m_AttributeArray[uAttribute];
  pTarget->AddRef();
  b.pTarget = pTarget;
  b.uFlags = uFlags;
  b.uFieldIndex = pAttr->uFieldId;
  b.uSubEntry = pAttr->uSubEntry;
  b.pDescriptor = pField;
  if (uFlags & kTarget_Maximum) m_bAnyMaximum = true;
  // Sets bit 0x08, clears bit 0x01 and keeps the others: 0x05 becomes 0x0C. Only Bind asks for
  // this.
  if (bMark) pTarget->SetObjectFlags(static_cast<uint8_t>((pTarget->GetObjectFlags() | 0x08u) & ~0x01u));
  return true;
}

// Finds every attribute's node by searching from pRoot, and stops with E_FAIL at the first one
// that cannot be found or bound. The root is held only on success.
HRESULT XAnimInstance::Bind(XContainer* pRoot) {
  if (!m_pSearch) {
    IXUnknown* p = XSearchAction::c_class.CreateInstance();
    if (p) {
      // This reference belongs to m_pSearch and is given back by the HoldSearch call at the end.
      p->AddRef();
      m_pSearch = static_cast<XSearchAction*>(static_cast<IXAction*>(p));
    }
  }
  if (!m_pLibrary || !m_pSearch || !pRoot) return E_FAIL;
  const uint32_t uCount = m_pLibrary->GetLibraryInfo()->m_nAttributeCount;
  ResizeSums(uCount);
  const XAnimAttribute* pPrevious = nullptr;
  XContainer* pNode = nullptr;
  for (uint32_t i = 0; i < uCount; ++i) {
    const XAnimAttribute* pAttr = m_pLibrary->GetAttribute(i);
    if (!pAttr) return E_FAIL;
    // Neighbouring attributes with equal paths reuse the node just found, so the search runs once
    // per run of equal paths.
    if (!pPrevious || !(pPrevious->path == pAttr->path)) {
      const char* pszPath = pAttr->path.c_str();
      // A path with a bar is searched in two steps. For "Arm|Hand" the first search looks for
      // "Arm" from the root, and the second looks for the whole "Arm|Hand" starting at that hit.
      const char* pszBar = std::strchr(pszPath, '|');
      if (pszBar) {
        const XString strFirst(pszPath, static_cast<uint32_t>(pszBar - pszPath));
        pNode = Search(m_pSearch, strFirst.c_str(), pRoot);
        if (pNode) pNode = Search(m_pSearch, pszPath, pNode);
      } else {
        pNode = Search(m_pSearch, pszPath, pRoot);
      }
      if (!pNode) return E_FAIL;
    }
    pPrevious = pAttr;
    const uint8_t uFlags = static_cast<uint8_t>(pAttr->uTargetFlags & 0xFFu);
    if (!StoreBinding(i, ChooseTarget(pNode, uFlags, false), uFlags, pAttr->path.c_str(), true))
      return E_FAIL;
  }
  HoldContainer(m_pRoot, pRoot);
  // The search action serves one successful Bind. The next Bind creates a new one unless
  // SetSearchAction supplies it.
  HoldSearch(m_pSearch, nullptr);
  return 0;
}

// Binds every attribute to the one given node without any search; paths serve only for the log
// message.
HRESULT XAnimInstance::BindDirect(XContainer* pNode) {
  if (!pNode) {
    QebAssertFailed(__FILE__, __LINE__, "false");
    return E_FAIL;
  }
  if (!m_pLibrary) return E_FAIL;
  const uint32_t uCount = m_pLibrary->GetLibraryInfo()->m_nAttributeCount;
  ResizeSums(uCount);
  for (uint32_t i = 0; i < uCount; ++i) {
    const XAnimAttribute* pAttr = m_pLibrary->GetAttribute(i);
    if (!pAttr) return E_FAIL;
    const uint8_t uFlags = static_cast<uint8_t>(pAttr->uTargetFlags & 0xFFu);
    // The flags choose the target but are stored as 0, so these bindings are neither normalised
    // nor combined by maximum: WriteFields writes their plain weighted sums.
    if (!StoreBinding(i, ChooseTarget(pNode, uFlags, true), 0, pAttr->path.c_str(), false)) return E_FAIL;
  }
  HoldContainer(m_pRoot, pNode);
  return 0;
}

// The pointer leads into m_StateArray and may go stale when SetClipLibrary resizes it. Weights
// should change through SetClipWeight, which also keeps the active slots and the contributing
// flags in step.
AnimClipState* XAnimInstance::GetClipState(uint32_t nClip) {
  if (nClip >= m_StateArray.size()) {
    QebAssertFailed(__FILE__, __LINE__, "nClip < m_StateArray.size()");
    return nullptr;
  }
  return &m_StateArray[nClip];
}

HRESULT XAnimInstance::SetClipWeight(uint32_t nClip, float fWeight) {
  AnimClipState* pState = GetClipState(nClip);
  if (!pState) return E_FAIL;
  const bool bWasActive = pState->fWeight != 0.0f;
  const bool bActive = fWeight != 0.0f;
  // Only a change between zero and non-zero touches the slots. Going from 0 to 0.5 takes the first
  // empty slot, 0.5 to 0.8 just stores the weight, and 0.8 to 0 empties the slot where it is.
  if (bWasActive != bActive) {
    m_bContributingDirty = true;
    uint32_t i = 0;
    if (bActive) {
      while (i < MAX_ACTIVE_CLIPS && m_ActiveClips[i]) ++i;
      if (i == MAX_ACTIVE_CLIPS) {
        QebAssertFailed(__FILE__, __LINE__, "i<MAX_ACTIVE_CLIPS");
        pState->fWeight = fWeight;
        return 0;
      }
      m_ActiveClips[i] = pState;
    } else {
      while (i < MAX_ACTIVE_CLIPS && m_ActiveClips[i] != pState) ++i;
      if (i == MAX_ACTIVE_CLIPS)
        QebAssertFailed(__FILE__, __LINE__, "i<MAX_ACTIVE_CLIPS");
      else
        m_ActiveClips[i] = nullptr;
    }
  }
  pState->fWeight = fWeight;
  return 0;
}

HRESULT XAnimInstance::SetClipTime(uint32_t nClip, float fTimeOffset, float fSpeed) {
  AnimClipState* pState = GetClipState(nClip);
  if (!pState) return E_FAIL;
  pState->fTimeOffset = fTimeOffset;
  pState->fSpeed = fSpeed;
  return 0;
}

XContainer* XAnimInstance::GetAttributeTarget(uint32_t nAttribute) {
  if (nAttribute >= m_AttributeArray.size()) {
    QebAssertFailed(__FILE__, __LINE__,
                    "nAttribute < m_AttributeArray.size() && \"Invalid attribute index\"");
    return nullptr;
  }
  // No reference is added for the caller; the binding's own lasts until the bindings are next
  // released.
  return m_AttributeArray[nAttribute].pTarget;
}

uint32_t XAnimInstance::GetActiveClipCount() const {
  uint32_t n = 0;
  // Emptied slots leave gaps between used ones, so the whole array is counted.
  for (const AnimClipState* p : m_ActiveClips) n += p != nullptr;
  return n;
}

// Adds one clip into the sums at its own clip time. Ordinary attributes gather value times weight
// along with the weight: values 4 and 8 with weights 0.5 and 1.5 give 2 + 12 = 14 and a weight of
// 2, which WriteFields normalises to 7 if the binding asks for it.
void XAnimInstance::AccumulateClip(uint32_t uClip, float fWeight, float fTime, bool bFirst) {
  const XAnimChannelArray* pChannels = m_pLibrary->GetChannels(uClip);
  if (!pChannels) return;
  const size_t uCount = m_ValueSums.size();
  // Each channel's last segment, kept for the clip's next frame.
  if (m_CurveCaches.size() <= uClip) m_CurveCaches.resize(uClip + 1);
  std::vector<AnimCurveCache>& caches = m_CurveCaches[uClip];
  // Caches match channels by position, so a changed channel count starts them all afresh.
  if (caches.size() != pChannels->size()) caches.assign(pChannels->size(), AnimCurveCache{});
  AnimCurveCache* pCache = caches.data();
  uint32_t uTimeBits = 0;
  std::memcpy(&uTimeBits, &fTime, sizeof uTimeBits);
  for (const XAnimChannelRecord& ch : *pChannels) {
    // The cache pointer advances before any channel can be skipped, otherwise later channels would
    // use their neighbours' caches.
    AnimCurveCache& rCache = *pCache++;
    const uint32_t a = ch.uAttribute;
    // The library checks attribute indices on load; one built in memory
    // may still hold a stray one.
    if (a >= uCount) continue;
    const float d = bFirst ? 0.0f : m_ValueSums[a];
    if (ch.uFlags & XAnimChannelRecord::kMustContribute) {
      float v = 0.0f;
      const XAnimKey* pBegin = ch.keys.data();
      // to_address yields the past-the-end pointer without dereferencing end(), which also holds
      // for a channel without keys.
      const XAnimKey* pEnd = std::to_address(ch.keys.end());
      // Cheapest answer first: the same time bits, then the kept segment, then the full
      // evaluation.
      if (rCache.Recall(pBegin, pEnd, uTimeBits, v)) {
        // The same time as the clip's last frame: its last answer.
      } else if (!(ch.uFlags & XAnimChannelRecord::kIsStatic) && rCache.Answer(pBegin, pEnd, fTime, v)) {
        rCache.Remember(pBegin, pEnd, uTimeBits, v);
      } else {
        v = XAnimCurve::Evaluate(ch, fTime, m_Segment, rCache);
      }
      if (m_bAnyMaximum && (m_AttributeArray[a].uFlags & kTarget_Maximum)) {
        // The weight does not scale a maximum, and only the first clip's weight is counted. The
        // first clip compares against 0, so values -2 then 5 give 0 then 5.
        m_ValueSums[a] = v > d ? v : d;
        if (bFirst) m_WeightSums[a] += fWeight;
      } else {
        m_ValueSums[a] = v * fWeight + d;
        m_WeightSums[a] += fWeight;
      }
    } else {
      // A channel that need not contribute leaves the value sum alone, and adds its weight only in
      // the first clip.
      m_ValueSums[a] = d;
      if (bFirst) m_WeightSums[a] += fWeight;
    }
  }
}

// Flags each attribute for which some clip of non-zero weight has a must-contribute channel.
// WriteFields leaves the others untouched, so their fields keep their present values.
void XAnimInstance::RebuildContributing() {
  std::fill(m_Contributing.begin(), m_Contributing.end(), uint8_t{0});
  for (size_t c = 0; c < m_StateArray.size(); ++c) {
    if (m_StateArray[c].fWeight == 0.0f) continue;
    const XAnimChannelArray* pChannels = m_pLibrary->GetChannels(static_cast<uint32_t>(c));
    if (!pChannels) continue;
    for (const XAnimChannelRecord& ch : *pChannels)
      if ((ch.uFlags & XAnimChannelRecord::kMustContribute) && ch.uAttribute < m_Contributing.size())
        m_Contributing[ch.uAttribute] = 1;
  }
  m_bContributingDirty = false;
}

// Joins neighbouring bindings of the same target and field into one SetFromFloats call.
// Sub-entries 0 and 2 give mask 5, and the array entry for component 1 stays unset, outside the
// mask. Bindings of one field that are not adjacent are written separately.
void XAnimInstance::WriteFields() {
  float afValues[kMaxComponents];
  uint32_t uMask = 0;
  const size_t uCount = m_AttributeArray.size();
  for (size_t i = 0; i < uCount; ++i) {
    const AnimAttributeBinding& b = m_AttributeArray[i];
    if (b.pTarget && i < m_Contributing.size() && m_Contributing[i] == 1 && b.uSubEntry < kMaxComponents) {
      uMask |= 1u << b.uSubEntry;
      // A weight sum of zero is never divided by; the value sum is written as it is.
      const bool bNormalise = m_WeightSums[i] != 0.0f && (b.uFlags & kTarget_Normalise);
      afValues[b.uSubEntry] = bNormalise ? m_ValueSums[i] / m_WeightSums[i] : m_ValueSums[i];
    }
    // The end test comes first, so the entry after the last binding is never read.
    const bool bGroupEnds = i + 1 == uCount || m_AttributeArray[i + 1].pTarget != b.pTarget ||
                            m_AttributeArray[i + 1].uFieldIndex != b.uFieldIndex;
    if (bGroupEnds) {
      if (uMask != 0 && b.pDescriptor) b.pDescriptor->SetFromFloats(b.pTarget, uMask, afValues);
      uMask = 0;
    }
  }
}

HRESULT XAnimInstance::Evaluate() {
  if (m_AttributeArray.empty() || !m_pLibrary) return E_FAIL;
  std::fill(m_ValueSums.begin(), m_ValueSums.end(), 0.0f);
  std::fill(m_WeightSums.begin(), m_WeightSums.end(), 0.0f);
  bool bFirst = true;
  for (const AnimClipState* pState : m_ActiveClips) {
    if (!pState || pState->fWeight == 0.0f) continue;
    // With speed 2, offset 0.5 and instance time 3 the clip is evaluated at 6.5.
    const float t = pState->fSpeed * m_fTime + pState->fTimeOffset;
    AccumulateClip(static_cast<uint32_t>(pState->nClipIndex), pState->fWeight, t, bFirst);
    bFirst = false;
  }
  // The flags must be current before the write, and are rebuilt only after a clip started or
  // stopped or the library was set.
  if (m_bContributingDirty) RebuildContributing();
  WriteFields();
  return 0;
}

// Writes the last key value of each must-contribute channel of one clip, without evaluating curves
// or using clip times. Values are assigned with weight 1, so normalising leaves them unchanged; a
// channel without keys gives 0.
HRESULT XAnimInstance::EvaluateClipEnd(uint32_t uClipIndex) {
  if (m_AttributeArray.empty() || !m_pLibrary) return E_FAIL;
  if (uClipIndex >= m_StateArray.size()) {
    QebAssertFailed(__FILE__, __LINE__, "uClipIndex < m_StateArray.size()");
    return E_FAIL;
  }
  std::fill(m_ValueSums.begin(), m_ValueSums.end(), 0.0f);
  std::fill(m_WeightSums.begin(), m_WeightSums.end(), 0.0f);
  if (const XAnimChannelArray* pChannels = m_pLibrary->GetChannels(uClipIndex)) {
    for (const XAnimChannelRecord& ch : *pChannels) {
      if (!(ch.uFlags & XAnimChannelRecord::kMustContribute) || ch.uAttribute >= m_ValueSums.size()) continue;
      m_ValueSums[ch.uAttribute] = ch.keys.empty() ? 0.0f : ch.keys.back().fValue;
      m_WeightSums[ch.uAttribute] = ch.keys.empty() ? 0.0f : 1.0f;
    }
  }
  const float fWeight = m_StateArray[uClipIndex].fWeight;
  // The temporary weight makes RebuildContributing count this clip even if it was inactive. In
  // that case restoring 0 marks the flags dirty again, so the next Evaluate drops the clip from
  // them.
  SetClipWeight(uClipIndex, 1.0f);
  if (m_bContributingDirty) RebuildContributing();
  SetClipWeight(uClipIndex, fWeight);
  WriteFields();
  return 0;
}
