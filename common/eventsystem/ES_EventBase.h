// One event of a sequence: the event type it listens to and the script
// function it owns (never null while the event is in a sequence).
#pragma once

#include <cstdint>
#include <memory>

#include "common/eventsystem/XIDBase.h"
#include "qeb/xbase/XString.h"

class ES_BaseFunction;

// The event types the game raises.
enum ES_EventType : int32_t {
  ES_EVENT_IN_TURN = 1,       // each tick of the in-turn, retreat and settling phases
  ES_EVENT_TURN_END = 2,      // once when a turn has ended
  ES_EVENT_TURN_START = 3,    // once when a turn starts
  ES_EVENT_EVERY_UPDATE = 4,  // once per logic tick
};

class ES_EventBase : public XIDBase {
 public:
  // Takes ownership of the function and copies its display name.
  explicit ES_EventBase(std::unique_ptr<ES_BaseFunction> pFunction);
  ES_EventBase(const ES_EventBase&) = delete;
  ES_EventBase& operator=(const ES_EventBase&) = delete;
  ~ES_EventBase() override;

  XIDBase* Clone() const override { return nullptr; }
  const char* GetName() const override { return m_Name.c_str(); }
  // The id, "ES_EventBase"."m_eEventType" and the function's arguments.
  bool SerialiserIn(const Json::Value& e) override;
  bool SerialiserIn(const ES_JsonDocument::Node& e);
  bool SerialiserOut(Json::Value& e) const override;

  // Type 1, no name, the function deleted.
  virtual void ClearFunction();
  virtual void ResetFunction();
  // False without a function.
  virtual bool ExecuteFunction();
  // 0 without a function.
  virtual int32_t GetFunctionJumpIndex() const;

  int32_t GetEventType() const { return m_eEventType; }
  void SetEventType(int32_t eType) { m_eEventType = eType; }
  ES_BaseFunction* GetFunction() const { return m_pFunction.get(); }
  void AcquireFunctionIDs();
  bool RunsEveryUpdate() const;

 private:
  int32_t m_eEventType = ES_EVENT_IN_TURN;
  XString m_Name;
  std::unique_ptr<ES_BaseFunction> m_pFunction;
};
