// Bytes typed by a telnet client into a console service.
//
// The input is fed in pieces whose sizes come from the data itself; after
// each piece, commands are extracted and, by a flag byte, keys taken. The
// checks: the buffer never holds more than its size (free and used bytes
// always add up to it, across the ring's wrap), no carriage return is left
// behind after extraction, no command is longer than the cut, and no
// command keeps a backspace.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xutil/TelnetInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  TelnetInput input;
  const bool bKeys = (pData[0] & 1) != 0;
  // The data is fed several times over, so that the ring buffer wraps.
  const size_t uPasses = 1 + (2 * TelnetInput::kBufferSize) / uSize;
  for (size_t uPass = 0; uPass < uPasses && uPass < 4; ++uPass) {
    size_t i = 1;
    while (i < uSize) {
      size_t piece = 1 + pData[i] % 64;
      ++i;
      if (piece > uSize - i) piece = uSize - i;
      input.Append(pData + i, static_cast<uint32_t>(piece));
      i += piece;
      if (input.GetFreeSize() > TelnetInput::kBufferSize) std::abort();
      if (input.GetFreeSize() + input.GetUsedSize() != TelnetInput::kBufferSize) std::abort();
      input.ExtractCommands();
      if (input.HoldsByte('\r')) std::abort();
      if (bKeys) input.TakeKey();
      std::string command;
      while (input.PopCommand(command)) {
        if (command.size() > TelnetInput::kMaxCommandLength) std::abort();
        if (command.find('\x08') != std::string::npos) std::abort();
      }
    }
  }
  return 0;
}
