/*
 * Builds two sets of log streams at startup and takes them down at shutdown. A line given to
 * QebLogPrintf goes to a prefixing stream, from there to a channel of its set or to standard
 * output, and a channel copies it to the targets enabled for it. All this is file-wide state
 * without a lock; only the debug text sink is atomic. The global log streams exist between
 * QebLogStartup and QebLogShutdown, while the log mask can be stored at any time and takes effect
 * once logging runs.
 */
#include "qeb/xbase/XLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "qeb/stream/XFileSystemStream.h"
#include "qeb/stream/XMultiStream.h"
#include "qeb/stream/XNullStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XDebugOutStream.h"
#include "qeb/xbase/XEventLog.h"
#include "qeb/xbase/XLogChannelSet.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTempString.h"
#include "qeb/xbase/XTimeStream.h"
#include "qeb/xbase/XUnitContext.h"
#include "sys/base/SysClock.h"

namespace {

constexpr uint32_t kSetA = 0;
constexpr uint32_t kSetB = 1;
constexpr uint32_t kSetCount = 2;

XNullStream* l_pNullStream = nullptr;          // kept for its lifetime only
XDebugOutStream* l_pDebuggerStream = nullptr;  // the debugger output
XTimeStream* l_pTimeDebugStream = nullptr;     // time stamps in front of the debugger output
IXStream* l_pConsoleStream = nullptr;          // standard output
XLogChannelSet l_ChannelSets[kSetCount];
// Indexed by set, then by kind. An entry stays null when startup finds no stream to put beneath
// it.
XEventLogStream* l_apLogStreams[kSetCount][XLogContext::kKindCount] = {};
// Survives a shutdown, so a mask stored while logging is down is the one the next startup applies.
uint32_t l_uLogMask = kLogMaskDefault;
bool l_bLogStarted = false;
uint16_t l_uLogEventToken = 0;
std::atomic<QebDebugPrintfSink> l_pfnDebugPrintfSink{nullptr};

// Prefixes of the log streams by set and kind.
const char* const kPrefixes[kSetCount][XLogContext::kKindCount] = {
    {"", "", "***Warning : ", "***Error   : "},
    {"+ ", "> ", "! ", "* "},
};

// The mask rows, in the order in which they are applied.
struct MaskRow {
  uint32_t uBit;
  uint32_t uSet;
  uint32_t uChannel;
};
// Each bit governs one channel of one set. With a mask of 0x09 only the two message channels, 0x01
// and 0x08, reach the debugger target.
const MaskRow kMaskRows[] = {
    {kLogMaskBMessage, kSetB, XLogChannelSet::kChannelMessage},
    {kLogMaskBError, kSetB, XLogChannelSet::kChannelError},
    {kLogMaskBWarning, kSetB, XLogChannelSet::kChannelWarning},
    {kLogMaskAMessage, kSetA, XLogChannelSet::kChannelMessage},
    {kLogMaskAError, kSetA, XLogChannelSet::kChannelError},
    {kLogMaskAWarning, kSetA, XLogChannelSet::kChannelWarning},
};

// Switches every row on or off explicitly, so the result depends on the mask alone and not on what
// was enabled before. Each switch also rebuilds the target list of its channel.
void ApplyLogMask() {
  for (const MaskRow& row : kMaskRows) {
    if (l_uLogMask & row.uBit)
      l_ChannelSets[row.uSet].EnableTarget(row.uChannel, XLogChannelSet::kTargetDebugger);
    else
      l_ChannelSets[row.uSet].DisableTarget(row.uChannel, XLogChannelSet::kTargetDebugger);
  }
}

// The stream under a global log stream of a set: the set's channel for
// message, warning and error, the console stream for the console.
IXSequentialStream* StreamBeneath(uint32_t uSet, uint32_t uKind) {
  // Kinds and channels are numbered separately, hence the mapping. The result is null while the
  // channels do not exist, so callers have to expect that.
  switch (uKind) {
    case XLogContext::kMessage:
      return l_ChannelSets[uSet].GetChannel(XLogChannelSet::kChannelMessage);
    case XLogContext::kConsole:
      return l_pConsoleStream;
    case XLogContext::kWarning:
      return l_ChannelSets[uSet].GetChannel(XLogChannelSet::kChannelWarning);
    case XLogContext::kError:
      return l_ChannelSets[uSet].GetChannel(XLogChannelSet::kChannelError);
    default:
      return nullptr;
  }
}

// Writes straight to the debugger stream, so the line appears whatever the log mask says and
// without passing through the time-stamping stream.
void WriteTimeLine() {
  if (l_pDebuggerStream == nullptr) return;
  // Whole seconds for the calendar conversion: 1500 milliseconds become 1.
  const int64_t iNow = sys::WallClockMillis() / 1000;
  struct tm* pTime = QebGmtime(&iNow);
  XTempString<128> line;
  if (pTime != nullptr)
    line.Format("---------------- Start log @ %s", QebAsctime(pTime));
  else
    line.Format("---------------- Start log @ [gmtime returned NULL");
  const char* pszLine = line;
  l_pDebuggerStream->Write(pszLine, static_cast<uint32_t>(QebStrlen(pszLine)), nullptr);
}

// Gives up logging's reference to a stream whose policy does not destroy it,
// and frees it when nobody else holds it any more. A stream still held (by
// a unit context that outlived logging) is left to its holders.
template <class T>
void DestroyOwnedStream(T*& pStream) {
  if (pStream == nullptr) return;
  if (pStream->Release() == 0) delete pStream;
  // The parameter is a reference, so this clears the caller's own variable or table entry.
  pStream = nullptr;
}

}  // namespace

