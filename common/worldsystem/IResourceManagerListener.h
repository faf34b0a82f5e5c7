// What the editor's 3-D view hears from the world's node makers (the random
// world generator among them): a node was added to the level, or the
// selection must be forgotten because the nodes it named are going.
#pragma once

class WS_SGNodeBase;

class IResourceManagerListener {
 public:
  virtual ~IResourceManagerListener() = default;
  // A node joined the current scene graph; null is ignored.
  virtual void OnNodeAdded(WS_SGNodeBase* pNode) = 0;
  // The selection list is emptied without telling its nodes.
  virtual void OnSelectionReset(bool bRefreshTree) = 0;
};
