// The part of a level that lives during play: the runtime nodes (triggers,
// particle emitters, sounds, texts, engine objects) copied out of the
// level's scene graph or read from a baked world's section 4, the queue of
// probes the game posts each logic update and the triggers test, and the
// current wind. The world system owns one; the baker makes a temporary one
// to write section 4. Main thread (the logic update) only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "qeb/xbase/QebAssert.h"

class IXSequentialStream;
class IXStream;
class StreamReader;
class StreamWriter;
class WS_RSGNodeText;

// A fixed table of trigger nodes that it does not own. It keeps the box
// that holds every filed node's bounds around its position as filed, so
// that a point far from all of them is answered at once (the collidable
// engine objects do not move in play: their fall moves only what is shown).
class WS_TriggerNodeTable {
 public:
  static constexpr uint32_t m_uMaxTriggerNodes = 100;
  void Add(WS_RSGNodeTrigger* pNode);
  WS_RSGNodeTrigger* operator[](uint32_t uIndex) const;
  uint32_t GetCount() const { return m_Count; }
  void Clear();
  // False when no filed node's box can hold the point.
  bool MayHold(float x, float y) const {
    return x >= m_Extent.Left && x <= m_Extent.Right && y >= m_Extent.Bottom && y <= m_Extent.Top;
  }
  // False when no filed node's box can reach into the box (edges
  // included).
  bool MayHoldAnyIn(float fLeft, float fBottom, float fRight, float fTop) const {
    return fLeft <= m_Extent.Right && fRight >= m_Extent.Left && fBottom <= m_Extent.Top &&
           fTop >= m_Extent.Bottom;
  }
  // The first node, from index uFrom on, whose box as filed holds the point
  // (edges included); m_uMaxTriggerNodes when none. Only the nodes filed in
  // the point's column of the world are looked at.
  uint32_t FindHolder(float x, float y, uint32_t uFrom) const;

 private:
  // The world's width in columns of 128 units, each with the set of nodes
  // (bit i: node i) whose box reaches into it.
  static constexpr int32_t kColumns = 64;
  static int32_t ColumnOf(float x);

  uint32_t m_Count = 0;
  WS_RSGNodeTrigger* m_pNodes[m_uMaxTriggerNodes] = {};
  WS_Rect m_Boxes[m_uMaxTriggerNodes] = {};
  uint64_t m_ColumnNodes[kColumns][2] = {};
  WS_Rect m_Extent{1.0f, -1.0f, -1.0f, 1.0f};
};

// Walks the graph's parentless nodes in index order, depth first: a node
// the filter refuses is skipped with its subtree; a node of class T gets
// the action; a prefab node's own graph is walked the same way before the
// node's children. A null graph is a caller's fault (asserted, no walk).
template <class T>
void WS_VisitNodesOfClass(WS_SceneGraph* pGraph, const std::function<void(T*)>& action,
                          const std::function<bool(WS_SGNodeBase*)>& filter);
// The same walk over one node's subtree, the node first (nothing for a
// null node).
template <class T>
void WS_VisitSubtreeOfClass(WS_SGNodeBase* pRoot, const std::function<void(T*)>& action,
                            const std::function<bool(WS_SGNodeBase*)>& filter);

class WS_RunTimeSceneGraph {
 public:
  static constexpr uint32_t kMaxProbes = 100;
  // Bytes of the fixed part of the runtime state: probes, count, wind.
  static constexpr uint32_t kStateHeaderBytes = kMaxProbes * 48 + 4 + 8;
  // A section 4 blob larger than this is refused before it is read.
  static constexpr uint32_t kMaxBlobBytes = 64u * 1024u * 1024u;

  WS_RunTimeSceneGraph();
  virtual ~WS_RunTimeSceneGraph();
  WS_RunTimeSceneGraph(const WS_RunTimeSceneGraph&) = delete;
  WS_RunTimeSceneGraph& operator=(const WS_RunTimeSceneGraph&) = delete;

  void BuildFromSceneGraph(WS_SceneGraph* pSource);
  void CollectTriggerNodes();
  void Clear();
  void ClearRuntime();

  void RegisterTriggersWithEventSystem();
  void ResetTriggers();
  bool CreateRuntimeInstances(WS_SceneGraph* pGraph);
  bool ReleaseRuntimeInstances(WS_SceneGraph* pGraph);
  WS_SGNodeBase* GetNode(uint16_t uIndex) const;

  // Probes; each is dropped when 100 are queued.
  void AddExplosionProbe(float x, float y, float fSize);
  void AddRectProbe(int32_t iEntityType, float x, float y, float fWidth, float fHeight);
  void AddBoxProbe(float x, float y, const WS_Rect& rect, int32_t iEntityType);
  // A cone's apex (x, y) is in landscape rows (world y negated) and its
  // axis (a unit vector) in world directions; the triggers test it so.
  void AddConeProbe(int32_t iEntityType, float x, float y, float fDirX, float fDirY, float fHalfAngle);

  // The runtime pass of every node, then every queued probe against every
  // trigger; empties the queue. Always true.
  bool Update(const uint32_t* pDirtyMask, const XMatrix4f& parentMatrix, float fAngle);