IXSequentialStream* QebGetLogStreamBeneath(uint32_t uSet, uint32_t uKind) {
  return uSet < kSetCount ? StreamBeneath(uSet, uKind) : nullptr;
}

void QebLogStartup() {
  // A second call while logging runs changes nothing and writes no second time line.
  if (l_bLogStarted) return;

  // 1. The null, debugger and time-debug streams.
  l_pNullStream = XNullStream::Create();
  if (l_pNullStream != nullptr) l_pNullStream->AddRef();
  l_pDebuggerStream = new XDebugOutStream();
  l_pDebuggerStream->AddRef();
  l_pTimeDebugStream = new XTimeStream(l_pDebuggerStream);
  l_pTimeDebugStream->AddRef();
  QEB_ASSERT(l_pDebuggerStream && "NULL DebuggerStream");
  QEB_ASSERT(l_pTimeDebugStream && "NULL TimeDebugStream");

  // 2. The console over standard output.
  l_pConsoleStream = QebCreateFileSystemStream(stdout);

  // 3. The event name of log lines.
  l_uLogEventToken = XEventLog::RegisterEvent("Qeb.Log");

  // 4. and 5. The targets and the channels of both sets.
  for (XLogChannelSet& set : l_ChannelSets) {
    // The targets come before Initialise, which attaches the log target to each channel as it
    // creates it.
    set.SetTarget(XLogChannelSet::kTargetLog, StaticNullStream::GetInstance());
    set.SetTarget(XLogChannelSet::kTargetDebugger, l_pTimeDebugStream);
    set.Initialise();
  }
  // 6. The message channels also reach the debugger.
  for (XLogChannelSet& set : l_ChannelSets)
    set.EnableTarget(XLogChannelSet::kChannelMessage, XLogChannelSet::kTargetDebugger);

  // 7. The eight log streams.
  for (uint32_t uSet = 0; uSet < kSetCount; ++uSet) {
    for (uint32_t uKind = 0; uKind < XLogContext::kKindCount; ++uKind) {
      // The channels and the console stream must exist by now, otherwise the entry would stay null
      // for the whole run.
      IXSequentialStream* pBeneath = StreamBeneath(uSet, uKind);
      if (pBeneath == nullptr) continue;
      XEventLogStream* pStream = new XEventLogStream(pBeneath);
      pStream->AddRef();
      *pStream = XString(kPrefixes[uSet][uKind]);
      l_apLogStreams[uSet][uKind] = pStream;
    }
  }

  // 8. Started: the stored mask applies.
  l_bLogStarted = true;
  // Has the last word over step 6: when a message bit is clear in the mask, that message channel
  // loses the debugger target again.
  ApplyLogMask();

  // 9. The first line.
  WriteTimeLine();
}

void QebLogShutdown() {
  if (!l_bLogStarted) return;
  // Comes first because the line needs the debugger stream, which is released below.
  WriteTimeLine();
  // The log streams go before the channels they write to; destroying one gives back its reference
  // on the stream beneath.
  for (auto& streams : l_apLogStreams)
    for (XEventLogStream*& pStream : streams) DestroyOwnedStream(pStream);
  // Must precede the release of the time-debug stream. Each set holds a reference on it as a
  // target, so with the sets still up its count could not reach 0 and it would not be deleted.
  for (XLogChannelSet& set : l_ChannelSets) set.Shutdown();
  DestroyOwnedStream(l_pTimeDebugStream);
  if (l_pNullStream != nullptr) {
    l_pNullStream->Release();
    l_pNullStream = nullptr;
  }
  if (l_pConsoleStream != nullptr) {
    l_pConsoleStream->Release();
    l_pConsoleStream = nullptr;
  }
  if (l_pDebuggerStream != nullptr) {
    l_pDebuggerStream->Release();
    l_pDebuggerStream = nullptr;
  }
  l_bLogStarted = false;
}

