// The game's logical input tree: eight fixed nodes, one per kind of input
// receiver (the match, the turn, the camera, creatures, gadgets, payloads,
// vehicles, the crate manager), each owning one in-game GUI item and an
// ordered list of handler entries.
//
// Game objects register a link (handler and data) under a key made from a
// name and an owner number, then add that key to a node while they want
// input and remove it when they stop. The node items hang in one chain under
// the GUI's main root:
//
//   GuiMain -> Game -> CameraMan -> CrateMan -> Turn -> Gadget -> Payload
//           -> Zarn -> Vehicle
//
// The GUI pump delivers a user's input events to the item holding that
// user's focus, which the GUI gives only to an item that is enabled, open to
// the user and below enabled items open to the user: with every node enabled
// a user's input enters at the Vehicle item. Each node item offers an event
// to its entries, newest first, and an event nobody consumed climbs to the
// parent item, so it reaches Vehicle, Zarn, Payload, Gadget, Turn, CrateMan,
// CameraMan and Game in that order until a handler consumes it. A node item's
// user mask keeps the users whose bit is clear away from its entries.
//
// Once per routed tick Update sends the update event (kLogicalEvent_Update)
// to every node, enabled or not, in the order Game, Turn, Payload, Zarn,
// Vehicle, CrateMan, Gadget, CameraMan. Removing an entry sends it
// kLogicalEvent_Removed, so the client can drop held input.
//
// Module-level state on the logic thread; the round logic initialises the
// tree when a round starts and shuts it down when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "game/gui/GuiHash.h"
#include "qeb/xbase/QebDefs.h"

class StreamReader;
class StreamWriter;

namespace Gui {
class BaseItem;
class BaseItemImpl;
class BaseEventImpl;
}  // namespace Gui

class LogicalGuiInput {
 public:
  LogicalGuiInput() = delete;

  enum Node : int32_t {
    kNode_Game = 0,
    kNode_Turn,
    kNode_CameraMan,
    kNode_Zarn,
    kNode_Gadget,
    kNode_Payload,
    kNode_Vehicle,
    kNode_CrateMan,
    kNumNodes
  };
  // The events this module sends itself (plain GUI events).
  static constexpr int32_t kLogicalEvent_Update = -1;
  static constexpr int32_t kLogicalEvent_Removed = -2;
  // The type key of the GUI's user events, kept here so that the input tree
  // recognises them by key alone (any event kind derived from them too).
  static constexpr Gui::Hash kUserEventTypeKey = Gui::Hash("UserEventImpl");
  // An entry count at which an add reports a probable leak (the add goes on).
  static constexpr uint32_t kLeakWarningEntries = 64;
  // A restored node holding more entries than this is refused.
  static constexpr uint32_t kMaxNodeEntries = 1024;

  // Called with the node's item (whose user data is the entry's data) and
  // the event; true consumes it.
  using Handler = bool (*)(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  // A GUI event as handlers read it: its type, the input channel and value
  // of an input event (-1 and 0 otherwise) and the GUI user of a user event
  // (-1 otherwise).
  struct Event {
    int32_t m_Kind = 0;
    int32_t m_Channel = -1;
    float m_Value = 0.0f;
    int32_t m_User = -1;
    Event() = default;
    explicit Event(const Gui::BaseEventImpl* pEvent);
  };
  // The data of the entry being called: the node item's user data.
  static void* GetHandlerData(const Gui::BaseItemImpl* pItem);

  // Releases any old items, builds the eight node items as a chain under
  // the GUI's main root (unattached without a GUI) and enables every node;
  // the owner counter restarts and the Turn lock is lifted. Links stay.
  static void Initialise();
  // Releases the items, disables and empties every node and drops every
  // link.
  static void Shutdown();

  // Inserts the link under its key: 0, or a negative result when the key is
  // already used (reported; the first link stays).
  static int32_t RegisterLink(const char* pszName, uint32_t uOwner, Handler pfnHandler, void* pData);
  static bool IsRegistered(const char* pszName, uint32_t uOwner);
  // Drops one link (or every owner of a name) and its entries in every
  // node, without a removal notice: for an object that goes away.
  static void UnregisterLink(const char* pszName, uint32_t uOwner);
  static void UnregisterKey(const char* pszName);
  // The lowest owner number the name does not use yet.
  static uint32_t NewLinkKey(const char* pszName);
  // The next owner number of the round (1 after Initialise).
  static uint32_t NextOwnerId();

  // Appends an entry for a registered key (the same key may be added more
  // than once) and enables the node; false for a key that is not
  // registered (reported, nothing changes).
  static bool AddToNode(Node eNode, const char* pszName, uint32_t uOwner);
  // The same, unless the node already holds the key (true then too): for a
  // client that may take control again while it still holds it.
  static bool AddToNodeOnce(Node eNode, const char* pszName, uint32_t uOwner);
  // Sends the oldest entry of that key the removal event and erases it;
  // nothing when the node does not hold the key.
  static void RemoveFromNode(Node eNode, const char* pszName, uint32_t uOwner);
  static bool IsInNode(Node eNode, const char* pszName, uint32_t uOwner);
  static uint32_t GetEntryCount(Node eNode);

  // Refused (false) for the Turn node while it is locked. The reason is the
  // caller's own code and changes nothing.
  static bool EnableNode(Node eNode, int32_t iReason = -1);
  static bool DisableNode(Node eNode, int32_t iReason = -1);
  static bool IsNodeEnabled(Node eNode);
  // Turn, Zarn, Gadget, Payload and Vehicle, whatever the Turn lock; in a
  // network game every GUI user's input is reset afterwards.
  static void SetPlayNodesEnabled(bool bEnabled, int32_t iReason = -1);
  static void SetNodeUserMask(Node eNode, uint32_t uMask);
  static uint32_t GetNodeUserMask(Node eNode);
  static void SetTurnNodeLocked(bool bLocked);
  static bool IsTurnNodeLocked();

  // Offers the event to the node's entries, newest first, and answers
  // whether one consumed it. A user event from a user outside the node
  // item's mask reaches none; without an item nothing is called.
  static bool Dispatch(Node eNode, Gui::BaseEventImpl* pEvent);
  // The per-tick routing, with the unpaused game time read before the
  // tick's step: the update event goes to every node when the time moved
  // (outside network games) or the clock is not paused (network games).
  static void Update(float fGameTime);

  // For each node in index order: the enabled byte, the entry count (u32)
  // and each entry's key (u64), oldest first.
  static HRESULT SaveState(StreamWriter& rWriter);
  // Reads everything before it changes anything: a stream error, a count
  // above kMaxNodeEntries or a key that is not registered (E_FAIL) leaves
  // every node as it was.
  static HRESULT LoadState(StreamReader& rReader);
  // "LogicalGuiInput( 0:Node(enabled,S=1,HL=[ 0 ]) ... )".
  static std::string Describe();
  // "Game" ... "CrateMan"; "INVALID" out of range.
  static const char* GetNodeName(int32_t iNode);
  static Gui::BaseItem GetNodeItem(Node eNode);
  static void AddItemToNode(Node eNode, const Gui::BaseItem& item);
  static void RemoveItemFromNode(Node eNode, const Gui::BaseItem& item);

  // A link's 64-bit key: the name's hash above the owner.
  static uint64_t MakeKey(const char* pszName, uint32_t uOwner);
  static uint32_t HashName(const char* pszName);
};
