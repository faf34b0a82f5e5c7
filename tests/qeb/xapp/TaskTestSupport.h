// Shared pieces of the task tests: a configurable task that records what
// happens to it, the engine classes registered once, and a scoped
// configuration table.
#pragma once

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/Entity.h"
#include "qeb/xapp/LogicEntity.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xsound/XSoundUnit.h"

namespace tasktest {

// Replaces the application's configuration table for a scope.
class ScopedConfigTable {
 public:
  explicit ScopedConfigTable(const QebConfigEntry* pTable) : m_pPrevious(QebConfigSetTable(pTable)) {}
  ~ScopedConfigTable() { QebConfigSetTable(m_pPrevious); }

 private:
  const QebConfigEntry* m_pPrevious;
};

// The classes of the task layer and the players it drives, registered with
// the root object manager (once per process).
inline void RegisterClassesOnce() {
  static bool s_bDone = [] {
    QebAppRegisterClasses();
    QebSoundRegisterClasses();
    QebMovieRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bDone;
}

// What every probe task writes its events to.
inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> s_Log;
  return s_Log;
}

// A task of the category of Base that records its calls. Its logical update
// returns m_fLogicalResult (or the result of m_fnLogical when set).
template <class Base>
class ProbeTask : public Base {
 public:
  explicit ProbeTask(std::string strName = "", uint32_t uFlags = BaseTask::kWantsLogicalUpdates)
      : m_strName(std::move(strName)), m_uFlags(uFlags) {}

  uint32_t GetUpdateFlags() override { return m_uFlags; }

  float LogicalUpdate(float fTime) override {
    m_LogicalTimes.push_back(fTime);
    m_LogicalThreads.push_back(std::this_thread::get_id());
    m_LogicalPools.push_back(XTThreadPoolLocal::GetRunningPool());
    if (!m_strName.empty()) EventLog().push_back(m_strName + "@L");
    return m_fnLogical ? m_fnLogical(fTime) : m_fLogicalResult;
  }

  float GraphicalUpdate(float fTime) override {
    m_GraphicalTimes.push_back(fTime);
    if (!m_strName.empty()) EventLog().push_back(m_strName + "@G");
    return m_fGraphicalResult;
  }

  HRESULT OnMessage(Message* pMsg) override {
    m_Messages.push_back(pMsg->GetId());
    if (!m_strName.empty() && pMsg->GetId() == kMsgTaskDeath) EventLog().push_back(m_strName + "@death");
    const HRESULT hr = Base::OnMessage(pMsg);
    return m_hrMessageResult != 0 ? m_hrMessageResult : hr;
  }

  std::string m_strName;
  uint32_t m_uFlags;
  float m_fLogicalResult = BaseTask::kLogicUpdateDelay;
  float m_fGraphicalResult = BaseTask::kUpdateNextFrame;
  std::function<float(float)> m_fnLogical;
  HRESULT m_hrMessageResult = 0;
  std::vector<float> m_LogicalTimes;
  std::vector<std::thread::id> m_LogicalThreads;
  std::vector<const XTThreadPoolLocal*> m_LogicalPools;  // whose work each ran as
  std::vector<float> m_GraphicalTimes;
  std::vector<uint16_t> m_Messages;
};

using ProbeService = ProbeTask<Service>;
using ProbeLogicEntity = ProbeTask<LogicEntity>;
using ProbeEntity = ProbeTask<Entity>;

}  // namespace tasktest
