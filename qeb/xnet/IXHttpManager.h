// The HTTP manager's interface, as the task application drives it:
// initialise from a settings tree (may be null), a per-frame update with the
// step in whole milliseconds, shut down.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

inline constexpr GUID IID_IXHttpManager = {
    0xF877FD08, 0xE01C, 0x46D5, {0x8A, 0x2E, 0x93, 0x17, 0x5B, 0x7E, 0x49, 0x17}};

class IXHttpManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pSettings) = 0;
  virtual HRESULT Update(uint32_t uStepMs) = 0;
  virtual HRESULT Shutdown() = 0;
};
