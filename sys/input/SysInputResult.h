// Result codes of the input layer, in the HRESULT style of the rest of the
// program (negative = failure). The values are the ones the engine's device
// code has always tested for, so a lost device reads the same everywhere.
#pragma once

#include "sys/base/SysTypes.h"

namespace sys {

constexpr HRESULT kInputOk = 0;
// The device was taken away (focus moved to another window); acquire again.
constexpr HRESULT kInputLost = SysResult(0x8007001Eu);
// The device is not acquired (the window is not in the foreground).
constexpr HRESULT kInputNotAcquired = SysResult(0x8007000Cu);
// The device was unplugged.
constexpr HRESULT kInputUnplugged = SysResult(0x80040209u);
// The device cannot do this (no rumble motor, no such control).
constexpr HRESULT kInputUnsupported = SysResult(0x80004001u);
// Generic failure (bad argument, subsystem not started).
constexpr HRESULT kInputFail = SysResult(0x80004005u);

}  // namespace sys
