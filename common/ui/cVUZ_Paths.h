// The UI path aliases: a group such as "[MENU]" and an alias inside it such
// as "<MENU>" stand for a folder under the UI root, so every front-end file
// is found wherever the UI data lives. The one instance also keeps the UI
// root, the developer mode and the UI info log.
//
// Groups are found by an upper-cased copy of the name asked for (so a group
// created with lower-case letters is never found); aliases match exactly.
// Names compare by hash first, then byte for byte.
//
// Thread safety: set up on the main thread during the UI start-up; only
// read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/ui/cVUZ_InfoLog.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/XUID.h"

class cVUZ_Paths {
 public:
  // Ids 1 to 99 name groups; the table's tag stands in the handles' upper
  // half.
  static constexpr uint32_t kGroupIdCapacity = 100;
  static constexpr uint32_t kGroupArraySize = 101;
  static constexpr uint32_t kTableTag = 0xff;
  // The setting that stands for the developer marker files: 0 (the
  // default), 1 or 2.
  static constexpr const char* kDeveloperModeSetting = "UI.DeveloperMode";

  struct Alias {
    cVUZ_String strAlias;
    int32_t iHash = 0;
    cVUZ_String strPath;  // separators folded to '/'
    bool bAbsolute = false;  // the path holds ':' and is used without the root
  };
  struct Group {
    cVUZ_String strName;  // as created
    int32_t iHash = 0;
    uint32_t uHandle = 0;
    std::vector<Alias> aliases;  // in the order added
  };

  static cVUZ_Paths* GetInstance();

  // Opens the info log (a fresh "VUZ_Info.txt", echoed to standard output).
  // Without an alias file: true and nothing more. With one: rebuilds the
  // table from the default aliases, with the developer mode from its
  // setting and the root given (or the one the defaults give); the file
  // itself is not read, its name only selects the defaults.
  bool Initialise(const char* pszAliasFile, const char* pszRoot = nullptr);
  bool IsInitialised() const { return m_bInitialised; }
  bool SetDefaultAliases();
  // An alias that exists keeps its path. False when no group can be made.
  bool AddAlias(const char* pszGroup, const char* pszAlias, const char* pszPath);
  // The folder of an alias: the record's path for the group written exactly
  // "[ROOT]" or an absolute path, else the root followed by the path. False
  // (out empty) when the group or alias is unknown.
  bool GetPath(const char* pszGroup, const char* pszAlias, cVUZ_String& out) const;
  // The same into a buffer of uSize bytes (cut to fit); for the group
  // "[ROOT]" the buffer receives the current root.
  bool GetPath(const char* pszGroup, const char* pszAlias, char* pBuffer, uint32_t uSize) const;
  template <size_t N>
  bool GetPath(const char* pszGroup, const char* pszAlias, char (&buffer)[N]) const {
    return GetPath(pszGroup, pszAlias, buffer, static_cast<uint32_t>(N));
  }
  Group* FindGroup(const char* pszName) const;
  // A new empty group in the table; null when the table is full.
  Group* AddGroup();
  // The group of a handle (tag and id must match).
  Group* GetGroup(uint32_t uHandle) const;
  uint32_t GetGroupCount() const;
  // An empty root becomes ".".
  void SetRoot(const char* pszRoot);
  const char* GetRoot() const { return m_strRoot.c_str(); }
  int GetDeveloperMode() const { return m_iDeveloperMode; }
  // Puts the root in front of every alias path outside the groups whose
  // name holds "root" (any case).
  void ApplyRoot();
  cVUZ_InfoLog& GetInfoLog() { return m_InfoLog; }

  // Scanning of alias text: SkipToToken steps over bytes that cannot start
  // a token; ReadToken copies the rest of the line into out (at most uOutSize
  // - 1 bytes) and steps past its CR or LF.
  static void SkipToToken(const char* pszText, unsigned& uPos, unsigned uEnd);
  static void ReadToken(const char* pszText, unsigned& uPos, unsigned uEnd, char* pOut, unsigned uOutSize);

 private:
  cVUZ_Paths();
  void ClearTable();
  bool CreateTable();
  int DetectDeveloperMode() const;

  XUID m_GroupIds;
  std::unique_ptr<Group> m_pGroups[kGroupArraySize];
  bool m_bTable = false;
  bool m_bInitialised = false;
  cVUZ_String m_strRoot;
  int m_iDeveloperMode = 0;
  cVUZ_InfoLog m_InfoLog;
};
