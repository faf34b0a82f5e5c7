// The input side of one telnet console service: the receive buffer, command
// lines cut at carriage returns with their editing and telnet negotiation
// removed, and single keys. No sockets: the telnet unit feeds it bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class TelnetInput {
 public:
  static constexpr uint32_t kBufferSize = 8192;        // usable bytes
  static constexpr uint32_t kMaxCommandLength = 255;   // bytes kept of one line

  // Room left in the buffer.
  uint32_t GetFreeSize() const { return kBufferSize - static_cast<uint32_t>(m_Buffer.size()); }
  bool IsEmpty() const { return m_Buffer.empty(); }
  bool HoldsByte(uint8_t uByte) const { return m_Buffer.find(static_cast<char>(uByte)) != std::string::npos; }

  // Appends what fits of the bytes; returns the count taken.
  uint32_t Append(const void* pData, uint32_t uSize);

  // Moves every complete line (ended by a carriage return) onto the command
  // queue; a line feed or zero byte that a client sends after the carriage
  // return is not part of the next line. Lines are cut to kMaxCommandLength;
  // a full buffer without a carriage return is discarded. Returns true when
  // data was cut or discarded.
  bool ExtractCommands();

  bool HasCommand() const { return !m_Commands.empty(); }
  // Removes the oldest command into rOut; false when there is none.
  bool PopCommand(std::string& rOut);

  // Takes one key: negotiation runs (250 .. 240, and 251..254 with the two
  // bytes after) are dropped; a run that is not complete yet stays and 0 is
  // returned. 0 when nothing is waiting.
  uint8_t TakeKey();

  void Clear();
  void ClearCommands() { m_Commands.clear(); }

  // Removes backspace editing and telnet negotiation from one line.
  static std::string RemoveControlSequences(const std::string& sLine);

 private:
  std::string m_Buffer;
  std::deque<std::string> m_Commands;
  bool m_bSkipLineEnd = false;
};
