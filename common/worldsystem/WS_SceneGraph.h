// One world's (or one prefab's) tree of scene-graph nodes: 1,500 node
// indices (index 0 is never given out) with a table from index to node, 21
// render-priority lists, the node-kind factory, the update and render passes
// over the roots, the content's bounds and the JSON object "scenegraph".
//
// Main thread only; the random generator's worker may walk the level graph
// while the main thread leaves it alone.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "qeb/xbase/XUID.h"

namespace Json {
class Value;
}

// Node-kind type numbers.
enum WS_NodeType : uint16_t {
  WS_TYPE_NODE_ROOT = 2001,
  WS_TYPE_NODE_PLACEMENT = 2002,
  WS_TYPE_NODE_DRESSING = 2003,
  WS_TYPE_NODE_DECAL = 2004,
  WS_TYPE_NODE_TEXTURE = 2005,
  WS_TYPE_NODE_EXCLUSION = 2006,
  WS_TYPE_THEME = 2007,
  WS_TYPE_NODE_PREFAB = 2008,
  WS_TYPE_NODE_LAYER = 2009,
  WS_TYPE_NODE_PREFAB_BUILDING = 2010,
  WS_TYPE_NODE_GROUP = 2011,
  WS_TYPE_NODE_RANDOM = 2012,
  WS_TYPE_NODE_RANDOM_START = 2013,
  WS_TYPE_NODE_BRANCH = 2014,
  WS_TYPE_NODE_PREFAB_RANDOM = 2015,
  WS_TYPE_NODE_TRIGGER = 2016,
  WS_TYPE_NODE_PARTICLE = 2017,
  WS_TYPE_NODE_QEB_OBJECT = 2018,
  WS_TYPE_NODE_ENTITY = 2019,
  WS_TYPE_NODE_SOUND = 2020,
  WS_TYPE_NODE_TEXT = 2021,
};

class WS_SceneGraph {
 public:
  static constexpr uint32_t kMaxNodes = 1500;
  static constexpr int32_t kNumRenderLists = WS_SGNodeBase::kNumRenderPriorities;

  WS_SceneGraph();
  virtual ~WS_SceneGraph();
  WS_SceneGraph(const WS_SceneGraph&) = delete;
  WS_SceneGraph& operator=(const WS_SceneGraph&) = delete;

  // Every root that is active (or forced) gets Update with a copy of the
  // flags; answers the dirty flag.
  virtual bool UpdateAll(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix, float fAngle);
  virtual bool UpdateAllRuntime(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix, float fAngle);
  // Draws the visible nodes list by list (0 to 20), then the selected
  // nodes' bounds; clears the dirty flag.
  virtual bool Render();
  virtual bool ClearDirty();
  virtual WS_SceneGraph* Clone() const;
  // A node of the kind (null for a type that names no node kind, for a
  // kind this build does not have yet, or when no index is free).
  virtual WS_SGNodeBase* CreateNode(uint16_t uType, XID id, XID parentID, bool bAddToTable, bool bAddToRenderList);

  // Removes every node, clears the lists, frees the index pool.
  void Clear();
  // Clear, then a pool of 1,500 indices.
  bool Initialise();
  // Deletes every root (with its subtree) and frees every index.
  void RemoveAll();
  // Puts the node in the table under the id's index (reserving it unless
  // bTrustID) and makes this graph the owner of the node and its subtree.
  bool AddNode(WS_SGNodeBase* pNode, XID id, bool bTrustID);
  // Takes the node out of its parent, its render list and the table; the
  // node is not deleted.
  bool RemoveNode(uint32_t uIndex);
  // As RemoveNode, then the node and its subtree are deleted.
  bool DeleteNode(uint32_t uIndex);
  WS_SGNodeBase* FindNode(uint32_t uIndex) const;
  WS_SGNodeBase* FindNodeByName(const char* pszName) const;
  WS_SGNodeBase* GetFirstRoot(uint32_t* puIndex = nullptr) const;
  bool IsIndexUsed(uint32_t uIndex) const;
  // The lowest index not in use (0 when none is free or without a pool).
  uint32_t GetFreeIndex() { return LowestFreeIndex(); }

  void ClearRenderLists();
  void LinkRenderList(WS_SGNodeBase* pNode, int32_t iPriority);
  void UnlinkRenderList(WS_SGNodeBase* pNode);
  WS_SGNodeBase* GetRenderListHead(int32_t iPriority) const;

  // The topmost editable, visible, active node whose turned bounds hold
  // the point; null when none.
  WS_SGNodeBase* PickNode(float x, float y) const;
  void ComputeBounds();
  const WS_Rect& GetBounds();

  // Copies every node of the source (new indices, render lists rebuilt).
  void CopyFrom(const WS_SceneGraph& source);
  // Reads the "scenegraph" object of the root; false when it is missing or
  // a node cannot read itself.
  bool SerialiserIn(const Json::Value& root, XID* pLoadSceneID = nullptr,
                    std::vector<XID>* pMissingResIDs = nullptr);
  bool SerialiserOut(Json::Value& root) const;
  // Reloads the prefab nodes that show the resource (at any depth of
  // prefabs), each updated at once; the world system is loading meanwhile.
  void ReloadPrefab(XID resourceID);

  bool IsDirty() const { return m_bDirty; }
  void SetDirty() { m_bDirty = true; }
  bool IsInitialised() const { return m_bInitialised; }
  // The highest index in use (0 when none or without a pool).
  uint32_t GetHighestIndex() const;
  uint32_t GetNodeCount() const;
  const XUID& GetNodeUIDs() const { return m_NodeUIDs; }

  // The type numbers the factory can make in this build.
  static bool IsBuiltKind(uint16_t uType);
  // Runtime kinds carry an event id of the event system.
  static bool IsRuntimeKind(uint16_t uType);

 private:
  friend class WS_SGNodeBase;
  // Takes the node of the slot out of its parent and render list, leaves
  // the event system's entity map, frees the index and clears the slot.
  void DetachSlot(uint32_t uIndex, bool bUnregister);
  // Table order walk over every node.
  template <class F>
  void ForEachNode(F&& fn) const;
  uint32_t WalkBound() const;
  void ReloadPrefabNodes(XID resourceID);
  uint32_t LowestFreeIndex();
  bool UpdateRoots(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix, float fAngle, bool bRuntime);

  bool m_bDirty = true;
  bool m_bInitialised = false;
  XUID m_NodeUIDs;
  WS_SGNodeBase* m_pNodes[kMaxNodes] = {};
  WS_SGNodeBase* m_pRenderLists[kNumRenderLists] = {};
  WS_Rect m_Bounds{0.0f, 0.0f, 1.0f, 1.0f};
};

// Visits every root of the graph depth first: a node the predicate refuses
// is not entered; a node of the type gets the action. True when the action
// ran at least once.
bool WS_VisitNodesOfType(uint16_t uType, WS_SceneGraph* pGraph, const std::function<void(WS_SGNodeBase*)>& action,
                         const std::function<bool(WS_SGNodeBase*)>& predicate = nullptr);
// The same on the world system's level graph.
bool WS_VisitLevelNodesOfType(uint16_t uType, const std::function<void(WS_SGNodeBase*)>& action,
                              const std::function<bool(WS_SGNodeBase*)>& predicate = nullptr);
