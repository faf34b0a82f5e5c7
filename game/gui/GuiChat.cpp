/*
 * Keeps the subscriptions between GUI items and chat topics in two maps that mirror each other,
 * one from topic to items and one from item to topics, so that a broadcast finds its listeners and
 * a dying item its topics without a search of everything. Subscribing writes both maps and
 * unsubscribing clears both. A broadcast walks its own copy of the topic's list, registered where
 * UnsubscribeAll can null out an item that goes away midway.
 */
#include "game/gui/GuiChat.h"

#include <algorithm>
#include <map>
#include <vector>

#include "game/gui/GuiEvent.h"
#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

// Both indexes are ordered maps; a key is present only while its list is
// not empty.
std::map<uint32_t, std::vector<TreeItemImpl*>> g_ChatTopics;
std::map<const TreeItemImpl*, std::vector<Hash>> g_ChatItems;
uint32_t g_Locks = 0;
// The item lists of the broadcasts in progress, innermost last.
std::vector<std::vector<TreeItemImpl*>*> g_ChatActiveCopies;

template <class T>
void ChatEraseFirst(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

// Drops the key together with the topic's last item, so HasTopicKey can answer from the key alone.
void ChatRemoveItemFromTopic(uint32_t uTopic, TreeItemImpl* pItem) {
  auto it = g_ChatTopics.find(uTopic);
  if (it == g_ChatTopics.end()) return;
  ChatEraseFirst(it->second, pItem);
  if (it->second.empty()) g_ChatTopics.erase(it);
}

}  // namespace

void Chat::Initialise() {
  g_ChatTopics.clear();
  g_ChatItems.clear();
  g_Locks = 0;
}

void Chat::Shutdown() { Initialise(); }

void Chat::Subscribe(Hash Topic, TreeItemImpl* pItem) {
  if (Topic.IsEmpty() || pItem == nullptr) return;
  // The brackets add an empty list for a new item, but an empty list cannot hold the topic, so the
  // push below follows and no empty list stays behind.
  std::vector<Hash>& Tlist = g_ChatItems[pItem];
  const bool bAlready = std::find(Tlist.begin(), Tlist.end(), Topic) != Tlist.end();
  QEB_ASSERT(!bAlready && "!Tlist.IsIn(Topic)");
  if (bAlready) return;
  Tlist.push_back(Topic);
  g_ChatTopics[Topic.Value()].push_back(pItem);
}

void Chat::Unsubscribe(Hash Topic, TreeItemImpl* pItem) {
  if (Topic.IsEmpty() || pItem == nullptr) return;
  auto it = g_ChatItems.find(pItem);
  if (it != g_ChatItems.end()) {
    ChatEraseFirst(it->second, Topic);
    if (it->second.empty()) g_ChatItems.erase(it);
  }
  ChatRemoveItemFromTopic(Topic.Value(), pItem);
}

void Chat::UnsubscribeAll(TreeItemImpl* pItem) {
  QEB_ASSERT(g_Locks == 0);
  // Strike the item from the broadcasts in progress: their copies must not
  // reach an item that is being destroyed.
  for (std::vector<TreeItemImpl*>* pCopy : g_ChatActiveCopies)
    std::replace(pCopy->begin(), pCopy->end(), pItem, static_cast<TreeItemImpl*>(nullptr));
  auto it = g_ChatItems.find(pItem);
  if (it == g_ChatItems.end()) return;
  // The topics are moved out before the entry is erased, as the loop below still needs them.
  const std::vector<Hash> topics = std::move(it->second);
  g_ChatItems.erase(it);
  for (const Hash& Topic : topics) ChatRemoveItemFromTopic(Topic.Value(), pItem);
}

void Chat::Broadcast(Hash Topic, uint32_t uData) {
  if (Topic.IsEmpty()) return;
  // Counts nested broadcasts: a handler that broadcasts again raises it to 2, and UnsubscribeAll
  // reports any value but 0.
  ++g_Locks;
  auto it = g_ChatTopics.find(Topic.Value());
  if (it != g_ChatTopics.end()) {
    std::vector<TreeItemImpl*> copy = it->second;
    // Nested broadcasts push and pop in stack order, so the pop below removes this copy and no
    // other.
    g_ChatActiveCopies.push_back(&copy);
    ChatEventImpl event(Topic, uData);
    for (size_t i = 0; i < copy.size(); ++i)
      if (copy[i] != nullptr) copy[i]->HandleEvent(&event);
    g_ChatActiveCopies.pop_back();
  }
  --g_Locks;
}

bool Chat::IsSubscribed(Hash Topic, const TreeItemImpl* pItem) {
  auto it = g_ChatItems.find(pItem);
  return it != g_ChatItems.end() && std::find(it->second.begin(), it->second.end(), Topic) != it->second.end();
}

bool Chat::HasItemKey(const TreeItemImpl* pItem) { return g_ChatItems.count(pItem) != 0; }
bool Chat::HasTopicKey(Hash Topic) { return g_ChatTopics.count(Topic.Value()) != 0; }

uint32_t Chat::GetSubscriberCount(Hash Topic) {
  auto it = g_ChatTopics.find(Topic.Value());
  return it == g_ChatTopics.end() ? 0u : static_cast<uint32_t>(it->second.size());
}

uint32_t Chat::GetLocks() { return g_Locks; }

}  // namespace Gui
