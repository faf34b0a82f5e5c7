// The UI info log: a small line logger kept by the path-alias singleton.
// Off (level 1, echo only) until the UI start-up opens it; then every line
// is appended to "VUZ_Info.txt" in the user's data folder (emptied at the
// open, never through a symlink, each line written whole at once) and
// echoed. When that file cannot be written the log says so once and only
// echoes.
//
// Thread safety: none; lines from two threads may interleave.
#pragma once

#include <cstdint>

#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/QebDefs.h"
#include "sys/base/SysFileWrite.h"

class cVUZ_InfoLog {
 public:
  static constexpr int kLevelQuiet = 1;    // informational and debug lines dropped
  static constexpr int kLevelVerbose = 2;  // they are written
  static constexpr int kOutputEcho = 1;    // lines are echoed only
  static constexpr int kOutputFile = 2;    // and appended to the log file
  static constexpr const char* kFileName = "VUZ_Info.txt";
  // The folder below the user's data folder that holds it.
  static constexpr const char* kProgramFolder = "zarns";

  // The echo of every printed line; null echoes to standard output.
  using EchoHook = void (*)(const char* pszLine);
  static EchoHook SetEchoHook(EchoHook pfnHook);
  // Writes the line to standard output unchanged.
  static void EchoToStandardOutput(const char* pszLine);

  // Level, output and counter as the UI start-up opens the log: a fresh,
  // empty log file in the user's data folder.
  void Open();
  void Stop();

  void Info(const cVUZ_String& text, const char* pszFile, int iLine);
  void InfoF(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  void Warning(const cVUZ_String& text);
  void Debug(const cVUZ_String& text, const char* pszFile, int iLine);
  void Error(const cVUZ_String& text, const char* pszFile, int iLine);
  // Counts the line, appends it to the file when file output is on (when the
  // disk refuses it nothing more happens), then echoes it.
  void Print(const char* pszLine);

  int GetLevel() const { return m_iLevel; }
  int GetOutput() const { return m_iOutput; }
  int GetCounter() const { return m_iCounter; }
  const cVUZ_String& GetFileName() const { return m_strFileName; }

 private:
  static void Echo(const char* pszLine);

  int m_iLevel = kLevelQuiet;
  int m_iOutput = kOutputEcho;
  cVUZ_String m_strFileName;
  int m_iCounter = 0;
  sys::AppendFile m_File;
};
