// One event sequence of a level script: an ordered list of events and the
// position of the current one. When the game raises an event type, the
// current event runs its function if it listens to that type, and the
// sequence moves on (to the next event or to where the function says) once
// the function completes; at most 15 moves per call, so jump loops cannot
// hang a tick. The last 25 moves are kept so that a replay jump back in time
// can restore the position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/eventsystem/XIDBase.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XUID.h"

class ES_BaseFunction;
class ES_DebugTextTarget;
class ES_EventBase;

struct ES_HistoryEntry {
  float fTime = 0.0f;
  uint32_t uPosition = 0;  // the position before the move
  bool bPaused = false;
};

class ES_EventSequence : public XIDBase {
 public:
  static constexpr uint32_t kHistorySize = 25;
  static constexpr uint32_t kMaxStepsPerUpdate = 15;
  static constexpr uint32_t kMaxEvents = 500;

  explicit ES_EventSequence(const XString& strName);
  ES_EventSequence(const ES_EventSequence&) = delete;
  ES_EventSequence& operator=(const ES_EventSequence&) = delete;
  ~ES_EventSequence() override;

  XIDBase* Clone() const override { return nullptr; }
  const char* GetName() const override { return m_Name.c_str(); }
  bool SerialiserIn(const Json::Value& s) override;
  bool SerialiserIn(const ES_JsonDocument::Node& s);
  bool SerialiserOut(Json::Value& s) const override;
  virtual void SetSequenceName(const XString& strName) { m_Name = strName; }

  // Releases the event pool; position, history and pause cleared; every
  // event deleted.
  void Clear();
  // Clear, then a fresh event pool; false (reported) when it cannot be made.
  bool Reinitialise();

  // One step of the script for an event of the type, with the event
  // system's update flag.
  void Update(float fTime, int32_t iEventType);
  void Update(float fTime, int32_t iEventType, bool bUpdateEnabled);

  // Appends an event around the function with the next id of the pool and
  // lets the function take its ids. A null function is refused.
  ES_EventBase* AddEvent(std::unique_ptr<ES_BaseFunction> pFunction);
  // The first event with that id (or that very event) goes and its index is
  // freed; the others keep their order.
  void RemoveEvent(XID id);
  void RemoveEvent(const ES_EventBase* pEvent);
  // Exchanges two events when both positions are below the count.
  void SwapEvents(uint32_t uA, uint32_t uB);
  ES_EventBase* GetEvent(uint32_t uPosition) const;
  uint32_t GetEventCount() const { return static_cast<uint32_t>(m_Events.size()); }
  uint32_t GetPosition() const { return m_Position; }
  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  bool IsPaused() const { return m_bPaused; }
  const ES_HistoryEntry& GetHistoryEntry(uint32_t uSlot) const { return m_History[uSlot % kHistorySize]; }
  uint32_t GetHistoryIndex() const { return m_HistoryIndex; }

  // The current function reset; position 0, history cleared, not paused.
  void Reset();
  // Records {time, current position} in the history, then moves; the
  // current function is not touched.
  void SetPosition(float fTime, uint32_t uPosition);
  // Resets the functions of moves later than the time and goes back to the
  // earliest of them.
  void Rewind(float fTime);
  // "[position] event name" or "Idle", with " - PAUSED" when paused.
  void RenderDebug(float fX, float fY, ES_DebugTextTarget& rTarget) const;
  XString GetDebugText() const;

 private:
  void ClearHistory();
  void Record(float fTime);

  ES_HistoryEntry m_History[kHistorySize];
  uint32_t m_HistoryIndex = 0;
  XString m_Name;
  uint32_t m_Position = 0;
  std::vector<std::unique_ptr<ES_EventBase>> m_Events;
  XUID m_EventUIDs;
  bool m_bPaused = false;
};
