/*
 * Routes GUI events and the per-tick update to handlers that game objects have registered. A link
 * table maps a 64-bit key to a handler and its data; each node holds a list of entries that copy
 * those links, so a link must be registered before its key can go into a node. Events come in
 * through the node items' handlers or from Update, and both end in Dispatch, which walks one
 * node's list from its newest entry. The tables, the owner counter and the Turn lock are shared
 * module state without locking, so all calls belong on one thread. Initialise has to run before
 * events can reach an entry, because Dispatch calls nothing for a node without an item.
 */
#include "game/input/LogicalGuiInput.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiTypeLib.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XBptree.h"

namespace LogicalGuiInputLocal {

// What a key stands for: the function to call and the pointer put in the item's user data for that
// call. The pointer is not owned, and its object must outlive the link.
struct TreeLink {
  LogicalGuiInput::Handler pfnHandler = nullptr;
  void* pData = nullptr;
};

// One place in a node's list. The link is a copy taken when the entry was added, so dispatching
// needs no table lookup, but dropping a link must also drop its entries here or they would go on
// calling the old handler.
struct TreeNodeEntry {
  uint64_t Key = 0;
  TreeLink link;
};

// The flag is kept beside the item's own enabled state so that it can be read, saved and set even
// while the node has no item. The list runs from oldest to newest.
struct TreeNodeState {
  bool m_Enabled = false;
  Gui::BaseItem m_Item;
  std::vector<TreeNodeEntry> m_HandlerList;
};

using TreeLinker = XBptree<uint64_t, TreeLink, 15>;

// Indexed by the Node value, not by the place in the chain; saved states use the same index order.
TreeNodeState g_TreeNodes[LogicalGuiInput::kNumNodes];
TreeLinker g_TreeLinks;
// The last number handed out, so 0 means none yet.
uint32_t g_NextOwnerId = 0;
// Holds back EnableNode and DisableNode for the Turn node. AddToNode, SetPlayNodesEnabled and
// LoadState set the state without asking it.
bool g_TurnNodeLocked = false;
float g_LastUpdateTime = 0.0f;

// In the order of the Node values, since it is indexed by them. The part after the underscore is
// what GetNodeName gives out, and the hash of the whole string names the GUI item.
constexpr const char* kNodeEnumNames[LogicalGuiInput::kNumNodes] = {
    "kNode_Game", "kNode_Turn", "kNode_CameraMan", "kNode_Zarn",
    "kNode_Gadget", "kNode_Payload", "kNode_Vehicle", "kNode_CrateMan",
};

// The chain from the top: each node's item is the previous one's child.
constexpr LogicalGuiInput::Node kChainOrder[LogicalGuiInput::kNumNodes] = {
    LogicalGuiInput::kNode_Game,   LogicalGuiInput::kNode_CameraMan, LogicalGuiInput::kNode_CrateMan,
    LogicalGuiInput::kNode_Turn,   LogicalGuiInput::kNode_Gadget,    LogicalGuiInput::kNode_Payload,
    LogicalGuiInput::kNode_Zarn,   LogicalGuiInput::kNode_Vehicle,
};

// The order in which every node hears the per-tick update.
constexpr LogicalGuiInput::Node kUpdateOrder[LogicalGuiInput::kNumNodes] = {
    LogicalGuiInput::kNode_Game,    LogicalGuiInput::kNode_Turn,  LogicalGuiInput::kNode_Payload,
    LogicalGuiInput::kNode_Zarn,    LogicalGuiInput::kNode_Vehicle, LogicalGuiInput::kNode_CrateMan,
    LogicalGuiInput::kNode_Gadget,  LogicalGuiInput::kNode_CameraMan,
};

// The item kind of the node items: an empty list that hands the focus on to
// its children and draws nothing. With no size it is never hit by the
// pointer, so hover and clicks stay with the screens' own items.
constexpr const char* kBlankScreenType = "BlankScreen";

// Answers a bare new item; the caller must put it in a Gui::BaseItem handle at once to hold it.
// The GUI's type table also refers to this function, so the signature has to stay that of an item
// factory.
Gui::BaseItemImpl* TreeCreateBlankScreen(Gui::Data* pReader) {
  Gui::ListItemImpl* pItem = new Gui::ListItemImpl(pReader);
  pItem->SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_FocusChildren, 0);
  pItem->SetCursorIndex(0);
  return pItem;
}

