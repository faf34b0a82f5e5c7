#include "shell/QtShell_CmdLine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysProcess.h"

namespace QtShell {

namespace {

bool EqualsIgnoreCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& strPath, std::string& strOut) {
  std::ifstream file(strPath, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0 || size > static_cast<std::streamoff>(kMaxConfigSize)) return false;
  file.seekg(0, std::ios::beg);
  strOut.assign(static_cast<size_t>(size), '\0');
  if (size > 0 && !file.read(strOut.data(), size)) return false;
  return true;
}

}  // namespace

std::string GetDataRoot() {
  if (const char* pszRoot = std::getenv("ZARNS_DATA_ROOT"); pszRoot != nullptr && *pszRoot != '\0') return pszRoot;
  // The build puts a "data" link beside the program (to the source tree's
  // data folder); an installed program keeps its data folder there too.
  std::string strProgram;
  if (sys::GetExecutablePath(strProgram)) {
    std::error_code error;
    const std::filesystem::path beside = std::filesystem::path(strProgram).parent_path() / "data";
    if (std::filesystem::is_directory(beside, error)) return beside.string();
  }
  return ".";
}

std::string ResolveConfigPath(const std::string& strName) {
  if (!strName.empty() && strName[0] == '/') return strName;
  return GetDataRoot() + "/" + strName;
}

std::string MissingConfigMessage(const char* pszName) {
  char szBuffer[256];
  std::snprintf(szBuffer, sizeof(szBuffer),
                "Error - configuration file (%s) not found.\nMake sure you have set your Working Directory to "
                "Main\\Code\\Game in the Core project properties\n",
                pszName != nullptr ? pszName : "");
  return szBuffer;
}

bool BuildCommandLineText(int argc, const char* const* argv, std::string& strText, std::string& strMissing) {
  std::string strJoined;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    strJoined += argv[i];
    strJoined += ' ';
  }
  strJoined += '\n';
  std::string strUserArgs;
  bool bKeepUserArgs = false;
  std::string strWorking = strJoined;
  if (strJoined.find("/CONFIG:") == std::string::npos) {
    strUserArgs = strJoined;
    bKeepUserArgs = true;
    strWorking = "/CONFIG:Default.cfg\n";
  }
  XCmdLine temp;
  temp.Parse(strWorking.c_str());
  char* pszValue = temp.Extract("/CONFIG:");
  std::string strText2 = strWorking;
  if (pszValue != nullptr) {
    const std::string strName = pszValue;
    std::free(pszValue);
    std::string strFile;
    if (!ReadWholeFile(ResolveConfigPath(strName), strFile)) {
      strMissing = strName;
      strText.clear();
      return false;
    }
    strText2 = strFile;
  }
  strText = bKeepUserArgs ? strText2 + "\n" + strUserArgs : strText2;
  return true;
}

bool BuildCommandLine(int argc, const char* const* argv, XCmdLine& cmdLine, std::string* pError) {
  std::string strText, strMissing;
  const bool bOk = BuildCommandLineText(argc, argv, strText, strMissing);
  if (!bOk) {
    const std::string strMessage = MissingConfigMessage(strMissing.c_str());
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "%s", strMessage.c_str());
    if (pError != nullptr) *pError = strMessage;
    cmdLine.Parse(nullptr);  // empty, and current all the same
  } else {
    cmdLine.Parse(strText.c_str());
  }
  QebHelp::SetCommandLine(&cmdLine);
  return bOk;
}

}  // namespace QtShell

QtShell_CmdLine* QtShell_CmdLine::Create(const XCmdLine& cmdLine) {
  QEB_ASSERT(s_pTheInstance == NULL);
  if (s_pTheInstance == nullptr) s_pTheInstance = new QtShell_CmdLine(cmdLine);
  return s_pTheInstance;
}

void QtShell_CmdLine::DestroyInstance() {
  delete s_pTheInstance;
  s_pTheInstance = nullptr;
}

QtShell_CmdLine::QtShell_CmdLine(const XCmdLine& cmdLine) : m_RunMode(DecodeRunMode(cmdLine)) {}

QtShell_CmdLine::RunMode QtShell_CmdLine::DecodeRunMode(const XCmdLine& cmdLine, RunMode eStart) {
  RunMode eMode = eStart;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const std::string strArg = cmdLine.GetArg(i).c_str();
    const size_t uColon = strArg.find(':');
    const std::string strName = strArg.substr(0, uColon);
    if (!QtShell::EqualsIgnoreCase(strName, "/RUNMODE")) continue;
    const std::string strValue = uColon == std::string::npos ? std::string() : strArg.substr(uColon + 1);
    if (QtShell::EqualsIgnoreCase(strValue, "GAME_ONLY")) {
      eMode = GAME_ONLY;
    } else if (QtShell::EqualsIgnoreCase(strValue, "USER_EDITOR")) {
      eMode = USER_EDITOR;
    } else {
      QtShell_Logging::GetInstance()->Log40("QtShell_CmdLine", "Invalid runmode provided: \"%s\"", strValue.c_str());
    }
  }
  return eMode;
}
