// cVI2_2DEventSys: an item's table of events, one per event type (1 to 82),
// each with its running flag and its time.
// Least form: the events' commands do not exist yet, so an event only keeps
// its flag and its time (started, stepped, stopped); an events block read
// from a scene file is kept as it was and written back unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Json {
class Value;
}

// One event of an item: whether the item has it, whether it runs, its time
// and the name the editor shows for it.
struct cVI2_2DEventSys_Event {
  bool bExists = false;
  bool bActive = false;
  float fTime = 0.0f;
  float fLastTime = 0.0f;
  std::string strEditorName;
};

class cVI2_2DEventSys {
 public:
  static constexpr int32_t kMaxType = 82;
  using Event = cVI2_2DEventSys_Event;

  cVI2_2DEventSys();
  ~cVI2_2DEventSys();

  // Null outside 1 to 82 or when the item has no such event.
  Event* GetEvent(int32_t iType);
  Event* GetOrCreateEvent(int32_t iType);
  bool HasRunningEvents() const;
  // Running events advance by the step.
  void Update(float fStep);
  void StopAll();
  void CloneFrom(const cVI2_2DEventSys& other);
  void DeleteAll();

  bool LoadJSON(const Json::Value& value);
  void SaveJSON(Json::Value& value) const;

 private:
  Event m_Events[kMaxType + 1];
  std::unique_ptr<Json::Value> m_pBlock;
};