// The event as one of its kinds, or null: events of every kind reach the
// node items, so a kind that does not match is no fault.
template <class Kind>
const Kind* TreeAs(const Gui::BaseEventImpl* pEvent) {
  return pEvent != nullptr && pEvent->IsKindOf(Kind::g_TypeId) ? static_cast<const Kind*>(pEvent) : nullptr;
}

// A user event (or one derived from it), recognised by the tree's own key.
const Gui::UserEventImpl* AsUserEvent(const Gui::BaseEventImpl* pEvent) {
  // The type check comes before the static cast, which would otherwise read a plain event, such as
  // the update event, as a user event.
  return pEvent != nullptr && pEvent->IsKindOf(LogicalGuiInput::kUserEventTypeKey)
             ? static_cast<const Gui::UserEventImpl*>(pEvent)
             : nullptr;
}

// Gives null both for no item and for an item that is not a list, so callers need one test.
Gui::ListItemImpl* TreeAsList(Gui::BaseItemImpl* pItem) {
  return pItem != nullptr && pItem->IsKindOf(Gui::ListItemImpl::g_TypeId) ? static_cast<Gui::ListItemImpl*>(pItem)
                                                                          : nullptr;
}

void TreeReport(int32_t iLine, const char* pszExpr) { QebAssertFailed("LogicalGuiInput", iLine, pszExpr); }

// Shared range check for a node number. It reports and answers false, and the callers then return
// their neutral value (false, 0 or an empty item) instead of indexing outside the tables.
bool TreeNodeOk(LogicalGuiInput::Node eNode) {
  if (eNode >= 0 && eNode < LogicalGuiInput::kNumNodes) return true;
  TreeReport(__LINE__, "(0 <= Node) && (Node < kNode_Max)");
  return false;
}

bool TreeIsNetworkGame() { return TaskMan::IsNetworkGame(); }

// Releases a node's item: it leaves its parent's list, keeps no handler and
// goes once nobody holds it (a GUI user's focus may hold it a little
// longer).
void TreeReleaseItem(TreeNodeState& node) {
  if (node.m_Item.IsEmpty()) return;
  Gui::BaseItemImpl* pItem = node.m_Item.Get();
  // The handler goes first: an item still held by a user's focus would otherwise go on passing
  // events to Dispatch for a node that has given it up.
  pItem->SetHandler(nullptr);
  pItem->SetUserData(nullptr);
  // The parent is the node above or the GUI's main root. It is asked for its type because only a
  // list can look up and remove a child by index.
  if (Gui::TreeItemImpl* pParent = pItem->GetParent(); pParent != nullptr && pParent->IsKindOf(Gui::ListItemImpl::g_TypeId)) {
    auto* pList = static_cast<Gui::ListItemImpl*>(pParent);
    const int32_t iIndex = pList->FindChildIndex(pItem);
    if (iIndex >= 0) pList->RemoveChild(iIndex);
  }
  node.m_Item.Release();
}

// Every node disabled and emptied, its item released. The items go from the
// bottom of the chain up, each leaving a parent that is still there.
void TreeClearNodes() {
  // Counts down from the last place: i runs from 7 to 0, so Vehicle goes first and Game last.
  for (int32_t i = LogicalGuiInput::kNumNodes; i-- > 0;) TreeReleaseItem(g_TreeNodes[kChainOrder[i]]);
  for (TreeNodeState& node : g_TreeNodes) {
    node.m_Enabled = false;
    // Swapping with an empty vector gives the memory back as well, which clear() need not do. The
    // entries get no removal event here.
    std::vector<TreeNodeEntry>().swap(node.m_HandlerList);
  }
}

