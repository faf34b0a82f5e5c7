// The items of the front end's flow graph and the links between them.
// cVI2_RFlowBase is what every item shares: its flags, its links, where the
// flow came from and which UI item entered it. The graph items are loaded
// once from the flow file; the processor works on clones of them (the live
// items), so that each live screen has its own state.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/eventsystem/XIDBase.h"
#include "qeb/xbase/XUID.h"

class cVI2_2DP;
class cVI2_RFlowBase;
class cVI2_RFlowSystem;

namespace Json {
class Value;
}

// The flow item and link types (type group 10).
enum cVI2_FlowType : uint16_t {
  FLOW_TYPE_SCENE = 10001,
  FLOW_TYPE_QUESTION = 10002,
  FLOW_TYPE_START = 10003,
  FLOW_TYPE_LINK = 10004,
  FLOW_TYPE_PLUG = 10005,
  FLOW_TYPE_EXCEPTION = 10006,
};

// What an item's Evaluate answers to the processor.
enum cVI2_FlowCode : int32_t {
  VI2FLOW_STAY = 1,
  VI2FLOW_LEAVE = 2,
  VI2FLOW_ERROR = 3,
  VI2FLOW_INACTIVE = 6,
  VI2FLOW_DESTROY = 7,
  // A callback asked to be asked again at the next pass.
  VI2FLOW_ASK_AGAIN = 31299,
};

class cVI2_RFlowLink : public XIDBase {
 public:
  cVI2_RFlowLink(XID id, cVI2_RFlowBase* pOwner);
  XIDBase* Clone() const override { return nullptr; }
  const char* GetName() const override { return m_LinkName.c_str(); }
  void SetName(const char* psz) override { m_LinkName = psz ? psz : ""; }
  bool Load(const Json::Value& entry);
  XID GetDestination() const { return m_ConnectedToID; }

  XID m_ConnectedToID;
  std::string m_LinkName;
  int32_t m_LinkIndex = 0;
  cVI2_RFlowBase* m_pOwner = nullptr;
};

class cVI2_RFlowBase : public XIDBase {
 public:
  static constexpr uint32_t kLinkCapacity = 1002;

  cVI2_RFlowBase();
  ~cVI2_RFlowBase() override;
  cVI2_RFlowBase(const cVI2_RFlowBase&) = delete;
  cVI2_RFlowBase& operator=(const cVI2_RFlowBase&) = delete;

  // A copy for the processor; null for an item that is never entered.
  cVI2_RFlowBase* Clone() const override = 0;
  const char* GetName() const override { return m_Name.c_str(); }
  void SetName(const char* psz) override { m_Name = psz ? psz : ""; }
  virtual void Reset();
  virtual bool Load() { return true; }
  // The logic pass: 2 leave, 7 destroy, 1/3/6/31299 stay.
  virtual int32_t Evaluate(float fA, float fB, bool bPaused);
  virtual bool Render(bool) { return true; }
  virtual bool IsScene() const { return false; }
  virtual bool IsQuestion() const { return false; }
  virtual bool IsStart() const { return false; }
  virtual bool IsException() const { return false; }
  // The context the processor entered the item with: the id it came from
  // (a question's caller's data context, or its scene's own).
  virtual XID GetContextID() const { return m_CameFrom; }
  // The common keys and the links of the item's entry.
  bool EditorLoad(const Json::Value& entry);
  // The class's own keys and the common ones.
  virtual bool GameLoad(const Json::Value& entry) = 0;
  // The shared part of a clone: flags, links (new ids), came from, caller.
  void CopyFields(const cVI2_RFlowBase& other);

  // Making an active item inactive leaves its leave message pending.
  void SetActive(bool bActive);
  bool IsActive() const { return m_bActive; }
  bool IsLeavePending() const { return m_bLeavePending; }
  void ClearLeavePending() { m_bLeavePending = false; }

  // Links.
  cVI2_RFlowLink* CreateLink(XID id);
  cVI2_RFlowLink* AddLink(const char* pszName, int32_t iIndex, XID destination);
  cVI2_RFlowLink* FindLinkByIndex(int32_t iIndex) const;
  cVI2_RFlowLink* FindLinkByID(XID id) const;
  int32_t GetLinkPosition(XID id) const;
  void RemoveLink(XID id);
  cVI2_RFlowLink* GetFirstLink() const { return m_Links.empty() ? nullptr : m_Links.front().get(); }
  size_t GetLinkCount() const { return m_Links.size(); }

  bool m_bSystemMenu = false;
  bool m_bDisableNonSystemMenu = false;
  bool m_bDeletable = false;
  bool m_bReturnable = true;
  bool m_bShowOnlyMe = false;
  bool m_bFade = false;
  bool m_bPurge = false;
  bool m_bNeedsLoading = true;
  bool m_bIsDialog = false;
  bool m_bAllowReentry = true;
  bool m_bCanRemoveLowerDialogs = false;
  bool m_bRemoveRequested = false;
  bool m_bUnloaded = false;
  // Left by a "back" navigation rather than by a link.
  bool m_bBackNavigation = false;
  XID m_CameFrom;
  cVI2_2DP* m_pCaller = nullptr;
  // The flow system that owns the graph the item belongs to.
  cVI2_RFlowSystem* m_pSystem = nullptr;
  std::string m_Name;

 protected:
  bool m_bActive = true;
  bool m_bLeavePending = false;
  std::vector<std::unique_ptr<cVI2_RFlowLink>> m_Links;
  XUID m_LinkIDs;
};

// Where the flow begins: never entered itself; the flow enters the item
// its first link leads to.
class cVI2_RFlowStart : public cVI2_RFlowBase {
 public:
  cVI2_RFlowBase* Clone() const override { return nullptr; }
  uint16_t GetType() const override { return FLOW_TYPE_START; }
  bool IsStart() const override { return true; }
  bool GameLoad(const Json::Value& entry) override;
};
