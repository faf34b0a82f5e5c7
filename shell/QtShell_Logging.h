// The shell's own log: a message with a category and a level, emitted as
// the Qt signal LogWrite. Levels: 10 and 20 informational, 30 to 39
// warnings, 40 and above critical. The world editor's log view listens to
// the signal; the program entry echoes every line to its standard output.
#pragma once

#include <QObject>
#include <QString>
#include <cstdarg>
#include <iosfwd>

class QtShell_Logging : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxMessage = 1023;  // characters kept of a formatted message

  static QtShell_Logging* GetInstance();
  static void DestroyInstance();

  void Log(int iLevel, const char* pszCategory, const char* pszFormat, ...)
      __attribute__((format(printf, 4, 5)));
  void LogV(int iLevel, const char* pszCategory, const char* pszFormat, va_list args)
      __attribute__((format(printf, 4, 0)));
  void Log10(const char* pszCategory, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void Log20(const char* pszCategory, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void Log30(const char* pszCategory, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void Log40(const char* pszCategory, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  void Log50(const char* pszCategory, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));

  // Logs at level 30 and, once the shell is ready, shows the text.
  void LogAndShow(const char* pszCategory, const QString& text);
  // Shows the text in a modal box once the shell is ready; false otherwise.
  bool ShowMessage(int iLevel, const QString& text);

  // Every line is also written to this stream ("[level] category: message").
  static void SetEchoStream(std::ostream* pStream);
  // Set while the engine runs: critical lines then also raise an engine check.
  static void SetEngineRunning(bool bRunning);

 signals:
  void LogWrite(int iLogLevel, QString qCategory, QString qMessage);

 private:
  QtShell_Logging() = default;
  static inline QtShell_Logging* s_pTheInstance = nullptr;
};