void TreeSetItemEnabled(TreeNodeState& node, bool bEnabled) {
  if (!node.m_Item.IsEmpty()) node.m_Item.SetEnabled(bEnabled);
}

// Enabling or disabling a node while a network game is paused has been
// known to break lock-step: reported, and done all the same.
void TreeWarnIfPaused() {
  if (TreeIsNetworkGame() && TaskMan::IsPaused())
    TreeReport(__LINE__,
           "kSafeToChange && \"WARNING! Changing node state whilst paused, which has been known to cause desyncs!\"");
}

void TreeSetNodeState(LogicalGuiInput::Node eNode, bool bEnabled) {
  TreeNodeState& node = g_TreeNodes[eNode];
  // Both copies of the state change together: the flag answers IsNodeEnabled and is saved, the
  // item's state decides whether the GUI may focus it. Neither stops Dispatch, which is how the
  // update reaches disabled nodes.
  node.m_Enabled = bEnabled;
  TreeSetItemEnabled(node, bEnabled);
}

// A GUI handler is a plain function pointer and the item's user data is taken up by the entry
// being called, so the node number is built into one function per node.
template <int32_t N>
bool TreeNodeItemHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  return LogicalGuiInput::Dispatch(static_cast<LogicalGuiInput::Node>(N), pEvent);
}

// Entry i must be the instance for node i. A new Node value needs a line here and in the name,
// chain and update tables; the compiler fills a short array with null or zero and does not
// complain.
constexpr Gui::EventHandler kNodeItemHandlers[LogicalGuiInput::kNumNodes] = {
    &TreeNodeItemHandler<0>, &TreeNodeItemHandler<1>, &TreeNodeItemHandler<2>, &TreeNodeItemHandler<3>,
    &TreeNodeItemHandler<4>, &TreeNodeItemHandler<5>, &TreeNodeItemHandler<6>, &TreeNodeItemHandler<7>,
};

// Drops every entry of the key from every node (no notice).
void TreeForgetEntries(uint64_t uKey) {
  for (TreeNodeState& node : g_TreeNodes) {
    std::vector<TreeNodeEntry>& list = node.m_HandlerList;
    // Walks backwards because the key may occur more than once: an erase moves only the later
    // entries, which have been checked already.
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].Key == uKey) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace LogicalGuiInputLocal

LogicalGuiInput::Event::Event(const Gui::BaseEventImpl* pEvent) {
  using namespace LogicalGuiInputLocal;
  // A null event leaves the defaults: kind 0, channel -1, value 0 and user -1.
  if (pEvent == nullptr) return;
  m_Kind = pEvent->GetType();
  // The two checks are independent, so an event that is both a user event and an input event fills
  // the user as well as the channel and value.
  if (const auto* pUser = AsUserEvent(pEvent)) m_User = pUser->GetUser();
  if (const auto* pInput = TreeAs<Gui::InputEventImpl>(pEvent)) {
    m_Channel = pInput->GetChannel();
    m_Value = pInput->GetValue();
  }
}

// The slot is rewritten before each handler call, so a handler should fetch its data at its start:
// another handler called through the same item in the meantime leaves its own pointer there.
void* LogicalGuiInput::GetHandlerData(const Gui::BaseItemImpl* pItem) {
  using namespace LogicalGuiInputLocal;
  return pItem != nullptr ? pItem->GetUserData() : nullptr;
}

uint32_t LogicalGuiInput::HashName(const char* pszName) {
  using namespace LogicalGuiInputLocal;
  // Multiply by 33, then xor in the byte, wrapping at 32 bits. For "A": 5381 * 33 = 177573, and
  // 177573 xor 65 = 177636. Null gives the start value 5381. Case counts, and the cast to uint8_t
  // gives bytes above 127 the same result whether char is signed or not.
  uint32_t h = 5381u;
  if (pszName != nullptr)
    for (const char* p = pszName; *p != '\0'; ++p) h = (h * 33u) ^ static_cast<uint32_t>(static_cast<uint8_t>(*p));
  return h;
}

