// What an entity node tells whoever keeps the set-up entity it stands for
// in step with it (the world editor's tree item of the entity): each move
// of the node and its removal. The editor also selects its own items
// through the second operation; the node never calls it.
#pragma once

class IWS_RSGEntityDelegate {
 public:
  virtual ~IWS_RSGEntityDelegate() = default;
  // The node's 2-D position became (x, y).
  virtual void OnEntityMoved(float x, float y) = 0;
  // The node was selected in the editor's views (the editor sends it).
  virtual void OnEntitySelected() = 0;
  // The node is being destroyed: the delegate must not reach it again.
  virtual void OnEntityRemoved() = 0;
};
