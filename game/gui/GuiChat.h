// Chat topics: publish and subscribe between GUI items. Any item can
// subscribe to topics (Gui::Hash of a topic name); a broadcast hands one
// chat event (type 25) to every item subscribed to the topic, in order of
// subscription, whatever their place in the tree. Items are held by plain
// pointers (no reference); an item's destructor takes it out of every topic.
//
// A broadcast iterates a copy of the topic's list, so subscriptions made by
// a handler take effect from the next broadcast. An item destroyed during a
// broadcast is reported ("g_Locks == 0") and struck from the copies of the
// broadcasts in progress, so they never call it.
//
// The empty topic (5381) and topic 0 are ignored by every operation.
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiHash.h"

namespace Gui {

class TreeItemImpl;

class Chat {
 public:
  static void Initialise();
  static void Shutdown();
  // A repeated subscription is reported ("!Tlist.IsIn(Topic)") and ignored.
  static void Subscribe(Hash Topic, TreeItemImpl* pItem);
  static void Unsubscribe(Hash Topic, TreeItemImpl* pItem);
  static void UnsubscribeAll(TreeItemImpl* pItem);
  static void Broadcast(Hash Topic, uint32_t uData);

  // Inspection, for tests and the core.
  static bool IsSubscribed(Hash Topic, const TreeItemImpl* pItem);
  static bool HasItemKey(const TreeItemImpl* pItem);
  static bool HasTopicKey(Hash Topic);
  static uint32_t GetSubscriberCount(Hash Topic);
  static uint32_t GetLocks();
};

}  // namespace Gui
