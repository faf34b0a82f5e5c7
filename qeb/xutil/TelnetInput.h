// The input side of one telnet console service: the receive buffer (an
// engine circular buffer of 8192 usable bytes), command lines cut at
// carriage returns with their editing and telnet negotiation removed, and
// single keys. No sockets: the telnet unit feeds it bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class IXDataBuffer;

class TelnetInput {
 public:
  static constexpr uint32_t kBufferSize = 8192;       // usable bytes
  static constexpr uint32_t kMaxCommandLength = 255;  // bytes kept of one line

  // A new circular buffer (one reference for the caller), made by class id
  // when the root object manager knows the class, else from its record;
  // null when it cannot be made.
  static IXDataBuffer* CreateBuffer();

  TelnetInput();
  ~TelnetInput();
  TelnetInput(const TelnetInput&) = delete;
  TelnetInput& operator=(const TelnetInput&) = delete;

  // Room left in the buffer (0 when the buffer could not be made).
  uint32_t GetFreeSize() const;
  uint32_t GetUsedSize() const;
  bool IsEmpty() const { return GetUsedSize() == 0; }
  bool HoldsByte(uint8_t uByte) const { return Find(uByte, 0) >= 0; }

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

  // Empties the buffer (the command queue stays).
  void Clear();
  void ClearCommands() { m_Commands.clear(); }

  // Removes backspace editing and telnet negotiation from one line.
  static std::string RemoveControlSequences(const std::string& sLine);

 private:
  // Position of the first uByte at or after uFrom, or -1.
  int64_t Find(uint8_t uByte, uint32_t uFrom) const;
  // The byte at a position (which must be below the used count).
  uint8_t At(uint32_t uPosition) const;
  void Consume(uint32_t uSize);

  IXDataBuffer* m_pBuffer;
  std::deque<std::string> m_Commands;
  bool m_bSkipLineEnd = false;
};
