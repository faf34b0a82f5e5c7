/*
 * Hands trace events to one receiver, synchronously and on the thread that posts them. The Post
 * variants and the text calls check that a log is enabled, let Pace insert a time stamp when one
 * is due, and then go through Post, which does the delivery. The log state is shared by the whole
 * process: a mutex guards the name table, while the receiver, the clock and the enabled pointer
 * are atomics. The countdown and the buffer positions have neither protection. A receiver must be
 * installed before the log is built if it is to see the start event.
 */
#include "qeb/xbase/XEventLog.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XConfigDb.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace {

// The state record of the event log.
struct LogData {
  std::atomic<XEventLog*> pEnabled{nullptr};  // posts do nothing while null
  // Set by SetCallback, so that the next Post drains buffered records to the new receiver before
  // its own event.
  bool bFlushPending = false;
  // The ring buffer: nothing allocates it in this program, every event is
  // delivered directly; the flush decodes whatever lies between the read and
  // the write position.
  uint8_t* pBuffer = nullptr;
  uint32_t uBufferSize = 0;
  uint32_t uWrapPosition = 0;
  uint8_t* pReadPosition = nullptr;
  uint32_t m_uRegisteredEventCount = 0;
  const char** ppNames = nullptr;
  uint8_t* pWritePosition = nullptr;
  const char* apNameTable[XEventLog::kMaxEventNames] = {};
};

// Constant initialisation makes the table usable by static initialisers elsewhere that register
// names before main.
constinit LogData s_LogData;
std::mutex s_RegistryLock;

uint16_t s_uStartToken = 0;
uint16_t s_uEndToken = 0;
uint16_t s_uMarkerToken = 0;
uint16_t s_uTimeStampToken = 0;
uint16_t s_uOpenBracketToken = 0;
uint16_t s_uCloseBracketToken = 0;

std::atomic<IXLogEventCallback*> s_pCallback{nullptr};
std::atomic<XEventLog::Clock> s_pfnClock{nullptr};
uint32_t s_uLastTimeStamp = 0;
uint32_t s_uTimeStampCountdown = XEventLog::kTimeStampInterval;

uint32_t Now() {
  XEventLog::Clock pfnClock = s_pfnClock.load();
  // A 32-bit millisecond count wraps after about 49.7 days; Pace allows for that.
  return pfnClock != nullptr ? pfnClock() : static_cast<uint32_t>(QebGetTimeMs());
}

void Flush(IXLogEventCallback* pCallback) {
  if (s_LogData.pReadPosition != nullptr && s_LogData.pWritePosition > s_LogData.pReadPosition)
    XEventLog::DecodeRecords(s_LogData.pReadPosition,
                             static_cast<uint32_t>(s_LogData.pWritePosition - s_LogData.pReadPosition), pCallback);
  // Both positions meet even when decoding stopped at a truncated record, so such a tail is not
  // tried again.
  s_LogData.pReadPosition = s_LogData.pWritePosition;
  s_LogData.bFlushPending = false;
}

void PostTime(uint32_t uNow) {
  // Lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
  uint8_t bytes[4] = {static_cast<uint8_t>(uNow), static_cast<uint8_t>(uNow >> 8), static_cast<uint8_t>(uNow >> 16),
                      static_cast<uint8_t>(uNow >> 24)};
  // Post does not call Pace, so a time stamp neither counts as a post nor triggers another one.
  XEventLog::Post(s_uTimeStampToken, bytes, sizeof(bytes), nullptr);
  s_uLastTimeStamp = uNow;
  s_uTimeStampCountdown = XEventLog::kTimeStampInterval;
}

void PostText(uint16_t uToken, const char* pszText) {
  if (!XEventLog::IsEnabled()) return;
  const size_t nLength = QebStrlen(pszText);  // reports a null text
  // The length leaves out the terminating zero, and a null text still posts the event, with no
  // data.
  XEventLog::PostData(uToken, pszText, static_cast<uint32_t>(pszText != nullptr ? nLength : 0));
}

}  // namespace

XEventLog::XEventLog() {
  m_auHeader[0] = 0xBEEF1024u;
  m_auHeader[1] = 0xDEAFBABEu;
  m_auHeader[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&s_LogData.pBuffer));
  m_auHeader[3] = 0x98761234u;
  s_LogData.pEnabled.store(this);
  QebConfigGetInt("QEB.EventLog.Enable", &m_iEnable);
  QebConfigGetInt("QEB.EventLog.BufferSize", &m_iBufferSize);
  QebConfigGetInt("QEB.EventLog.UseHighMemory", &m_iUseHighMemory);
  s_LogData.pBuffer = nullptr;
  s_LogData.uBufferSize = 0;
  s_LogData.uWrapPosition = 0;
  s_LogData.pReadPosition = nullptr;
  s_LogData.pWritePosition = nullptr;
  // The tokens depend on what was registered earlier, so they need not start at 0. Building a
  // second log finds the same names and gets the same tokens.
  s_uStartToken = RegisterEvent("EventLog.Start");
  s_uEndToken = RegisterEvent("EventLog.End");
  s_uMarkerToken = RegisterEvent("EventLog.Marker");
  s_uTimeStampToken = RegisterEvent("EventLog.TimeStamp");
  s_uOpenBracketToken = RegisterEvent("EventLog.OpenBracket");
  s_uCloseBracketToken = RegisterEvent("EventLog.CloseBracket");
  PostToken(s_uStartToken);
}