uint64_t LogicalGuiInput::MakeKey(const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  // "A" with owner 3 gives 0x0002B5E400000003. With the owner in the low half, all keys of one
  // name share their upper 32 bits, which UnregisterKey relies on. These keys are written to saved
  // states, so changing the hash or the layout makes older states unreadable.
  return (static_cast<uint64_t>(HashName(pszName)) << 32) | uOwner;
}

void LogicalGuiInput::Initialise() {
  using namespace LogicalGuiInputLocal;
  TreeClearNodes();
  // The GUI's type table outlasts a round, so the type is added only when it is not there yet. The
  // second lookup then gives the factory in both cases.
  if (Gui::TypeLibImplFind(Gui::Hash(kBlankScreenType)) == nullptr)
    Gui::TypeLibAdd(Gui::Hash(kBlankScreenType), &TreeCreateBlankScreen);
  const Gui::ItemFactory pfnFactory = Gui::TypeLibImplFind(Gui::Hash(kBlankScreenType));
  Gui::ListItemImpl* pParent = Gui::GetMainRoot().Get();
  // Must follow the chain order, since each pass hangs its item under the one made in the pass
  // before.
  for (const Node eNode : kChainOrder) {
    TreeNodeState& node = g_TreeNodes[eNode];
    Gui::BaseItemImpl* pItem = pfnFactory != nullptr ? pfnFactory(nullptr) : nullptr;
    // Ends the chain here: this node and those below it stay without an item and disabled, as
    // TreeClearNodes left them.
    if (pItem == nullptr) break;
    // This handle holds the new item until the node's own handle takes over further down.
    Gui::BaseItem item(pItem);
    pItem->SetHandler(kNodeItemHandlers[eNode]);
    pItem->SetUserData(nullptr);
    // Without a GUI root the Game item has no parent, but the remaining items still chain below
    // it.
    if (pParent != nullptr) pParent->AddChild(pItem);
    pItem->SetName(Gui::Hash(kNodeEnumNames[eNode]));
    pItem->SetFlags(Gui::kBaseFlag_FocusFromLast | Gui::kBaseFlag_Focusable, 0);
    if (node.m_Enabled) TreeReport(__LINE__, "m_Enabled == false");
    TreeReleaseItem(node);
    node.m_Item = item;
    node.m_Enabled = !node.m_Item.IsEmpty();
    std::vector<TreeNodeEntry>().swap(node.m_HandlerList);
    TreeSetNodeState(eNode, true);
    // The factory set the cursor to 0, and only Game, Zarn and Vehicle keep that value.
    if (eNode != kNode_Game && eNode != kNode_Zarn && eNode != kNode_Vehicle) pItem->SetCursorIndex(-1);
    pParent = pItem->IsKindOf(Gui::ListItemImpl::g_TypeId) ? static_cast<Gui::ListItemImpl*>(pItem) : nullptr;
  }
  g_NextOwnerId = 0;
  g_TurnNodeLocked = false;
}

void LogicalGuiInput::Shutdown() {
  using namespace LogicalGuiInputLocal;
  // The owner counter and the Turn lock keep their values until the next Initialise.
  TreeClearNodes();
  g_TreeLinks.Clear();
}

int32_t LogicalGuiInput::RegisterLink(const char* pszName, uint32_t uOwner, Handler pfnHandler, void* pData) {
  using namespace LogicalGuiInputLocal;
  const uint64_t uKey = MakeKey(pszName, uOwner);
  // A link with a null handler is accepted; its entries hold a place in a node's list but are
  // passed over.
  const TreeLinker::Result eResult = g_TreeLinks.Insert(uKey, TreeLink{pfnHandler, pData});
  if (eResult == TreeLinker::kResult_AlreadyExists)
    TreeReport(__LINE__, "g_Links.Search(Key, 0) == Linker::kResult_KeyNotFound && \"Gui key already used\"");
  return eResult;
}

