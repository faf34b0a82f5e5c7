// XEventLog: a low-cost trace channel for development tools.
//
// Code names its events once (RegisterEvent turns a name into a 16-bit
// token) and then posts events as a token with optional bytes. A single
// receiver (installed by the development event-log pipe) gets every event at
// once; a time stamp is inserted automatically every 100 posts.
//
// The name registry works from the first registration until the process
// ends. Posting works only between the construction of the event log object
// and its Shutdown; in this program nothing builds that object unless a
// development tool does, so posts do nothing.
//
// Buffered record format (decoded by the flush; little-endian):
//   token   2 bytes  bit 15 set when data follows; bits 0-14 the token
//   length  1 byte   present when bit 15 is set; 0xFF: a 2-byte length follows
//   length  2 bytes  present when the length byte is 0xFF
//   data    length bytes
#pragma once

#include <cstdint>

// The receiver of the event log.
class IXLogEventCallback {
 public:
  virtual ~IXLogEventCallback() = default;
  // A token with bit 15 clear, the event's bytes (null for none) and their
  // number. The closing call is (0xFFFF, null, 0xDEAD).
  virtual void OnEvent(uint16_t uToken, const void* pData, uint32_t uLength) = 0;
};

class XEventLog {
 public:
  static constexpr uint32_t kMaxEventNames = 4096;
  static constexpr uint16_t kInvalidToken = 0xFFFF;
  static constexpr uint16_t kClosingToken = 0xFFFF;
  static constexpr uint32_t kClosingLength = 0xDEAD;
  static constexpr uint32_t kTimeStampInterval = 100;  // posts between time stamps
  static constexpr uint32_t kTimeStampRetry = 50;      // posts before the next try when < 3 ms passed

  // Writes the header, enables posting, reads the settings
  // "QEB.EventLog.Enable", "QEB.EventLog.BufferSize" and
  // "QEB.EventLog.UseHighMemory", registers the six built-in events and
  // posts "EventLog.Start".
  XEventLog();
  // Disables posting when this object enabled it.
  ~XEventLog();
  XEventLog(const XEventLog&) = delete;
  XEventLog& operator=(const XEventLog&) = delete;

  // The token of the name: the first equal registered name, else the next
  // token. The name is kept, not copied: it must live for the whole run.
  // More than 4096 names are reported and get kInvalidToken.
  static uint16_t RegisterEvent(const char* pszName);
  // The registered name; an unknown token is reported
  // ("uEventToken < s_LogData.m_uRegisteredEventCount") and gives null.
  static const char* GetEventName(uint16_t uEventToken);
  static uint32_t GetEventCount();

  // When posting is enabled: the pacing, then "EventLog.End" to the
  // receiver. Always: the closing call (0xFFFF, null, 0xDEAD) to the
  // receiver; then posting stops.
  static void Shutdown();
  // Installs the receiver (null removes it); the next post flushes first.
  static void SetCallback(IXLogEventCallback* pCallback);
  static IXLogEventCallback* GetCallback();
  static bool IsEnabled();

  // Delivers one event to the receiver (token with bit 15 cleared); the
  // suffix text, when given, is joined after the data.
  static void Post(uint16_t uToken, const void* pData, uint32_t uLength, const char* pszSuffix);

  // Each does nothing unless posting is enabled, and runs the time-stamp
  // pacing first.
  static void PostToken(uint16_t uToken);
  static void PostData(uint16_t uToken, const void* pData, uint32_t uLength);
  static void PostDataText(uint16_t uToken, const void* pData, uint32_t uLength, const char* pszText);
  static void Marker(const char* pszText);
  static void OpenBracket(const char* pszText);
  static void CloseBracket(const char* pszText);

  // Posts "EventLog.TimeStamp" with the 4-byte millisecond clock, stores it
  // and restarts the countdown.
  static void PostTimeStamp();
  // Stores a time stamp and restarts the countdown.
  static void SetTimeStamp(uint32_t uMilliseconds);
  // The millisecond clock of the time stamps: the engine's clock
  // (QebGetTimeMs) unless replaced (tools that replay a recording, tests).
  using Clock = uint32_t (*)();
  static void SetClock(Clock pfnClock);

  // Tokens of the built-in events (valid once an event log was built).
  static uint16_t GetStartToken();
  static uint16_t GetEndToken();
  static uint16_t GetMarkerToken();
  static uint16_t GetTimeStampToken();
  static uint16_t GetOpenBracketToken();
  static uint16_t GetCloseBracketToken();

  // Hands every complete record of the block to the receiver as (token,
  // data or null, length); a truncated record at the end is dropped.
  // Returns the number of bytes decoded.
  static uint32_t DecodeRecords(const uint8_t* pRecords, uint32_t uSize, IXLogEventCallback* pCallback);

  // The settings read at construction.
  int GetEnableSetting() const { return m_iEnable; }
  int GetBufferSizeSetting() const { return m_iBufferSize; }
  int GetUseHighMemorySetting() const { return m_iUseHighMemory; }
  const uint32_t* GetHeader() const { return m_auHeader; }

 private:
  static void Pace();

  uint32_t m_auHeader[4];
  int m_iEnable = 1;
  int m_iBufferSize = 65536;
  int m_iUseHighMemory = 1;
};
