// The game's logical input tree: nodes (game, turn, camera, creature,
// gadget, payload, vehicle, crate manager), each enabled or disabled and
// open to a mask of GUI users, holding links from GUI keys to handlers.
//
// Logic objects register their links under a key name ("TurnLogic") and add
// them to nodes; input that reaches the tree goes, node by node in node
// order, to the handlers of the links of every enabled node open to the
// event's user. The nodes hang in one chain (game, camera, crate manager,
// turn, gadget, payload, creature, vehicle): a node is open to a user when
// its user mask and the masks of every node above it hold the user, so the
// turn node's mask (the users of the team whose turn it is) keeps everyone
// else away from the creature, its gadget and its vehicle. While the turn node is locked, enabling or
// disabling it is refused. The tree is prepared for each round and cleared
// at its end. Its state is input routing, not logical data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class StreamReader;
class StreamWriter;

class LogicalGuiInput {
 public:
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
  // An input message: its kind (13 to 18, -1, -2), channel (0 to 123) and
  // value, and the GUI user (0 to 10) it came from.
  struct Event {
    int32_t m_Kind = 0;
    int32_t m_Channel = 0;
    float m_Value = 0.0f;
    uint32_t m_User = 0;
  };
  // Answers whether the event was used (routing goes on either way).
  using Handler = bool (*)(const Event& rEvent, void* pData);

  static LogicalGuiInput& Get();

  // Registers link iLink of a key; a key and link already in use is
  // reported ("Gui key already used") and keeps its first handler.
  bool RegisterLink(const char* pszKey, int32_t iLink, Handler pfnHandler, void* pData);
  void UnregisterKey(const char* pszKey);
  // The lowest link number the key does not use yet.
  uint32_t NewLinkKey(const char* pszKey) const;
  // Drops one link of a key (from every node too); nothing when unknown.
  void UnregisterLink(const char* pszKey, int32_t iLink);
  bool AddToNode(Node eNode, const char* pszKey, int32_t iLink);
  void RemoveFromNode(Node eNode, const char* pszKey, int32_t iLink);
  bool IsInNode(Node eNode, const char* pszKey, int32_t iLink) const;

  // Refused (false) for the turn node while it is locked.
  bool EnableNode(Node eNode);
  bool DisableNode(Node eNode);
  bool IsNodeEnabled(Node eNode) const;
  void SetNodeUsers(Node eNode, uint32_t uUserMask);
  uint32_t GetNodeUsers(Node eNode) const;
  void SetTurnNodeLocked(bool bLocked) { m_bTurnLocked = bLocked; }
  bool IsTurnNodeLocked() const { return m_bTurnLocked; }

  // Sends the event to the handlers of the links of every enabled node open
  // to its user; answers how many handlers were called.
  uint32_t Route(const Event& rEvent);
  // Whether the node's mask and those of every node above it in the chain
  // hold the user.
  bool IsNodeOpenTo(Node eNode, uint32_t uUserBit) const;

  // Input the user manager hands over for the next per-tick routing. At most
  // kMaxQueued events wait; later ones are dropped (false).
  static constexpr uint32_t kMaxQueued = 256;
  bool QueueInput(const Event& rEvent);
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_Queue.size()); }
  // The per-tick routing (the logic tick's input-routing step): routes the
  // queued input, in order, when the logical time has changed since the last
  // routing (outside network games) or the clock is not paused (in network
  // games); input that is not routed is dropped. Answers the handler calls.
  uint32_t Update(float fLogicalTime, bool bNetworkGame, bool bPaused);

  // A round starts: every node enabled and open to every user, no link in
  // any node, the turn node unlocked (registered links stay).
  void PrepareRound();
  // Everything goes: nodes, links and registrations.
  void Clear();

  // "LogicalGuiInput(" then each node's number, enabled flag, user mask and
  // link count, then ")".
  std::string Describe() const;

  // A link's 64-bit key: the GUI hash of its name above its link number.
  static uint64_t MakeKey(const char* pszKey, int32_t iLink);
  // The nodes for the logical snapshots, node 0 first: the enabled byte, the
  // link count (u32) and each link's key (u64), oldest first. Handlers are
  // not written: a restore finds them among the registered links.
  HRESULT SaveState(StreamWriter& rWriter) const;
  // Reads everything before it changes anything: a stream error, a count
  // above kMaxNodeLinks or a key that is not registered (E_FAIL) leaves
  // every node as it was.
  static constexpr uint32_t kMaxNodeLinks = 1024;
  HRESULT LoadState(StreamReader& rReader);

 private:
  struct Link {
    std::string m_Key;
    int32_t m_Link = 0;
    Handler m_pfnHandler = nullptr;
    void* m_pData = nullptr;
  };
  struct NodeState {
    bool m_bEnabled = true;
    uint32_t m_Users = 0x7FF;
    std::vector<size_t> m_Links;  // indices into m_Links
  };
  int32_t FindLink(const char* pszKey, int32_t iLink) const;
  static bool NodeOk(Node eNode);

  std::vector<Link> m_Links;
  NodeState m_Nodes[kNumNodes];
  bool m_bTurnLocked = false;
  std::vector<Event> m_Queue;
  float m_fLastRoutedTime = -1.0f;
};