bool LogicalGuiInput::IsRegistered(const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  return g_TreeLinks.Lookup(MakeKey(pszName, uOwner)) != nullptr;
}

void LogicalGuiInput::UnregisterLink(const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  const uint64_t uKey = MakeKey(pszName, uOwner);
  TreeLink gone;
  // Entries are searched only when a link was really removed. They hold copies of the handler and
  // data pointer, so leaving them would call into an object that is going away.
  if (g_TreeLinks.Remove(uKey, gone) == TreeLinker::kResult_Success) TreeForgetEntries(uKey);
}

void LogicalGuiInput::UnregisterKey(const char* pszName) {
  using namespace LogicalGuiInputLocal;
  const uint64_t uHash = static_cast<uint64_t>(HashName(pszName)) << 32;
  // The keys are collected first and removed afterwards, because removing from the tree while
  // ForEach walks it would change it under the walk.
  std::vector<uint64_t> keys;
  g_TreeLinks.ForEach([&](const uint64_t& uKey, const TreeLink&) {
    if ((uKey & 0xFFFFFFFF00000000ull) == uHash) keys.push_back(uKey);
  });
  for (const uint64_t uKey : keys) {
    TreeLink gone;
    g_TreeLinks.Remove(uKey, gone);
    TreeForgetEntries(uKey);
  }
}

uint32_t LogicalGuiInput::NewLinkKey(const char* pszName) {
  using namespace LogicalGuiInputLocal;
  // Tries 0, 1, 2 and so on: with owners 0, 1 and 3 in use the answer is 2. Nothing is reserved,
  // so a second call before RegisterLink gives the same number.
  uint32_t uOwner = 0;
  while (IsRegistered(pszName, uOwner)) ++uOwner;
  return uOwner;
}

// Counts up without looking at the link table, unlike NewLinkKey.
uint32_t LogicalGuiInput::NextOwnerId() { return ++LogicalGuiInputLocal::g_NextOwnerId; }

bool LogicalGuiInput::AddToNode(Node eNode, const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode)) return false;
  const uint64_t uKey = MakeKey(pszName, uOwner);
  const TreeLink* pLink = g_TreeLinks.Lookup(uKey);
  if (pLink == nullptr) {
    TreeReport(__LINE__, "Result == Linker::kResult_Success");
    return false;
  }
  TreeNodeState& node = g_TreeNodes[eNode];
  // With 64 entries present, the 65th add is the first to report, and each further add reports
  // again while the list stays that long.
  if (node.m_HandlerList.size() >= kLeakWarningEntries) TreeReport(__LINE__, "Size < 64 && \"Are we leaking input nodes?\"");
  node.m_HandlerList.reserve(node.m_HandlerList.size() + 1);
  node.m_HandlerList.push_back(TreeNodeEntry{uKey, *pLink});
  // Enables the node even when it was disabled on purpose or the Turn node is locked, and without
  // the warning about a paused network game.
  TreeSetNodeState(eNode, true);
  return true;
}

bool LogicalGuiInput::AddToNodeOnce(Node eNode, const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  // When the key is already there AddToNode is not reached, so a disabled node stays disabled
  // although the answer is true.
  return IsInNode(eNode, pszName, uOwner) || AddToNode(eNode, pszName, uOwner);
}

void LogicalGuiInput::RemoveFromNode(Node eNode, const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode)) return;
  const uint64_t uKey = MakeKey(pszName, uOwner);
  TreeNodeState& node = g_TreeNodes[eNode];
  // Searches from the oldest entry and takes one: a list A, B, A becomes B, A after removing A.
  // The node stays enabled even when its list runs empty.
  for (size_t i = 0; i < node.m_HandlerList.size(); ++i) {
    if (node.m_HandlerList[i].Key != uKey) continue;
    // A copy, because the erase destroys the original and the notice still needs its handler and
    // data.
    const TreeNodeEntry entry = node.m_HandlerList[i];
    node.m_HandlerList.erase(node.m_HandlerList.begin() + static_cast<std::ptrdiff_t>(i));
    if (Gui::BaseItemImpl* pItem = node.m_Item.Get(); pItem != nullptr && entry.link.pfnHandler != nullptr) {
      // The notice goes after the erase, so that a handler which adds or
      // removes entries finds the list as it stays.
      Gui::BaseItem keep(node.m_Item);
      Gui::BaseEventImpl removed(kLogicalEvent_Removed);
      pItem->SetUserData(entry.link.pData);
      entry.link.pfnHandler(pItem, &removed);
    }
    // The handler may have changed the list by now, so the index must not be used again.
    return;
  }
}

