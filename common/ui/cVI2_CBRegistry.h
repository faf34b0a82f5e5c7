// cVI2_CBRegistry: the table of the game's callback functions by global
// index. Register functions compiled into the game hand each function in
// with its global id and its callback id; flow items, menus and data fields
// then find their function by global index. A function is called once when
// it registers: a generated stub answers VI2CB_UNIMPLEMENTED and is reported.
//
// A member of the callback database. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/XUID.h"

class cVI2_CBRegistry;
class cVI2_CBSystem;
class cVI2_2DP;
class cVI2_RFlowQuestion;
class cVI2_RFlowException;

// An untyped callback function; cast to its type's prototype to call it.
using cVI2_CBFunction = void (*)();
// A register function: hands its callbacks to the registry.
using cVI2_CBRegisterFn = bool (*)(cVI2_CBRegistry& reg);

// The prototypes of the callback types.
using VI2_CB_MESSAGE = int32_t;
// The messages a scene callback receives (0 only from the start-up probe,
// with a null caller). Every scene callback answers 1 to each of them.
enum : VI2_CB_MESSAGE {
  VI2CB_MSG_ENTER = 1,
  VI2CB_MSG_UPDATE = 2,
  VI2CB_MSG_EXIT = 3,
  VI2CB_MSG_RESUME = 4,
  VI2CB_MSG_FIRST_RENDER = 5,
  VI2CB_MSG_RENDER = 6,
  VI2CB_MSG_PRE_EXIT = 7,
  VI2CB_MSG_LEAVE = 9,
};
using cVI2_CBFlowFn = int (*)(int* pData, cVI2_RFlowQuestion* pQuestion);
using cVI2_CBExceptionFn = int (*)(void* pData, cVI2_RFlowException* pException);
using cVI2_CBSceneFn = int (*)(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
using cVI2_CBMonitorFn = int (*)(const XID& ndsContext, cVI2_2DP* pCaller);
using cVI2_CBActivatorFn = int (*)(const XID& id, cVI2_2DP* pCaller);
using cVI2_CBFieldFn = int (*)(void* pData);

class cVI2_CBRegistry {
 public:
  static constexpr uint32_t kCapacity = 10002;
  // What every generated stub answers.
  static constexpr int32_t VI2CB_UNIMPLEMENTED = 777777;

  explicit cVI2_CBRegistry(cVI2_CBSystem* pDatabase);
  ~cVI2_CBRegistry();
  cVI2_CBRegistry(const cVI2_CBRegistry&) = delete;
  cVI2_CBRegistry& operator=(const cVI2_CBRegistry&) = delete;

  // Runs every register function in order; a second call answers true.
  bool Initialise(const std::vector<cVI2_CBRegisterFn>& registerFns);
  // False (reported) for a callback id the database does not hold, a zero
  // global id, or a global index that already holds a function.
  bool RegisterCallback(cVI2_CBFunction pfn, int32_t iGlobalID, int32_t iCallbackID);
  template <typename Fn>
  bool RegisterCallback(Fn pfn, int32_t iGlobalID, int32_t iCallbackID) {
    return RegisterCallback(reinterpret_cast<cVI2_CBFunction>(pfn), iGlobalID, iCallbackID);
  }
  // Null for an index that holds no function.
  cVI2_CBFunction GetCallback(XID globalID) const;
  // Empties the table (the register functions must run again).
  void Clear();
  bool IsInitialised() const { return m_bInitialised; }
  XUID& GetUID() { return m_UID; }
  // Callbacks handed in whose id the database holds no record for, since
  // the last Clear, and the first of them ("VI2CB_FLOW_QUESTION 1").
  uint32_t CountMissingRecords() const { return m_uMissingRecords; }
  const std::string& GetFirstMissingRecord() const { return m_strFirstMissing; }

 private:
  bool m_bInitialised = false;
  XUID m_UID;
  std::vector<cVI2_CBFunction> m_List;
  cVI2_CBSystem* m_pDatabase = nullptr;
  uint32_t m_uMissingRecords = 0;
  std::string m_strFirstMissing;
};
