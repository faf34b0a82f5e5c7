// cVI2_2DEventSys: an item's table of events, one slot per event type (1 to
// 82; slot 0 stays empty). It starts, snaps, stops and steps its events and
// reads and writes them as the item's "m_pEventSystem" block.
//
// The table owns its events; the owner is the item. Main thread only.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_2DEvent.h"

class cVI2_2DP;

namespace Json {
class Value;
}

class cVI2_2DEventSys {
 public:
  static constexpr int32_t kSlots = 83;
  static constexpr int32_t kMaxType = cVI2_2DEvent::kMaxType;
  // A start time that keeps the event's own time.
  static constexpr float kKeepTime = 31268.0f;

  explicit cVI2_2DEventSys(cVI2_2DP* pOwner);
  virtual ~cVI2_2DEventSys();
  cVI2_2DEventSys(const cVI2_2DEventSys&) = delete;
  cVI2_2DEventSys& operator=(const cVI2_2DEventSys&) = delete;

  // The event in the slot, or null (also for a type outside 0 to 82).
  cVI2_2DEvent* HandlerGet(int32_t iType) const;
  cVI2_2DEvent* GetOrCreateEvent(int32_t iType);
  void DeleteEvent(int32_t iType);
  void Clear();
  // Clones the source's events into the same slots (existing ones kept).
  void CopyEvents(const cVI2_2DEventSys& source);
  // Steps every active, unpaused event in type order; stops at the first
  // that finishes (answer 4).
  int32_t UpdateEvents(float fStep);
  void StartEvent(float fTime, int32_t iType);
  void SetEventState(float fTime, int32_t iType, int32_t iMode);
  void StopAll();
  void ResetAll();
  // Time 2.0 from 0 and one step of 2.0: the event's end state at once.
  void SnapEvent(int32_t iType);
  void SetAllTimes(float fValue);
  float GetViewedPos(int32_t iType) const;
  void SetViewedPos(float fValue, int32_t iType);
  void ResetCommands();
  void NotifyCommands(int32_t iValue);
  void LogCommandReferences(XID id) const;
  void ResolveCommandIDs();
  void ReplaceCommandID(XID oldID, XID newID);
  bool HasRunningEvents() const;

  virtual bool SaveJSON(Json::Value& value) const;
  virtual bool LoadJSON(const Json::Value& value);

  cVI2_2DP* GetOwner() const { return m_pOwner; }

 private:
  cVI2_2DEvent* m_pEvents[kSlots] = {};
  cVI2_2DP* m_pOwner = nullptr;
};
