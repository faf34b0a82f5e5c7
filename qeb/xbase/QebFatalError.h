// Fatal errors and the update gate.
//
// QebFatalError ends the program, or hands the error to the handler the
// application installed, when engine code meets a condition it cannot go on
// from. The update gate lets the per-frame work of the render manager, the
// audio manager and the movie player be shut off as a whole:
//
//   void* pToken;
//   if (SUCCEEDED(QebUpdateGateEnter(&pToken))) { ...frame work...; QebUpdateGateLeave(pToken); }
//
// Whoever shuts the work off calls QebUpdateGateClose and waits until
// QebUpdateGateIsIdle; from then on nobody enters. The gate, once closed,
// stays closed.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

struct QebFatalErrorInfo {
  const char* pszMessage;
  uint32_t uCode;
};

using QebFatalErrorHandler = void (*)(const QebFatalErrorInfo* pInfo);

// The exit code of a fatal error without a handler.
inline constexpr int kQebFatalErrorExitCode = 999;

// Writes "FATAL ERROR: %s (%08x)\n" to the debug output, then calls the
// handler and returns, or without a handler ends the process at once with
// exit code 999.
void QebFatalError(const char* pszMessage, uint32_t uCode);
void QebRaiseFatalError(const QebFatalErrorInfo* pInfo);
// Replaces the handler (null: none). Returns the previous one.
QebFatalErrorHandler QebSetFatalErrorHandler(QebFatalErrorHandler pfnHandler);

// E_FAIL (token untouched) when the gate is closed; otherwise sets *ppToken
// to null, counts the caller in and returns S_OK.
HRESULT QebUpdateGateEnter(void** ppToken);
// Counts the caller out.
void QebUpdateGateLeave(void* pToken);
void QebUpdateGateClose();
// True when the gate is closed and nobody is inside.
bool QebUpdateGateIsIdle();
