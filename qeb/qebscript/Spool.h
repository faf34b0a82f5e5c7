// The error spool of the script and data-file code.
//
// Every failure message of tokens, data trees, the lexer and the script
// system is recorded here as formatted text, in a bounded list of 64
// messages that a tool or console may read. Failures and warnings also go
// to the program's log through the engine's error callback
// (QebErrorCallback), one line each, the message's line breaks flattened;
// a reader that knows more (the file's full path) holds them and reports
// one line of its own.
//
// Levels: 0 failure, 1 warning, 2 recorded, 3 and above not recorded,
// 4 continuation of the previous message (recorded exactly when the
// previous message that was not a continuation was).
#pragma once

#include <cstdint>

class XString;

namespace QebScript {

enum SpoolLevel : int32_t {
  kSpool_Failure = 0,
  kSpool_Warning = 1,
  kSpool_Recorded = 2,
  kSpool_Quiet = 3,
  kSpool_Continuation = 4,
};

// Number of recorded messages, 0 to 64.
extern uint32_t g_SpoolCount;

class Spool {
 public:
  static constexpr uint32_t kMaxMessages = 64;
  static constexpr uint32_t kMessageBufferSize = 1024;

  // printf-style; the format is always a constant of the code, never text
  // from data.
  static void Report(int32_t nLevel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

  static void Start();
  static void Stop();

  static uint32_t GetCount();
  // A copy of message nIndex (asserts the index is below the count).
  static XString Get(uint32_t nIndex);
  static bool IsFull();

  // Holds this thread's forwarding to the program's log (nests); the held
  // lines are collected instead of being sent.
  static void HoldForwarding();
  // Ends one hold and returns the lines held since the outermost hold,
  // flattened and joined by "; " (empty when none). Nothing is sent.
  static XString ReleaseForwarding();
  // Sends one line to the program's log at a failure or warning level.
  static void Forward(int32_t nLevel, const char* pszText);
};

}  // namespace QebScript
