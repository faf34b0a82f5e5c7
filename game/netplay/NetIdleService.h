// The common body of the network services that the game flow starts at
// boot and that have nothing to do in this build: no online platform is
// open, so no request, match, chat or news ever reaches them. Each polls
// once per logic tick, counts its polls, and says once in the log what it
// cannot do.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"

class NetIdleService : public Service {
 public:
  // pszLeastForm: the service's start-up log line.
  explicit NetIdleService(const char* pszLeastForm);

  float LogicalUpdate(float fTime) override;
  uint32_t GetPollCount() const { return m_uPolls; }

 private:
  uint32_t m_uPolls = 0;
};

// Writes a line to the program's log once per distinct text pointer.
void NetLogLeastFormOnce(const char* pszLine);
