/*
 * Turns informational, warning, debug and error text into prefixed lines and sends them through
 * one path: Print counts the line, appends it to the log file when file output is on, then passes
 * it to the echo hook. Opening switches to verbose file output and falls back to echo alone if no
 * file can be had; stopping closes the file and goes back to the quiet level. The level holds back
 * Info, InfoF and Debug, while Warning and Error pass at both levels. The echo hook is one atomic
 * pointer shared by all instances; level, output, counter and file belong to each object.
 */
#include "common/ui/cVUZ_InfoLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysProcess.h"

namespace cVUZ_InfoLogDetail {
std::atomic<cVUZ_InfoLog::EchoHook> g_pfnInfoEcho{nullptr};
constexpr int kInfoBufferSize = 4096;
}  // namespace cVUZ_InfoLogDetail

using namespace cVUZ_InfoLogDetail;

// The exchange is a single atomic step and returns the hook it replaced, so a caller can put that
// one back later.
cVUZ_InfoLog::EchoHook cVUZ_InfoLog::SetEchoHook(EchoHook pfnHook) { return g_pfnInfoEcho.exchange(pfnHook); }

void cVUZ_InfoLog::EchoToStandardOutput(const char* pszLine) {
  if (pszLine) std::fputs(pszLine, stdout);
}

// May be called on a log that is already open: the old file is closed first and the counter starts
// again at 0.
void cVUZ_InfoLog::Open() {
  m_iLevel = kLevelVerbose;
  m_iOutput = kOutputFile;
  m_iCounter = 0;
  m_File.Close();
  // The user's own folder, never the folder the program was started from:
  // that may be anyone's, and a symlink there must not be followed.
  std::string strFolder;
  std::string strWhy;
  if (!sys::GetUserDataFolder(kProgramFolder, strFolder)) {
    m_strFileName = kFileName;
    strWhy = "the user has no data folder (neither XDG_DATA_HOME nor HOME names one)";
  } else {
    m_strFileName = (strFolder + "/" + kFileName).c_str();
    if (sys::CreateFolders(strFolder.c_str(), strWhy)) m_File.Open(m_strFileName.c_str(), true, strWhy);
  }
  // One test covers all three failures: no user folder, a folder that could not be created and a
  // file that could not be opened. By then strWhy holds the text for the warning.
  if (!m_File.IsOpen()) {
    m_iOutput = kOutputEcho;
    cVUZ_String strLine;
    strLine.Format("WARNING: The UI info log '%s' cannot be written: %s; its lines go to the output only\n",
                   m_strFileName.c_str(), strWhy.c_str());
    // Goes straight to Echo instead of Print, so this notice is not counted and the counter is
    // still 0 after Open.
    Echo(strLine.c_str());
  }
}

void cVUZ_InfoLog::Stop() {
  m_File.Close();
  m_iLevel = kLevelQuiet;
  m_iOutput = kOutputEcho;
  m_iCounter = 0;
}

void cVUZ_InfoLog::Info(const cVUZ_String& text, const char* pszFile, int iLine) {
  if (text.IsEmpty() || m_iLevel != kLevelVerbose) return;
  char szDate[16];
  char szTime[16];
  VUZ_GetStamp(szDate, szTime);
  cVUZ_String strLine;
  if (pszFile)
    strLine.Format("INFO: [%s] [%s] --> File: %s [ %d ]\n INFO MESSAGE: %s\n", szDate, szTime, pszFile, iLine,
                   text.c_str());
  else
    strLine.Format("INFO: [%s] [%s] --> [%s]\n", szDate, szTime, text.c_str());
  Print(strLine.c_str());
}

void cVUZ_InfoLog::InfoF(const char* pszFormat, ...) {
  if (!pszFormat || !pszFormat[0] || m_iLevel != kLevelVerbose) return;
  char szMessage[kInfoBufferSize] = {};
  va_list args;
  va_start(args, pszFormat);
  QebVsnprintf(szMessage, kInfoBufferSize, pszFormat, args);
  va_end(args);
  cVUZ_String strLine;
  strLine.Format("INFO: %s\n", szMessage);
  Print(strLine.c_str());
}

void cVUZ_InfoLog::Warning(const cVUZ_String& text) {
  if (text.IsEmpty()) return;
  cVUZ_String strLine;
  strLine.Format("WARNING: %s\n", text.c_str());
  Print(strLine.c_str());
}

void cVUZ_InfoLog::Debug(const cVUZ_String& text, const char* pszFile, int iLine) {
  if (text.IsEmpty() || m_iLevel != kLevelVerbose) return;
  cVUZ_String strLine;
  if (pszFile)
    strLine.Format("DEBUG: File: %s [ %d ]\n DEBUG MESSAGE: %s\n", pszFile, iLine, text.c_str());
  else
    strLine.Format("DEBUG: %s\n", text.c_str());
  Print(strLine.c_str());
}

void cVUZ_InfoLog::Error(const cVUZ_String& text, const char* pszFile, int iLine) {
  if (text.IsEmpty()) return;
  cVUZ_String strLine;
  if (pszFile)
    strLine.Format("ERROR: File: %s [ %d ]\n ERROR MESSAGE: %s\n", pszFile, iLine, text.c_str());
  else
    strLine.Format("ERROR: %s\n", text.c_str());
  Print(strLine.c_str());
}

void cVUZ_InfoLog::Print(const char* pszLine) {
  if (!pszLine) return;
  ++m_iCounter;
  // Each line in one write: lines of two threads never mix inside the file.
  if (m_iOutput == kOutputFile && !m_File.Append(pszLine, std::strlen(pszLine))) return;
  Echo(pszLine);
}

void cVUZ_InfoLog::Echo(const char* pszLine) {
  // The pointer is loaded once, tested and called from the same local copy. Testing and calling
  // the global separately would let another thread set it to null in between.
  if (EchoHook pfn = g_pfnInfoEcho.load())
    pfn(pszLine);
  else
    EchoToStandardOutput(pszLine);
}
