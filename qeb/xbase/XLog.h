// Logging: the web of log streams built at engine start.
//
// Two log sets (A and B), each with a message, a warning and an error channel
// and a console stream. Every channel fans out to up to two targets: a log
// target (the process-wide null stream) and a debugger target (the
// time-stamped debugger stream). Code writes to eight prefixing log streams:
//
//   set A: message (no prefix), console, warning "***Warning : ", error "***Error   : "
//   set B: message "+ ", console "> ", warning "! ", error "* "
//
// The console streams write to standard output. The log mask chooses which
// channels also reach the debugger target:
//   0x01 A message, 0x02 A warning, 0x04 A error, 0x08 B message, 0x10 B error, 0x20 B warning
//
// The debugger stream writes to standard error in every build. The streams take no locks: lines written from several
// threads to one stream may interleave.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/StandardWrappers.h"

class IXSequentialStream;
class XEventLogStream;
class XLogChannelSet;
struct XAutoInitUnit;

// Log mask bits.
inline constexpr uint32_t kLogMaskAMessage = 0x01;
inline constexpr uint32_t kLogMaskAWarning = 0x02;
inline constexpr uint32_t kLogMaskAError = 0x04;
inline constexpr uint32_t kLogMaskBMessage = 0x08;
inline constexpr uint32_t kLogMaskBError = 0x10;
inline constexpr uint32_t kLogMaskBWarning = 0x20;
inline constexpr uint32_t kLogMaskDefault = 0x3F;

// Builds the web of streams (once; see the notes above) and writes the line
// "---------------- Start log @ <time>" to the debugger stream.
void QebLogStartup();
// Writes the same time line, then releases every stream and clears them.
void QebLogShutdown();
bool QebIsLogStarted();

class XDebug {
 public:
  // Starts logging unless it runs already.
  static void Initialise();
  // Stops logging.
  static void Shutdown();
};

// Stores the mask; when logging runs, applies it at once.
void QebSetLogMask(uint32_t uMask);
uint32_t QebGetLogMask();

// The two log sets (null while logging is down).
XLogChannelSet* QebGetLogChannelSet(uint32_t uSet);  // 0: set A, 1: set B

// The global log streams (null while logging is down).
XEventLogStream* QebLogMessageA();
XEventLogStream* QebLogConsoleA();
XEventLogStream* QebLogWarningA();
XEventLogStream* QebLogErrorA();
XEventLogStream* QebLogMessageB();
XEventLogStream* QebLogConsoleB();
XEventLogStream* QebLogWarningB();
XEventLogStream* QebLogErrorB();
// The global stream of a set by kind (XLogContext::Kind: message, console,
// warning, error).
XEventLogStream* QebGetLogStream(uint32_t uSet, uint32_t uKind);
// The stream beneath a global log stream of a set (the set's channel for
// message, warning and error, the console stream for the console); unit
// contexts write to it directly, bypassing the global stream's prefix.
IXSequentialStream* QebGetLogStreamBeneath(uint32_t uSet, uint32_t uKind);
// The stream a unit logs to: its own context's stream while the unit is
// initialised, else the global stream of the unit's log set.
XEventLogStream* QebGetUnitLogStream(const XAutoInitUnit* pUnit, uint32_t uKind);

// The time-debug stream, the debugger stream and the console stream.
IXSequentialStream* QebGetTimeDebugStream();
IXSequentialStream* QebGetDebuggerStream();
IXSequentialStream* QebGetConsoleStream();

// The event-log token of "Qeb.Log".
uint16_t QebGetLogEventToken();

// Writes a formatted line to a unit's log stream of the given kind.
void QebLogPrintf(const XAutoInitUnit* pUnit, uint32_t uKind, const char* pszFormat, ...) QEB_PRINTF_FORMAT(3, 4);

// The debug text entry point of engine, front-end and game code. It writes
// nothing unless a sink is installed (development tools and tests).
void QebDebugPrintf(uint32_t uChannel, const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
using QebDebugPrintfSink = void (*)(uint32_t uChannel, const char* pszText);
// Returns the previous sink.
QebDebugPrintfSink QebSetDebugPrintfSink(QebDebugPrintfSink pfnSink);