bool QebIsLogStarted() { return l_bLogStarted; }

void XDebug::Initialise() { QebLogStartup(); }

void XDebug::Shutdown() { QebLogShutdown(); }

void QebSetLogMask(uint32_t uMask) {
  l_uLogMask = uMask;
  if (l_bLogStarted) ApplyLogMask();
}

uint32_t QebGetLogMask() { return l_uLogMask; }

XLogChannelSet* QebGetLogChannelSet(uint32_t uSet) {
  // The set objects are static and exist at all times, so the flag is what makes them unavailable
  // while logging is down.
  return (l_bLogStarted && uSet < kSetCount) ? &l_ChannelSets[uSet] : nullptr;
}

XEventLogStream* QebGetLogStream(uint32_t uSet, uint32_t uKind) {
  if (uSet >= kSetCount || uKind >= XLogContext::kKindCount) return nullptr;
  return l_apLogStreams[uSet][uKind];
}

XEventLogStream* QebLogMessageA() { return QebGetLogStream(kSetA, XLogContext::kMessage); }
XEventLogStream* QebLogConsoleA() { return QebGetLogStream(kSetA, XLogContext::kConsole); }
XEventLogStream* QebLogWarningA() { return QebGetLogStream(kSetA, XLogContext::kWarning); }
XEventLogStream* QebLogErrorA() { return QebGetLogStream(kSetA, XLogContext::kError); }
XEventLogStream* QebLogMessageB() { return QebGetLogStream(kSetB, XLogContext::kMessage); }
XEventLogStream* QebLogConsoleB() { return QebGetLogStream(kSetB, XLogContext::kConsole); }
XEventLogStream* QebLogWarningB() { return QebGetLogStream(kSetB, XLogContext::kWarning); }
XEventLogStream* QebLogErrorB() { return QebGetLogStream(kSetB, XLogContext::kError); }

XEventLogStream* QebGetUnitLogStream(const XAutoInitUnit* pUnit, uint32_t uKind) {
  // Without a unit the text goes to set B. With one, the stream of its context wins if there is
  // one; otherwise m_uChannelSet decides, 0 for set A and any other value for set B.
  if (pUnit == nullptr) return QebGetLogStream(kSetB, uKind);
  if (const XUnitContext* pContext = dynamic_cast<const XUnitContext*>(pUnit->m_pHook))
    if (XEventLogStream* pStream = pContext->GetStream(uKind)) return pStream;
  return QebGetLogStream(pUnit->m_uChannelSet != 0 ? kSetB : kSetA, uKind);
}

IXSequentialStream* QebGetTimeDebugStream() { return l_pTimeDebugStream; }
IXSequentialStream* QebGetDebuggerStream() { return l_pDebuggerStream; }
IXSequentialStream* QebGetConsoleStream() { return l_pConsoleStream; }

uint16_t QebGetLogEventToken() { return l_uLogEventToken; }

void QebLogPrintf(const XAutoInitUnit* pUnit, uint32_t uKind, const char* pszFormat, ...) {
  XEventLogStream* pStream = QebGetUnitLogStream(pUnit, uKind);
  // Text is dropped silently when there is no stream, for example before startup.
  if (pStream == nullptr || pszFormat == nullptr) return;
  va_list args;
  va_start(args, pszFormat);
  pStream->GetTextStream().PrintfV(pszFormat, args);
  va_end(args);
}

void QebDebugPrintf(uint32_t uChannel, const char* pszFormat, ...) {
  // Loaded once, so the test and the call below use the same sink even when another thread swaps
  // it in between.
  QebDebugPrintfSink pfnSink = l_pfnDebugPrintfSink.load();
  if (pfnSink == nullptr || pszFormat == nullptr) return;
  va_list args;
  va_start(args, pszFormat);
  XString strText;
  strText.FormatV(pszFormat, args);
  va_end(args);
  // The text belongs to strText and is gone when this function returns; a sink that needs it
  // longer has to copy it.
  pfnSink(uChannel, strText);
}

QebDebugPrintfSink QebSetDebugPrintfSink(QebDebugPrintfSink pfnSink) { return l_pfnDebugPrintfSink.exchange(pfnSink); }
