// The common body of the network services that the game flow starts at
// boot and that have nothing to do in this build: no online platform is
// open, so no request, match, chat or news ever reaches them. Each polls
// once per logic tick, counts its polls, and says once in the log what it
// cannot do.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebAssert.h"

class NetIdleService : public Service {
 public:
  // pszLeastForm: the service's start-up log line (null: a service that
  // is whole has none).
  explicit NetIdleService(const char* pszLeastForm);

  float LogicalUpdate(float fTime) override;
  uint32_t GetPollCount() const { return m_uPolls; }

 private:
  uint32_t m_uPolls = 0;
};

// Writes a line to the program's log once per distinct text pointer
// (nothing for null).
void NetLogLeastFormOnce(const char* pszLine);
// Writes a line to the program's log.
void NetLogLine(const char* pszLine);
// Where those lines go: the program installs its log at start-up; without
// a sink they go to the engine's log.
using NetLogSink = void (*)(const char* pszLine);
void SetNetLogSink(NetLogSink pfnSink);

// A service of which one instance exists at a time (GetInstance); a second
// one is reported as "c_pTheInstance == 0" under the class's name and
// replaces the first as the instance.
template <typename T>
class NetSingleService : public NetIdleService {
 public:
  static T* GetInstance() { return static_cast<T*>(c_pTheInstance); }

 protected:
  NetSingleService(const char* pszName, const char* pszLeastForm) : NetIdleService(pszLeastForm) {
    if (c_pTheInstance != nullptr) QebAssertFailed(pszName, __LINE__, "c_pTheInstance == 0");
    c_pTheInstance = this;
  }
  ~NetSingleService() override {
    if (c_pTheInstance == this) c_pTheInstance = nullptr;
  }

 private:
  // Kept as the base: the derived part does not exist yet while the base
  // is constructed.
  static inline NetSingleService* c_pTheInstance = nullptr;
};
