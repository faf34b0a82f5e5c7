// XFlattenAction simplifies a scene graph in place of its root: with
// kFlatten_Hierarchy the interior nodes below a target (the root, a group
// with a core, a bin or platform selector) are dissolved and their contents
// moved up into the target; with kFlatten_BakeTransforms the positions,
// normals, binormals and tangents below each transform core are rewritten in
// the root's space and the cores dropped. Whatever must change below the
// root is copied first (an XCloneAction in root-only mode), so subgraphs
// shared with other graphs stay as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix43f.h"

class XCloneAction;
class XContainer;
class XInteriorNode;

class XFlattenAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  static constexpr uint32_t kFlatten_Hierarchy = 1;
  static constexpr uint32_t kFlatten_BakeTransforms = 2;

  ~XFlattenAction() override;
  // With both flags a bake-only pass runs first, then the pass with both;
  // a failing first pass is returned at once. The graph is flattened in
  // place of the root.
  HRESULT Apply(XContainer* pRoot) override;
  // Identity matrix, at the root, empty move stack, a new cloner.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  // Kept for the caller; the flatten methods do not consult it.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  HRESULT SetFlattenFlags(uint32_t uFlags) {
    m_uFlattenFlags = uFlags;
    return S_OK;
  }
  uint32_t GetFlattenFlags() const { return m_uFlattenFlags; }

  // -- Used by the walk --
  struct MoveEntry {
    std::vector<XContainer*> objects;  // counted
    XContainer* pTarget = nullptr;     // not counted: the graph holds it
  };
  // Processes the children of an interior node: in keep mode replacements
  // go into the node (a copy of it unless it is the root) and dissolved
  // children are removed; in dissolve mode everything goes to the current
  // target. Reports the copy (or null) and whether the node dissolved.
  HRESULT ProcessChildren(XInteriorNode* pNode, bool bDissolve);
  void PushTarget(XContainer* pTarget);
  // Appends the top entry's objects to the Children of pInto (the target
  // as pushed, or the copy that replaced it) and drops the entry.
  void PopTarget(XContainer* pInto);
  // A root-only copy of the object (one reference for the caller), or null
  // with the report.
  XContainer* CopyOf(XContainer* pObject);
  void SetReplacement(XContainer* p);
  // Takes the replacement away (the caller holds its reference), clearing it.
  XContainer* TakeReplacement();
  void SetMatrix(const XMatrix43f* pMatrix);
  const XMatrix43f* GetMatrix() const { return m_pMatrix; }
  // True when the accumulated matrix differs from the identity.
  bool MustBake() const;

  IXUnknown* m_pGraphFilter = nullptr;  // counted
  const XMatrix43f* m_pMatrix = &XMatrix43f::c_Identity;
  XMatrix3f m_NormalMatrix;
  uint32_t m_uFlattenFlags = 0;
  uint8_t m_bRemoveChild = 0;
  uint8_t m_bDropCore = 0;
  XContainer* m_pReplacement = nullptr;  // counted
  std::vector<MoveEntry> m_MoveStack;
  XCloneAction* m_pCloner = nullptr;  // counted
  uint8_t m_bAtRoot = 0;
  // Set by the processing of a node's children when a replacement could not
  // be placed because the node could not be copied: its group keeps its core.
  uint8_t m_bCopyFailed = 0;
};

// Puts the flatten action's binding list into the component registry (once).
void XS_RegisterFlattenMethods();
