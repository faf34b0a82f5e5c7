// The analytics manager's interface, as the task application drives it:
// initialise from a settings tree (may be null), a per-frame update with the
// frame step in seconds, shut down.
#pragma once

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

inline constexpr GUID IID_IXAnalyticsManager = {
    0x95B1E6C4, 0x2F83, 0x4A07, {0xBD, 0x69, 0x14, 0x7E, 0x0A, 0xC5, 0x38, 0xF2}};

class IXAnalyticsManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pSettings) = 0;
  virtual HRESULT Update(float fStep) = 0;
  virtual HRESULT Shutdown() = 0;
};