  bool SerialiserIn(const Json::Value& root);
  bool SerialiserOut(Json::Value& root) const;
  // u32 byte count (little-endian) then compact JSON ending in a line feed.
  bool SerialiseInBinary(IXSequentialStream* pStream);
  bool SerialiseOutBinary(IXStream* pStream) const;

  // The play state for the logical snapshot. A state that is short or out
  // of range is refused whole: the graph keeps the state it had.
  bool SaveRuntimeState(StreamWriter& writer);
  bool LoadRuntimeState(StreamReader& reader);

  uint32_t GetProbeCount() const { return m_uProbeCount; }
  const WS_TriggerProbe& GetProbe(uint32_t uIndex) const { return m_Probes[uIndex < kMaxProbes ? uIndex : 0]; }
  const WS_TriggerNodeTable& GetTriggerNodes() const { return m_TriggerNodes; }
  const WS_TriggerNodeTable& GetCollidableNodes() const { return m_CollidableNodes; }
  const std::vector<WS_RSGNodeText*>& GetTextNodes() const { return m_TextNodes; }
  // The particle service's emitters that the filed particle nodes hold
  // (idle and responses).
  uint32_t CountParticleEmitters() const;
  // "N triggers, N collidable objects, N texts, N particle emitters": the
  // program's log line of a loaded level.
  std::string DescribeNodes() const;
  WS_SceneGraph& GetSceneGraph() { return m_SceneGraph; }

  // (x, y); y is 0. Written by the turn logic, read by nodes and water.
  float m_Wind[2] = {0.0f, 0.0f};

 private:
  WS_TriggerProbe* NextProbe();
  void FileNode(WS_RSGNodeTrigger* pNode);
  void PrepareTables();
  bool ReadRuntimeState(StreamReader& reader);

  WS_TriggerProbe m_Probes[kMaxProbes];
  uint32_t m_uProbeCount = 0;
  WS_TriggerNodeTable m_TriggerNodes;
  WS_TriggerNodeTable m_CollidableNodes;
  WS_SceneGraph m_SceneGraph;
  std::vector<WS_RSGNodeText*> m_TextNodes;
};

namespace WS_VisitDetail {
// dynamic_cast<T*> of a node, whose answer depends on the node's class
// alone: the last few classes met keep theirs (whether the node is a T and
// where its T part lies), so that a walk over many nodes of a few classes
// pays for the cast once per class.
template <class T>
T* CastByClass(WS_SGNodeBase* pNode) {
  struct Known {
    const std::type_info* pClass = nullptr;
    std::ptrdiff_t iOffset = 0;
    bool bIs = false;
  };
  thread_local Known s_Known[8];
  thread_local uint32_t s_uNext = 0;
  const std::type_info* pClass = &typeid(*pNode);
  for (const Known& k : s_Known)
    if (k.pClass == pClass)
      return k.bIs ? reinterpret_cast<T*>(reinterpret_cast<char*>(pNode) + k.iOffset) : nullptr;
  T* pCast = dynamic_cast<T*>(pNode);
  s_Known[s_uNext++ % 8] = {pClass, pCast ? reinterpret_cast<char*>(pCast) - reinterpret_cast<char*>(pNode) : 0,
                            pCast != nullptr};
  return pCast;
}

template <class T>
struct Walk {
  const std::function<void(T*)>& action;
  const std::function<bool(WS_SGNodeBase*)>& filter;
  void Node(WS_SGNodeBase* pNode) const {
    if (filter && !filter(pNode)) return;
    if (T* p = CastByClass<T>(pNode)) action(p);
    // A prefab's own nodes come before the node's children.
    if (auto* pPrefab = CastByClass<WS_SGNodePrefab>(pNode)) Graph(&pPrefab->GetLocalSceneGraph());
    for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild;) {
      // The action may take the child out of the tree: step first.
      WS_SGNodeBase* pNext = pChild->GetNextSibling();
      Node(pChild);
      pChild = pNext;
    }
  }
  void Graph(WS_SceneGraph* pVisited) const {
    const uint32_t uBound = pVisited->GetHighestIndex();
    for (uint32_t i = 1; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i) {
      WS_SGNodeBase* pNode = pVisited->FindNode(i);
      if (pNode && !pNode->GetParent()) Node(pNode);
    }
  }
};
}  // namespace WS_VisitDetail

template <class T>
void WS_VisitNodesOfClass(WS_SceneGraph* pGraph, const std::function<void(T*)>& action,
                          const std::function<bool(WS_SGNodeBase*)>& filter) {
  QEB_ASSERT(pGraph && "aSceneGraph");
  if (!pGraph) return;
  WS_VisitDetail::Walk<T>{action, filter}.Graph(pGraph);
}

template <class T>
void WS_VisitSubtreeOfClass(WS_SGNodeBase* pRoot, const std::function<void(T*)>& action,
                            const std::function<bool(WS_SGNodeBase*)>& filter) {
  if (pRoot) WS_VisitDetail::Walk<T>{action, filter}.Node(pRoot);
}