bool LogicalGuiInput::IsInNode(Node eNode, const char* pszName, uint32_t uOwner) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode)) return false;
  const uint64_t uKey = MakeKey(pszName, uOwner);
  for (const TreeNodeEntry& entry : g_TreeNodes[eNode].m_HandlerList)
    if (entry.Key == uKey) return true;
  return false;
}

uint32_t LogicalGuiInput::GetEntryCount(Node eNode) {
  using namespace LogicalGuiInputLocal;
  return TreeNodeOk(eNode) ? static_cast<uint32_t>(g_TreeNodes[eNode].m_HandlerList.size()) : 0u;
}

bool LogicalGuiInput::EnableNode(Node eNode, int32_t) {
  using namespace LogicalGuiInputLocal;
  // The reason argument has no name because nothing reads it. A locked Turn node is refused
  // quietly, while a bad node number is reported.
  if (!TreeNodeOk(eNode) || (eNode == kNode_Turn && g_TurnNodeLocked)) return false;
  TreeWarnIfPaused();
  TreeSetNodeState(eNode, true);
  return true;
}

bool LogicalGuiInput::DisableNode(Node eNode, int32_t) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode) || (eNode == kNode_Turn && g_TurnNodeLocked)) return false;
  TreeWarnIfPaused();
  TreeSetNodeState(eNode, false);
  return true;
}

bool LogicalGuiInput::IsNodeEnabled(Node eNode) {
  return LogicalGuiInputLocal::TreeNodeOk(eNode) && LogicalGuiInputLocal::g_TreeNodes[eNode].m_Enabled;
}

void LogicalGuiInput::SetPlayNodesEnabled(bool bEnabled, int32_t) {
  using namespace LogicalGuiInputLocal;
  TreeWarnIfPaused();
  // Game, CameraMan and CrateMan are left alone, so the camera and match input go on working while
  // play is switched off.
  for (const Node eNode : {kNode_Turn, kNode_Zarn, kNode_Gadget, kNode_Payload, kNode_Vehicle})
    TreeSetNodeState(eNode, bEnabled);
  if (TreeIsNetworkGame() && Gui::IsInited()) Gui::ResetAllUsersInput();
}

void LogicalGuiInput::SetNodeUserMask(Node eNode, uint32_t uMask) {
  using namespace LogicalGuiInputLocal;
  // The mask lives in the GUI item alone: SaveState does not write it, and Initialise starts again
  // with new items.
  if (TreeNodeOk(eNode)) g_TreeNodes[eNode].m_Item.SetUserMask(uMask);
}

uint32_t LogicalGuiInput::GetNodeUserMask(Node eNode) {
  using namespace LogicalGuiInputLocal;
  return TreeNodeOk(eNode) ? g_TreeNodes[eNode].m_Item.GetUserMask() : 0u;
}

void LogicalGuiInput::SetTurnNodeLocked(bool bLocked) { LogicalGuiInputLocal::g_TurnNodeLocked = bLocked; }

bool LogicalGuiInput::IsTurnNodeLocked() { return LogicalGuiInputLocal::g_TurnNodeLocked; }

