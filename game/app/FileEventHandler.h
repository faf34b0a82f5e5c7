// The game's answer to files that no storage could open. The default file
// system tells its one registered handler; the handler decides whether the
// missing file matters. Files that may legitimately be absent (user levels,
// online user content, the optional configuration, language and version
// files, archives and texture-cache files) are ignored; any other missing
// file is logged and becomes the game application's pending error message,
// which the shell shows after the next frame.
//
// The file system calls the handler on whichever thread opened the file:
// the remembered name and the pending message are written under one lock,
// so two reports at once leave one whole message (the later one).
#pragma once

#include <cstdint>

#include "qeb/stream/IXStorage.h"

class GameApp;

class BaseFileEventHandler : public IXFileEventHandler {
 public:
  BaseFileEventHandler() = default;
  virtual ~BaseFileEventHandler();

  HRESULT QueryInterface(const GUID& riid, void** ppv) override;
  uint32_t AddRef() override { return static_cast<uint32_t>(++m_iRefs); }
  uint32_t Release() override;

  // Logs "Missing file: <name>" and reports when the file is critical.
  void OnFileNotFound(const char* pszName) override;
  // Reports a critical file that could not be read; false otherwise.
  bool OnFileError(const char* pszName);
  void OnFileEvent(const char*, uint32_t) {}
  virtual bool IsCriticalFile(const char* pszName) const = 0;
  virtual bool ReportCriticalFile() = 0;

  // Becomes (or stops being, with null) the default file system's handler.
  void Register();
  void Unregister();

 protected:
  // The last critical missing file (process-wide).
  static void RememberName(const char* pszName);

 private:
  int32_t m_iRefs = 0;
  bool m_bRegistered = false;
};

class FileEventHandler : public BaseFileEventHandler {
 public:
  explicit FileEventHandler(GameApp* pApp) : m_pApp(pApp) {}

  // Not critical: "root:/UserLandscapes..." and "onlineUserContent:/..."
  // (any case), a name of the optional list (whole name, any case), and a
  // name containing ".wad" or ".tco" (exact case).
  bool IsCriticalFile(const char* pszName) const override;
  // "Missing or Corrupt file '<last name>'. ..." becomes the application's
  // pending message; true.
  bool ReportCriticalFile() override;
  // The application is going: later reports only log.
  void Detach();

 private:
  GameApp* m_pApp;
};
