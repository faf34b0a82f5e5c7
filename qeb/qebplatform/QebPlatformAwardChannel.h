// What the achievement award queue and the awarders send their requests
// through: pages made by form name, sent as requests whose gophers bring
// the answers, the configured retry delay and the engine clock. The portal
// is the channel of the program. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/xbase/QebTimer.h"

namespace QebPlatform {

class AwardChannel {
 public:
  virtual ~AwardChannel() = default;
  // A new page of the form; null when the channel cannot make one.
  virtual ImplPtr<DataPageImpl> CreateAwardPage(const char* pszForm) = 0;
  // Sends the page as a request (the handle is emptied); the gopher of its
  // answer, or null when nothing could be sent.
  virtual ImplPtr<GopherImpl> SendAwardPage(ImplPtr<DataPageImpl>& page) = 0;
  // The award retry delay in milliseconds as the switch reads it, and as
  // the configuration's "?player_award_retry_delay" gives it; 0 when not
  // configured.
  virtual uint32_t GetSwitchAwardRetryDelay() const = 0;
  virtual uint32_t GetConfigAwardRetryDelay() const = 0;
  // Seconds on the engine clock.
  virtual float GetAwardTime() const { return QebGetTimeSeconds(); }
};

}  // namespace QebPlatform
