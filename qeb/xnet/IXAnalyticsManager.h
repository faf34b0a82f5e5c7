// The analytics manager's interface, as the task application drives it:
// initialise from a settings tree (may be null), a per-frame update with the
// frame step in seconds, the display's resolution when it changes, shut
// down.
#pragma once

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

inline constexpr GUID IID_IXAnalyticsManager = {
    0x441AFB3D, 0x78F7, 0x46B2, {0x97, 0x58, 0x19, 0xE6, 0x40, 0xC8, 0x23, 0x38}};

class IXAnalyticsManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pSettings) = 0;
  virtual HRESULT Update(float fStep) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT ReportResolution(int32_t iWidth, int32_t iHeight) = 0;
};
