/*
 * Turns printf-style calls into one formatted line and hands it on in a fixed order: engine check,
 * echo stream, then the Qt signal. The logging entries all end in LogV, so a change there reaches
 * every level. Message boxes take a separate path that depends on the shell's state. The echo
 * stream and the running flag belong to the file, not the instance, so they outlive
 * DestroyInstance.
 */
#include "shell/QtShell_Logging.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <ostream>

#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_App.h"

namespace {
// Borrowed, never deleted here: the stream must stay alive until another one or null is set.
std::ostream* g_pEcho = nullptr;
bool g_bEngineRunning = false;
}  // namespace

QtShell_Logging* QtShell_Logging::GetInstance() {
  if (s_pTheInstance == nullptr) s_pTheInstance = new QtShell_Logging;
  QEB_ASSERT(s_pTheInstance);
  return s_pTheInstance;
}

void QtShell_Logging::DestroyInstance() {
  delete s_pTheInstance;
  // Cleared so that a later GetInstance makes a new object; signal connections made to the old one
  // are gone.
  s_pTheInstance = nullptr;
}

void QtShell_Logging::SetEchoStream(std::ostream* pStream) { g_pEcho = pStream; }
void QtShell_Logging::SetEngineRunning(bool bRunning) { g_bEngineRunning = bRunning; }

void QtShell_Logging::LogV(int iLevel, const char* pszCategory, const char* pszFormat, va_list args) {
  const char* pszCat = pszCategory != nullptr ? pszCategory : "System";
  // Zeroed, so a null format logs an empty text; a 1500-byte message keeps its first 1023 bytes.
  char szQEBMessage[kMaxMessage + 1] = {};
  if (pszFormat != nullptr) std::vsnprintf(szQEBMessage, sizeof(szQEBMessage), pszFormat, args);
  // An error while the engine runs fails a check (always: the text is the report's).
  if (g_bEngineRunning && iLevel >= 40)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "0 && szQEBMessage");
  if (g_pEcho != nullptr) *g_pEcho << "[" << iLevel << "] " << pszCat << ": " << szQEBMessage << "\n" << std::flush;
  emit LogWrite(iLevel, QString::fromUtf8(pszCat), QString::fromUtf8(szQEBMessage));
}

void QtShell_Logging::Log(int iLevel, const char* pszCategory, const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  LogV(iLevel, pszCategory, pszFormat, args);
  va_end(args);
}

#define QTSHELL_LOG_LEVEL(n)                                                 \
  void QtShell_Logging::Log##n(const char* pszCategory, const char* pszFormat, ...) { \
    va_list args;                                                            \
    va_start(args, pszFormat);                                               \
    LogV(n, pszCategory, pszFormat, args);                                   \
    va_end(args);                                                            \
  }
QTSHELL_LOG_LEVEL(10)
QTSHELL_LOG_LEVEL(20)
QTSHELL_LOG_LEVEL(30)
QTSHELL_LOG_LEVEL(40)
QTSHELL_LOG_LEVEL(50)
#undef QTSHELL_LOG_LEVEL

void QtShell_Logging::LogAndShow(const char* pszCategory, const QString& text) {
  // Passed as an argument, so a percent sign in the text is not read as a format.
  Log(30, pszCategory, "%s", text.toUtf8().constData());
  ShowMessage(30, text);
}

bool QtShell_Logging::ShowMessage(int iLevel, const QString& text) {
  QtShell_App* pApp = QtShell_App::PeekInstance();
  if (pApp == nullptr || !pApp->IsShellReady() || QApplication::instance() == nullptr) return false;
  // Level 20 gives Information, 35 Warning, 40 Critical.
  const QMessageBox::Icon icon =
      iLevel < 30 ? QMessageBox::Information : (iLevel < 40 ? QMessageBox::Warning : QMessageBox::Critical);
  QMessageBox box(icon, QStringLiteral("Zarns"), text);
  // Blocks in a nested event loop until the box is closed.
  box.exec();
  return true;
}