bool LogicalGuiInput::Dispatch(Node eNode, Gui::BaseEventImpl* pEvent) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode) || pEvent == nullptr) return false;
  TreeNodeState& node = g_TreeNodes[eNode];
  Gui::BaseItemImpl* pItem = node.m_Item.Get();
  if (pItem == nullptr) return false;
  // Only user events are filtered. A negative user is refused before the cast, which would turn -1
  // into 4294967295. The update event carries no user and passes whatever the mask is.
  if (const auto* pUser = AsUserEvent(pEvent))
    if (pUser->GetUser() < 0 || !pItem->IsUserAllowed(static_cast<uint32_t>(pUser->GetUser()))) return false;
  // A handler may add or remove entries while the walk goes on: the walk
  // goes by position from the newest entry and never reads past the list.
  Gui::BaseItem keep(node.m_Item);
  for (size_t i = node.m_HandlerList.size(); i-- > 0;) {
    // Reached when a handler shortened the list. If the entry at 4 leaves only 2 entries, i comes
    // round as 3, is set to 2 and the loop steps it down to 1, the newest one left. An emptied
    // list ends the walk.
    if (i >= node.m_HandlerList.size()) {
      i = node.m_HandlerList.size();
      continue;
    }
    // Copied, since the handler may add entries and make the vector move its storage.
    const TreeLink link = node.m_HandlerList[i].link;
    if (link.pfnHandler == nullptr) continue;
    pItem->SetUserData(link.pData);
    // Consuming an event hides it from the older entries of this node. That holds for the update
    // event too, so an update handler should answer false if others in its node need the tick.
    if (link.pfnHandler(pItem, pEvent)) return true;
  }
  return false;
}

void LogicalGuiInput::Update(float fGameTime) {
  using namespace LogicalGuiInputLocal;
  // Compares for an exact difference: 1.5 after 1.5 sends nothing, while a time that went back, as
  // after a restore, does send the update.
  const bool bRoute = TreeIsNetworkGame() ? !TaskMan::IsPaused() : fGameTime != g_LastUpdateTime;
  if (bRoute) {
    Gui::BaseEventImpl update(kLogicalEvent_Update);
    // The answer is ignored, so a handler that consumes the update does not keep it from the other
    // nodes.
    for (const Node eNode : kUpdateOrder) Dispatch(eNode, &update);
  }
  // Stored even when nothing was routed and in network games too, so the next comparison is with
  // the previous tick.
  g_LastUpdateTime = fGameTime;
}

HRESULT LogicalGuiInput::SaveState(StreamWriter& rWriter) {
  using namespace LogicalGuiInputLocal;
  // A node takes 5 bytes plus 8 per entry, so two entries make 21 bytes. Only keys are written,
  // since handler and data pointers mean nothing in another run. A failed write returns at once
  // and leaves what was already written in the stream.
  for (const TreeNodeState& node : g_TreeNodes) {
    const uint8_t uEnabled = node.m_Enabled ? 1 : 0;
    const uint32_t uCount = static_cast<uint32_t>(node.m_HandlerList.size());
    HRESULT hr = rWriter.WriteScalar(&uEnabled, sizeof(uEnabled));
    if (FAILED(hr)) return hr;
    hr = rWriter.WriteScalar(&uCount, sizeof(uCount));
    if (FAILED(hr)) return hr;
    for (const TreeNodeEntry& entry : node.m_HandlerList) {
      hr = rWriter.WriteScalar(&entry.Key, sizeof(entry.Key));
      if (FAILED(hr)) return hr;
    }
  }
  return 0;
}

