/*
 * Binds an element to a named node in a scene graph and computes the transform along the groups
 * leading to it. Bind runs a recursive depth-first search that passes its state through the
 * file-level Cs_ variables, then copies the path found into m_Chain. GetTransform multiplies that
 * chain's node matrices on each call. Because the search state is shared, two binds must not
 * overlap.
 */
#include "game/gui/NodeTransformElement.h"

#include <cstring>

#include "game/render/MeshLocator.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"

namespace {

// Deeper than any graph we author; a graph that goes on (a cycle in a bad
// file) is cut off rather than followed.
constexpr uint32_t kMaxBindDepth = 64;

// The search in progress: the element being bound, the wanted name and
// the groups from the root down to the node being visited.
NodeTransformElement* Cs_pCurrent = nullptr;
const char* Cs_pszWanted = nullptr;
std::vector<XNode*> Cs_Working;
std::vector<XNode*> Cs_Found;

bool NodeTransformSearch(XNode* pNode, uint32_t uDepth) {
  QEB_ASSERT(Cs_pCurrent);
  // The root has depth 0, so nodes down to depth 64 are visited and 65 is refused.
  if (pNode == nullptr || uDepth > kMaxBindDepth) return false;
  const bool bGroup = pNode->GetClass()->IsKindOf(&XGroup::c_class);
  if (bGroup) Cs_Working.push_back(pNode);
  const char* pszName = pNode->m_Name.c_str() != nullptr ? pNode->m_Name.c_str() : "";
  // Without a wanted name, the first node that has any name matches, parents before their
  // children.
  const bool bWantAny = Cs_pszWanted == nullptr || *Cs_pszWanted == '\0';
  if (bWantAny ? *pszName != '\0' : std::strcmp(pszName, Cs_pszWanted) == 0) {
    // The path is copied with the matching node at its end only if that node is a group; otherwise
    // it ends at the nearest enclosing group.
    Cs_Found = Cs_Working;
    return true;
  }
  if (pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
    for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
      XContainer* pChild = XSListEntry(pChildren, i);
      if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XNode::c_class) &&
          NodeTransformSearch(static_cast<XNode*>(pChild), uDepth + 1))
        return true;
    }
  }
  // Undoes the push above, so a failed branch leaves no groups in its sibling's path. After a
  // match the stack stays as it is and Bind clears it.
  if (bGroup) Cs_Working.pop_back();
  return false;
}

}  // namespace

NodeTransformElement::~NodeTransformElement() { Reset(); }

uint32_t NodeTransformElement::HashName(const char* pszName) {
  uint32_t h = 5381u;
  // Unsigned arithmetic wraps at 32 bits. For "A": 5381 * 33 = 177573, and XOR with 65 gives
  // 177636. Letter case matters, and pszName must not be null.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszName); *p != 0; ++p) h = (h * 33u) ^ *p;
  return h;
}

HRESULT NodeTransformElement::Bind(XContainer* pRoot, const char* pszLocatorName) {
  Cs_pCurrent = this;
  Cs_pszWanted = pszLocatorName;
  Cs_Working.clear();
  Cs_Found.clear();
  bool bFound = false;
  if (pRoot != nullptr && pRoot->GetClass()->IsKindOf(&XNode::c_class))
    bFound = NodeTransformSearch(static_cast<XNode*>(pRoot), 0);
  HRESULT Result = E_FAIL;
  // The element changes only on success, so a failed Bind keeps the earlier chain, name and hash.
  if (bFound) {
    m_Chain.clear();
    for (XNode* pNode : Cs_Found) m_Chain.emplace_back(pNode);
    m_LocatorName = pszLocatorName != nullptr ? pszLocatorName : "";
    // Hashes the name asked for, not the node's own name, which differ when the search was for any
    // named node.
    m_Hash = HashName(m_LocatorName.c_str() != nullptr ? m_LocatorName.c_str() : "");
    Result = 0;
  }
  Cs_pCurrent = nullptr;
  Cs_pszWanted = nullptr;
  Cs_Working.clear();
  Cs_Found.clear();
  return Result;
}

bool NodeTransformElement::IsLocator(const char* pLocatorName) const {
  QEB_ASSERT(pLocatorName);
  if (pLocatorName == nullptr) return false;
  return HashName(pLocatorName) == m_Hash;
}

void NodeTransformElement::GetTransform(XMatrix43f& rOut, size_t uFirst) const {
  XMatrix43f m = XMatrix43f::c_Identity;
  for (size_t i = uFirst; i < m_Chain.size(); ++i) {
    XMatrix43f next;
    // Each deeper node's matrix goes on the left of the product so far: a chain A, B, C gives C *
    // (B * A). A uFirst of 1 leaves out A, and one at or past the chain's end gives the identity.
    next.SetProduct(MeshLocator::NodeMatrix(m_Chain[i].Get()), m);
    m = next;
  }
  rOut = m;
}

void NodeTransformElement::Reset() {
  m_LocatorName = "";
  m_Chain.clear();
  m_Hash = kNoHash;
}
