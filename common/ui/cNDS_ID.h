// cNDS_ID: the data binding every front-end item carries. It names the
// database field whose data callback supplies the item's value, and says
// where that callback's context comes from: a global hinge, a data-parent
// item (a list whose row gives the context), the item's own context id, or
// the scene. It also carries the item's exit and send-to targets, its
// monitor, its dirty-action group and its automatic refresh period. The
// binding owns nothing: its two caches are re-validated on every use.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

namespace Json {
class Value;
}
class cNDS_Field;
class cNDS_Context;
class cNDS_Query;
class cNDS_Store;
class cVI2_2DP;
class cVI2_2DScene;

class cNDS_ID {
 public:
  enum : uint32_t {
    kFlagNavBack = 1u << 0,
    kFlagStoreContext = 1u << 1,
    kFlagGotInitialVals = 1u << 2,
    kFlagUseParentCursorIndex = 1u << 3,
    kFlagFocusGlobalRef = 1u << 4,
    kFlagAllowSendToOnPrime = 1u << 5,
    kFlagAlways = 1u << 6,
    kFlagForcePrime = 1u << 7,
    kFlagAllowColourCoding = 1u << 8,
    kFlagsOfBinding = 0x1FFu,
  };

  cNDS_ID() { Reset(); }
  cNDS_ID(const cNDS_ID& other) {
    Reset();
    CopyFields(other, *this);
  }
  virtual ~cNDS_ID() { Reset(); }
  // Copies everything but the field cache, the parent score, the parent
  // selection and the auto-refresh counter, which keep their reset values.
  virtual void CopyFields(const cNDS_ID& source, cNDS_ID& destination) const;
  virtual cNDS_ID* Clone() const;
  virtual cNDS_ID& operator=(const cNDS_ID& other);
  // Bindings are equal when they bind one field.
  virtual bool operator==(const cNDS_ID& other) const { return m_FieldID == other.m_FieldID; }
  virtual bool operator!=(const cNDS_ID& other) const { return !(*this == other); }
  virtual void Reset();
  virtual XID& GetExitID() { return m_ExitID; }
  virtual void SetExitID(XID id) { m_ExitID = id; }
  virtual bool GetNavBack() const { return (m_Flags & kFlagNavBack) != 0; }
  virtual void SetNavBack(uint32_t u) { m_Flags = (m_Flags & ~kFlagNavBack) | (u & 1u); }
  virtual bool SaveJSON(Json::Value& value) const;
  // Does not reset first; an absent key reads as 0.
  virtual bool LoadJSON(const Json::Value& value);

  cNDS_Field* GetField();
  cNDS_Context* GetContext();
  // The item of the scene named by m_DataParentID; null (cache cleared)
  // when there is none.
  cVI2_2DP* GetDataParent(cVI2_2DScene* pScene);
  // The item's own store, else its data parent's.
  cNDS_Store* GetStore(cVI2_2DP* pItem);
  // The context id handed to the data callback for the query's item.
  XID GetContextID(cNDS_Query* pQuery);
  XID FindContextOfType(uint16_t uType, cVI2_2DP* pItem);
  // Calls the field's data callback; 0 without a callback or a query. A
  // prime-only call asks with a fresh query of its own and takes back only
  // its index.
  int Prime(cNDS_Query* pQuery, bool bPrimeOnly);
  // Clears the store and has the callback fill it.
  int PrimeTable(cVI2_2DP* pItem, cNDS_Store* pStore);
  void CallCallback(cNDS_Query* pQuery);
  // Asks the monitor callback whether the item's data changed (called with
  // the item's global context and the item); the answer is kept as the
  // callback record's "fired" mark. False without a monitor or a function.
  bool CheckMonitor(cVI2_2DP* pItem);
  // How many refreshes the monitor asked for (not saved, not copied).
  uint32_t m_uMonitorPrimes = 0;
  // True once every m_AutoDirty calls.
  bool TickAutoDirty();
  void ReplaceID(XID oldID, XID newID);
  // The data parent and both send-to targets take the new index the
  // scene's renumbering gives theirs (reported without a scene).
  void RemapIDs(cVI2_2DScene* pScene);
  bool IsInDataParentChain(XID id) const;
  static cVI2_2DP* GetTopDataParent(cVI2_2DP* pStart);
  void AddParentScore();
  // Whether an item with this binding has a value to ask for.
  bool HasSomethingToRefresh() const { return m_FieldID.IsValid(); }

  uint32_t m_Flags = 0;
  XID m_FieldID;
  uint32_t m_ParentScore = 0;
  uint32_t m_Index = 0;
  int32_t m_OffsetIndex = -1;
  XID m_ID;
  XID m_SendToID;
  XID m_SendToOnAcceptID;
  XID m_SentToID;
  XID m_MonitorID;
  XID m_DataParentID;
  int32_t m_ParentSelection = 0;
  int32_t m_DirtyActionGroup = -1;
  int32_t m_AutoDirty = 0;
  int32_t m_AutoDirtyCount = 0;
  int8_t m_HingeGet = -1;
  int8_t m_HingeSet = -1;
  XID m_ExitID;

 private:
  // The data callback of the bound field, or null.
  int (*FindCallback())(cNDS_Query*);

  cNDS_Field* m_pFieldCache = nullptr;
  cVI2_2DP* m_pDataParent = nullptr;
};
