#include "game/app/FileEventHandler.h"

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace FileEventHandlerDetail {

// Guards the remembered name, the pending message and the application
// pointer against reports from several threads.
std::mutex& Lock() {
  static std::mutex s_Lock;
  return s_Lock;
}

std::string& LastCriticalName() {
  static std::string s_strName;
  return s_strName;
}

bool StartsNoCase(const char* pszText, const char* pszPrefix) {
  const size_t uLength = std::strlen(pszPrefix);
  return std::strlen(pszText) >= uLength && sys::EqualsNoCase(std::string_view(pszText, uLength), pszPrefix);
}

// The file's host path beside its storage name, and what is wrong with it:
// the storage reports every refused open as "not found", but a folder, a
// FIFO or a file above the cap is there, and saying "missing" would send
// the person looking for the wrong fault.
std::string DescribeUnopened(const char* pszName) {
  const sys::DataFileFailure& failure = sys::GetLastDataFileFailure();
  std::string strHost = QebHostPathOf(pszName);
  // The thread's last refusal is this file's when it names the same file
  // (its letter case as found on the host).
  auto Leaf = [](const std::string& str) { return str.substr(str.find_last_of('/') + 1); };
  const bool bSameFile = !failure.strPath.empty() && !strHost.empty() &&
                         sys::EqualsNoCase(Leaf(failure.strPath), Leaf(strHost));
  if (bSameFile) strHost = failure.strPath;
  std::string strLine;
  if (bSameFile && failure.eError != sys::DataFileError::kNotFound && failure.eError != sys::DataFileError::kNone)
    strLine = std::string("Unusable file: ") + pszName + " (" + strHost + "): " +
              sys::DescribeDataFileError(failure.eError);
  else
    strLine = std::string("Missing file: ") + pszName + (strHost.empty() ? "" : " (" + strHost + ")");
  return strLine;
}

}  // namespace FileEventHandlerDetail

// While registered the file system holds a reference, so a handler that
// goes is no longer registered: clearing the file system's handler here
// would remove the one that replaced it.
BaseFileEventHandler::~BaseFileEventHandler() = default;

HRESULT BaseFileEventHandler::QueryInterface(const GUID&, void** ppv) {
  if (ppv != nullptr) *ppv = nullptr;
  return E_NOTIMPL;
}

uint32_t BaseFileEventHandler::Release() {
  const int32_t iLeft = --m_iRefs;
  if (iLeft == 0) delete this;
  return static_cast<uint32_t>(iLeft);
}

void BaseFileEventHandler::Register() {
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) {
    pStorage->AddRef();
    pStorage->SetFileEventHandler(this);
    pStorage->Release();
    m_bRegistered = true;
  }
}

void BaseFileEventHandler::Unregister() {
  m_bRegistered = false;
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) {
    pStorage->AddRef();
    pStorage->SetFileEventHandler(nullptr);
    pStorage->Release();
  }
}

void BaseFileEventHandler::RememberName(const char* pszName) {
  FileEventHandlerDetail::LastCriticalName() = pszName;
}

void BaseFileEventHandler::OnFileNotFound(const char* pszName) {
  if (pszName == nullptr || !IsCriticalFile(pszName)) return;
  GameApp::Log(40, "GameApp", "%s", FileEventHandlerDetail::DescribeUnopened(pszName).c_str());
  {
    std::lock_guard<std::mutex> guard(FileEventHandlerDetail::Lock());
    RememberName(pszName);
  }
  ReportCriticalFile();
}

bool BaseFileEventHandler::OnFileError(const char* pszName) {
  if (pszName == nullptr || !IsCriticalFile(pszName)) return false;
  return ReportCriticalFile();
}

bool FileEventHandler::IsCriticalFile(const char* pszName) const {
  using FileEventHandlerDetail::StartsNoCase;
  if (pszName == nullptr) return false;
  if (StartsNoCase(pszName, "root:/UserLandscapes") || StartsNoCase(pszName, "onlineUserContent:/")) return false;
  // A giblet set without its file throws no giblets; the game goes on.
  if (StartsNoCase(pszName, "scripts:/Scripts/Giblets/")) return false;
  // Replays are the user's own files: their reader and writer name a
  // failure with its host path and reason, and it is never a damaged install.
  if (StartsNoCase(pszName, "replays:")) return false;
  static const char* const kOptionalFiles[] = {
      "root:/replay_test.bin",  "zips:/data.zip",    "root:/CommonData/local.cfg",
      "root:/ces.txt",          "root:/eng.txt",     "root:/fra.txt",
      "root:/deu.txt",          "root:/ita.txt",     "root:/jpn.txt",
      "root:/pol.txt",          "root:/rus.txt",     "root:/spa.txt",
      "root:/BuildVersion.txt", "common:/ProfileDB",
      // Without them every action may be rebound and users get the built-in
      // bindings only.
      "scripts:/Scripts/ControlRemap.txt", "scripts:/Scripts/DefaultKeybindings.txt",
  };
  for (const char* pszFile : kOptionalFiles) {
    const size_t uLength = std::strlen(pszFile);
    // An entry naming a whole storage root ("x:/") covers everything in it.
    const bool bRoot = uLength > 2 && std::strcmp(pszFile + uLength - 2, ":/") == 0;
    if (bRoot ? StartsNoCase(pszName, pszFile) : sys::EqualsNoCase(pszName, pszFile)) return false;
  }
  return std::strstr(pszName, ".wad") == nullptr && std::strstr(pszName, ".tco") == nullptr;
}

bool FileEventHandler::ReportCriticalFile() {
  std::lock_guard<std::mutex> guard(FileEventHandlerDetail::Lock());
  if (m_pApp == nullptr) return true;
  // The name is data, never the format.
  XString strText;
  strText.Format("Missing or Corrupt file '%s'. Please validate and re-download from steam!",
                 FileEventHandlerDetail::LastCriticalName().c_str());
  m_pApp->SetFatalErrorText(strText.c_str());
  return true;
}

void FileEventHandler::Detach() {
  std::lock_guard<std::mutex> guard(FileEventHandlerDetail::Lock());
  m_pApp = nullptr;
}
