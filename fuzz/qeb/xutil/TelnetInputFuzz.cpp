// Bytes typed by a telnet client into a console service.
//
// The input is fed in pieces whose sizes come from the data itself; after
// each piece, commands are extracted and, by a flag byte, keys taken. The
// checks: the buffer never holds more than its size, no command is longer
// than the cut, and no command keeps a backspace.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/xutil/TelnetInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  TelnetInput input;
  const bool bKeys = (pData[0] & 1) != 0;
  size_t i = 1;
  while (i < uSize) {
    size_t piece = 1 + pData[i] % 64;
    ++i;
    if (piece > uSize - i) piece = uSize - i;
    input.Append(pData + i, static_cast<uint32_t>(piece));
    i += piece;
    if (input.GetFreeSize() > TelnetInput::kBufferSize) std::abort();
    input.ExtractCommands();
    if (bKeys) input.TakeKey();
    std::string command;
    while (input.PopCommand(command)) {
      if (command.size() > TelnetInput::kMaxCommandLength) std::abort();
      if (command.find('\x08') != std::string::npos) std::abort();
    }
  }
  return 0;
}
