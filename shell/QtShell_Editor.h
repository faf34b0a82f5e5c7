// The shell's editor part, in the two editor run modes (1, and 2 =
// "USER_EDITOR"): it sets up the world tools the editor needs (world
// system, event system, world resource manager with the world texture
// hooks, level metadata and level data), owns the workshop manager, reads
// and writes the "application" header of a world file's "World" section
// around the world system's own serialisers, steps the publishing on every
// pass of the shell's timer and gives the editor's widgets their texts.
//
// The editor window's file commands are here as OpenWorldFile and
// SaveWorldFile: a whole world file read into the world tools and written
// back from them.
#pragma once

#include <json/json.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class WE_UGCManager;

class QtShell_Editor {
 public:
  static constexpr const char* kApplicationTitle = "Zarns PQX World Editor File";
  static constexpr int kApplicationVersion = 1;
  // The world root is held as a path of the platform's classic length: a
  // longer folder is refused, never cut to a folder that is not the root.
  static constexpr size_t kWorldRootChars = 260;

  QtShell_Editor();
  ~QtShell_Editor();
  QtShell_Editor(const QtShell_Editor&) = delete;
  QtShell_Editor& operator=(const QtShell_Editor&) = delete;

  // The shell's run mode, the program's working folder (the data folder)
  // and the shell's world-load flag. Idempotent: once set up, true at once.
  bool Initialise();
  bool Initialise(int32_t iRunMode, const std::string& strWorkingDir, bool bWorldLoad);
  bool IsInitialised() const { return m_bInitialised; }

  // The world system's mode for a shell run mode: the editor modes edit (1);
  // the game mode is wrong here (warned) and runs (2); anything else is
  // asserted and edits.
  static int32_t WorldSystemMode(int32_t iRunMode);
  // The working folder as the world root; false for one that does not fit.
  static bool TakeWorldRoot(const std::string& strWorkingDir, std::string& strRoot);

  // A world file's "World" object: the header's version (default 1; any
  // other value or a header of the wrong shape is warned and reading goes
  // on) and the world system's own reader.
  bool ReadWorld(const Json::Value& world);
  // Fills a "World" object: the header, then the world system's writer.
  bool WriteWorld(Json::Value& world);

  // The publishing step, on every pass of the shell's timer.
  void Update();
  // Takes the world tools down and deletes the workshop manager.
  void Shutdown();

  // The localised text of a key (the key itself without one), with each
  // two-character "\n" made a line break.
  static QString GetEditorText(const char* pszKey);

  // The steps of the editor window's open and save, each false with the
  // text to report (its "%1" already the path) and the channel to report
  // it on:
  // the file read whole (at most 64 MiB), parsed and its "Master"/"Version"
  // checked; nothing of the editor changes;
  bool ReadWorldDocument(const char* pszPath, Json::Value& document, QString& error, const char*& pszChannel);
  // the event system, the world and the level set-up read from it;
  bool LoadWorldDocument(const Json::Value& document, const char* pszPath, QString& error, const char*& pszChannel);
  // the four members written from the editor's state;
  bool BuildWorldDocument(Json::Value& document, const char* pszPath, QString& error, const char*& pszChannel);
  // the document written beside the target and renamed over it, so that a
  // failed write leaves the old file whole.
  static bool WriteWorldDocument(const char* pszPath, const Json::Value& document, QString& error,
                                 const char*& pszChannel);
  // The whole open (read and load) and save (build and write), warned on
  // failure; for runs without a window.
  bool OpenWorldFile(const char* pszPath);
  bool SaveWorldFile(const char* pszPath);
  const std::string& GetWorldName() const { return m_strWorldName; }

  WE_UGCManager* GetUGCManager() const { return m_pUGCManager.get(); }

 private:
  bool Fail(const char* pszText, bool bEngineCallback);

  bool m_bInitialised = false;
  std::unique_ptr<WE_UGCManager> m_pUGCManager;
  std::string m_strWorldName;
};