HRESULT LogicalGuiInput::LoadState(StreamReader& rReader) {
  using namespace LogicalGuiInputLocal;
  // Everything is gathered in these locals first, so each early return below leaves the live nodes
  // untouched.
  bool abEnabled[kNumNodes] = {};
  std::vector<TreeNodeEntry> aLists[kNumNodes];
  for (int32_t n = 0; n < kNumNodes; ++n) {
    uint8_t uEnabled = 0;
    uint32_t uCount = 0;
    HRESULT hr = rReader.ReadScalar(&uEnabled, sizeof(uEnabled));
    if (FAILED(hr)) return hr;
    hr = rReader.ReadScalar(&uCount, sizeof(uCount));
    if (FAILED(hr)) return hr;
    // Checked before the reserve, so a damaged count cannot ask for a huge allocation. Exactly
    // 1024 still passes.
    if (uCount > kMaxNodeEntries) return E_FAIL;
    abEnabled[n] = uEnabled != 0;
    aLists[n].reserve(uCount);
    for (uint32_t i = 0; i < uCount; ++i) {
      uint64_t uKey = 0;
      hr = rReader.ReadScalar(&uKey, sizeof(uKey));
      if (FAILED(hr)) return hr;
      // The handler and data come from the present link table, so the game objects must have
      // registered their links under the same names and owners before the load.
      const TreeLink* pLink = g_TreeLinks.Lookup(uKey);
      if (pLink == nullptr) return E_FAIL;
      aLists[n].push_back(TreeNodeEntry{uKey, *pLink});
    }
  }
  for (int32_t n = 0; n < kNumNodes; ++n) {
    g_TreeNodes[n].m_Enabled = abEnabled[n];
    TreeSetItemEnabled(g_TreeNodes[n], abEnabled[n]);
    // Replaces the old entries without sending them the removal event. The Turn lock and the
    // paused check play no part here.
    g_TreeNodes[n].m_HandlerList = std::move(aLists[n]);
  }
  return 0;
}

std::string LogicalGuiInput::Describe() {
  using namespace LogicalGuiInputLocal;
  std::string str = "LogicalGuiInput(";
  char sz[64];
  for (int32_t n = 0; n < kNumNodes; ++n) {
    const TreeNodeState& node = g_TreeNodes[n];
    std::snprintf(sz, sizeof(sz), " %u:Node(%s,S=%u,HL=[", static_cast<unsigned>(n),
                  node.m_Enabled ? "enabled" : "disabled", static_cast<unsigned>(node.m_HandlerList.size()));
    str += sz;
    for (const TreeNodeEntry& entry : node.m_HandlerList) {
      // Prints the owner half of the key only, so entries of different names with the same owner
      // look alike.
      std::snprintf(sz, sizeof(sz), " %u ", static_cast<unsigned>(entry.Key & 0xFFFFFFFFu));
      str += sz;
    }
    str += "])";
  }
  return str + " )";
}

const char* LogicalGuiInput::GetNodeName(int32_t iNode) {
  using namespace LogicalGuiInputLocal;
  // Takes a plain number and answers without a report, unlike the calls that go through
  // TreeNodeOk.
  if (iNode < 0 || iNode >= kNumNodes) return "INVALID";
  const char* pszName = kNodeEnumNames[iNode];
  for (const char* p = pszName; *p != '\0'; ++p)
    if (*p == '_') return p + 1;
  return pszName;
}

Gui::BaseItem LogicalGuiInput::GetNodeItem(Node eNode) {
  using namespace LogicalGuiInputLocal;
  return TreeNodeOk(eNode) ? g_TreeNodes[eNode].m_Item : Gui::BaseItem();
}

void LogicalGuiInput::AddItemToNode(Node eNode, const Gui::BaseItem& item) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode) || item.IsEmpty()) return;
  // The item becomes a further child of the node's list, beside the next node's item. The module
  // keeps no record of it, so whoever adds an item must also remove it.
  if (auto* pList = TreeAsList(g_TreeNodes[eNode].m_Item.Get())) pList->AddChild(item.Get());
}

void LogicalGuiInput::RemoveItemFromNode(Node eNode, const Gui::BaseItem& item) {
  using namespace LogicalGuiInputLocal;
  if (!TreeNodeOk(eNode) || item.IsEmpty()) return;
  if (auto* pList = TreeAsList(g_TreeNodes[eNode].m_Item.Get())) {
    const int32_t iIndex = pList->FindChildIndex(item.Get());
    // An item that is not a child of this node has a negative index and is left alone, so removing
    // twice does no harm.
    if (iIndex >= 0) pList->RemoveChild(iIndex);
  }
}
