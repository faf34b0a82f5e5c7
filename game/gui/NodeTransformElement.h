// NodeTransformElement: a named locator inside an engine scene graph (a
// mesh instance's graph) and the chain of transform groups from the root
// down to it, kept so that the locator's current transform (as the graph
// is animated) can be read again at any time without a new search.
//
// It serves the drawing side: effects and items attached to animated
// locators. Logic reads locators in their rest pose (MeshLocator), so that
// a run that does not draw acts the same.
//
// Main thread only: Bind keeps its search state at file level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XMatrix43f.h"

class XContainer;
class XNode;

class NodeTransformElement {
 public:
  static constexpr uint32_t kNoHash = 0xFFFFFFFFu;

  NodeTransformElement() = default;
  ~NodeTransformElement();
  NodeTransformElement(const NodeTransformElement&) = delete;
  NodeTransformElement& operator=(const NodeTransformElement&) = delete;

  // Finds the node of that name below the root (the first named node for
  // an empty or null name) and keeps the transform groups on the way to
  // it, the node's own included: 0, or E_FAIL (the element unchanged) when
  // there is no such node.
  HRESULT Bind(XContainer* pRoot, const char* pszLocatorName);
  // Whether the name hashes as the bound one; a null name is reported
  // ("pLocatorName") and is false.
  bool IsLocator(const char* pszLocatorName) const;
  // The product of the chain's transforms: each group applied within the
  // ones above it, from the identity. With uFirst the first groups of the
  // chain are left out (a caller that has the root's transform its own way).
  void GetTransform(XMatrix43f& rOut, size_t uFirst = 0) const;
  // Empty name, no chain, hash kNoHash.
  void Reset();

  // h = 5381; h = h x 33 ^ c over the bytes taken as unsigned.
  static uint32_t HashName(const char* pszName);

  const XString& GetLocatorName() const { return m_LocatorName; }
  uint32_t GetHash() const { return m_Hash; }
  const std::vector<QebPtr<XNode>>& GetChain() const { return m_Chain; }

 private:
  std::vector<QebPtr<XNode>> m_Chain;
  XString m_LocatorName;
  uint32_t m_Hash = kNoHash;
};
