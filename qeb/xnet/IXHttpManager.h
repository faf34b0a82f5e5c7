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
    0x0E4C7A95, 0xB3D1, 0x4F26, {0x9A, 0x58, 0x6C, 0x21, 0xE7, 0x40, 0xD9, 0x1B}};

class IXHttpManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pSettings) = 0;
  virtual HRESULT Update(uint32_t uStepMs) = 0;
  virtual HRESULT Shutdown() = 0;
};