XEventLog::~XEventLog() {
  // The exchange clears the pointer only if it still names this object, so a log built later stays
  // enabled. It needs a local copy because a failed exchange overwrites the expected value.
  XEventLog* pSelf = this;
  s_LogData.pEnabled.compare_exchange_strong(pSelf, nullptr);
}

uint16_t XEventLog::RegisterEvent(const char* pszName) {
  std::lock_guard<std::mutex> lock(s_RegistryLock);
  // Tokens are table positions. With only the six built-in names present, a new name gets 6, and
  // registering it again returns 6. The limit of 4096 keeps valid tokens clear of bit 15 and of
  // kInvalidToken.
  for (uint32_t i = 0; i < s_LogData.m_uRegisteredEventCount; ++i)
    if (QebStrcmp(s_LogData.apNameTable[i], pszName) == 0) return static_cast<uint16_t>(i);
  if (s_LogData.m_uRegisteredEventCount >= kMaxEventNames) {
    // The registry lock is held during the report and is not recursive, so a report handler must
    // not call back into the registry.
    QEB_REPORT("s_LogData.m_uRegisteredEventCount < 4096");
    return kInvalidToken;
  }
  s_LogData.ppNames = s_LogData.apNameTable;
  s_LogData.apNameTable[s_LogData.m_uRegisteredEventCount] = pszName;
  return static_cast<uint16_t>(s_LogData.m_uRegisteredEventCount++);
}

const char* XEventLog::GetEventName(uint16_t uEventToken) {
  std::lock_guard<std::mutex> lock(s_RegistryLock);
  if (!(uEventToken < s_LogData.m_uRegisteredEventCount)) {
    QEB_REPORT("uEventToken < s_LogData.m_uRegisteredEventCount");
    return nullptr;
  }
  return s_LogData.apNameTable[uEventToken];
}

uint32_t XEventLog::GetEventCount() {
  std::lock_guard<std::mutex> lock(s_RegistryLock);
  return s_LogData.m_uRegisteredEventCount;
}

bool XEventLog::IsEnabled() { return s_LogData.pEnabled.load() != nullptr; }

void XEventLog::Shutdown() {
  IXLogEventCallback* pCallback = s_pCallback.load();
  if (IsEnabled()) {
    Pace();
    // The end event has to go out before the positions and the enabled pointer are cleared below.
    Post(s_uEndToken, nullptr, 0, nullptr);
  }
  // Calls the receiver directly, because Post would mask 0xFFFF down to 0x7FFF. The receiver stays
  // installed, so a second Shutdown sends the closing call again.
  if (pCallback != nullptr) pCallback->OnEvent(kClosingToken, nullptr, kClosingLength);
  s_LogData.pWritePosition = nullptr;
  s_LogData.pReadPosition = nullptr;
  s_LogData.pBuffer = nullptr;
  s_LogData.uBufferSize = 0;
  s_LogData.pEnabled.store(nullptr);
}

void XEventLog::SetCallback(IXLogEventCallback* pCallback) {
  s_pCallback.store(pCallback);
  s_LogData.bFlushPending = true;
}

IXLogEventCallback* XEventLog::GetCallback() { return s_pCallback.load(); }

void XEventLog::Post(uint16_t uToken, const void* pData, uint32_t uLength, const char* pszSuffix) {
  // Loaded once, so that replacing the receiver during the call cannot turn the pointer null
  // halfway. This function checks for a receiver but not whether a log is enabled.
  IXLogEventCallback* pCallback = s_pCallback.load();
  if (pCallback == nullptr) return;
  if (s_LogData.bFlushPending) Flush(pCallback);
  const uint16_t uDelivered = static_cast<uint16_t>(uToken & 0x7FFFu);
  if (pszSuffix == nullptr) {
    // The receiver gets the poster's own pointer here and a temporary buffer in the joined case
    // below, so it must copy whatever it wants to keep.
    pCallback->OnEvent(uDelivered, pData, uLength);
    return;
  }
  const size_t nSuffix = QebStrlen(pszSuffix);
  // The vector starts zeroed, so a null pData with a nonzero length is delivered as zero bytes.
  // Four data bytes and the suffix "ab" give 6 bytes, without a terminator.
  std::vector<uint8_t> joined(uLength + nSuffix);
  if (uLength != 0 && pData != nullptr) std::memcpy(joined.data(), pData, uLength);
  if (nSuffix != 0) std::memcpy(joined.data() + uLength, pszSuffix, nSuffix);
  pCallback->OnEvent(uDelivered, joined.empty() ? nullptr : joined.data(), static_cast<uint32_t>(joined.size()));
}

void XEventLog::Pace() {
  // Starting from 100, the hundredth call reaches 0 and the stamp goes out ahead of that call's
  // event. Both paths below must reset the countdown, or the next decrement would wrap to
  // 0xFFFFFFFF.
  if (--s_uTimeStampCountdown != 0) return;
  const uint32_t uNow = Now();
  // Unsigned subtraction survives a clock wrap: a last stamp of 0xFFFFFFFF and a time of 2 give 3,
  // which is enough for a new stamp.
  if (uNow - s_uLastTimeStamp < 3) {
    s_uTimeStampCountdown = kTimeStampRetry;
    return;
  }
  PostTime(uNow);
}

void XEventLog::PostToken(uint16_t uToken) {
  if (!IsEnabled()) return;
  Pace();
  Post(uToken, nullptr, 0, nullptr);
}

void XEventLog::PostData(uint16_t uToken, const void* pData, uint32_t uLength) {
  if (!IsEnabled()) return;
  Pace();
  Post(uToken, pData, uLength, nullptr);
}

void XEventLog::PostDataText(uint16_t uToken, const void* pData, uint32_t uLength, const char* pszText) {
  if (!IsEnabled()) return;
  Pace();
  Post(uToken, pData, uLength, pszText);
}

void XEventLog::Marker(const char* pszText) { PostText(s_uMarkerToken, pszText); }
void XEventLog::OpenBracket(const char* pszText) { PostText(s_uOpenBracketToken, pszText); }
void XEventLog::CloseBracket(const char* pszText) { PostText(s_uCloseBracketToken, pszText); }

// Goes around the enabled check and the pacing, so an installed receiver gets the stamp even while
// no log is enabled.
void XEventLog::PostTimeStamp() { PostTime(Now()); }

void XEventLog::SetClock(Clock pfnClock) { s_pfnClock.store(pfnClock); }

void XEventLog::SetTimeStamp(uint32_t uMilliseconds) {
  s_uLastTimeStamp = uMilliseconds;
  s_uTimeStampCountdown = kTimeStampInterval;
}

// Until a log has been built these getters return 0, which may also be the token of another
// registered name.
uint16_t XEventLog::GetStartToken() { return s_uStartToken; }
uint16_t XEventLog::GetEndToken() { return s_uEndToken; }
uint16_t XEventLog::GetMarkerToken() { return s_uMarkerToken; }
uint16_t XEventLog::GetTimeStampToken() { return s_uTimeStampToken; }
uint16_t XEventLog::GetOpenBracketToken() { return s_uOpenBracketToken; }
uint16_t XEventLog::GetCloseBracketToken() { return s_uCloseBracketToken; }

// Traced on 05 80 02 41 42: the word 0x8005 means token 5 with data, the length is 2, the receiver
// gets 41 42, and 5 is returned. A null receiver just measures the complete records.
uint32_t XEventLog::DecodeRecords(const uint8_t* pRecords, uint32_t uSize, IXLogEventCallback* pCallback) {
  uint32_t uPos = 0;
  // uPos moves past whole records only and stays at or below uSize, so the unsigned subtraction
  // cannot wrap. On a truncated record the result is the offset where that record starts.
  while (pRecords != nullptr && uSize - uPos >= 2) {
    uint32_t uNext = uPos;
    const uint16_t uWord = static_cast<uint16_t>(pRecords[uNext] | (pRecords[uNext + 1] << 8));
    uNext += 2;
    uint32_t uLength = 0;
    if (uWord & 0x8000u) {
      if (uSize - uNext < 1) break;
      uLength = pRecords[uNext++];
      // 0xFF is an escape, so a length of exactly 255 needs the long form FF FF 00.
      if (uLength == 0xFF) {
        if (uSize - uNext < 2) break;
        uLength = static_cast<uint32_t>(pRecords[uNext] | (pRecords[uNext + 1] << 8));
        uNext += 2;
      }
    }
    if (uSize - uNext < uLength) break;  // truncated: the rest is dropped
    if (pCallback != nullptr)
      pCallback->OnEvent(static_cast<uint16_t>(uWord & 0x7FFFu), uLength != 0 ? pRecords + uNext : nullptr, uLength);
    uPos = uNext + uLength;
  }
  return uPos;
}
