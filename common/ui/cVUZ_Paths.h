// The UI path aliases: a group such as "[MENU]" and an alias inside it such
// as "<MENU>" stand for a folder under the UI root.
#pragma once

#include <string>
#include <vector>

class cVUZ_Paths {
 public:
  static constexpr int kMaxGroups = 99;

  static cVUZ_Paths* GetInstance();

  // With an alias file: rebuilds the table with the default aliases and the
  // root they give; the file itself is not read (its name selects the
  // defaults). Without one: true and nothing else.
  bool Initialise(const char* pszAliasFile, const char* pszRoot = nullptr);
  // The shell's name for Initialise with an alias file and no root.
  bool LoadPathTable(const char* pszFile) { return Initialise(pszFile, nullptr); }
  bool IsInitialised() const { return m_bInitialised; }
  bool SetDefaultAliases();
  // Adds the alias (separators folded; a path holding ':' is absolute); an
  // alias that exists keeps its path. False when the group table is full.
  bool AddAlias(const char* pszGroup, const char* pszAlias, const char* pszPath);
  // The folder of an alias: the record's path for the "[ROOT]" group or an
  // absolute path, else the root followed by the path. False (out empty)
  // when the group or alias is unknown; groups are matched upper-cased,
  // aliases exactly.
  bool GetPath(const char* pszGroup, const char* pszAlias, std::string& out) const;
  void SetRoot(const char* pszRoot);
  const std::string& GetRoot() const { return m_strRoot; }
  int GetDeveloperMode() const { return 0; }

 private:
  struct Alias {
    std::string strAlias;
    std::string strPath;
    bool bAbsolute = false;
  };
  struct Group {
    std::string strName;
    std::vector<Alias> aliases;
  };
  const Group* FindGroup(const char* pszName) const;

  std::vector<Group> m_Groups;
  bool m_bInitialised = false;
  std::string m_strRoot;
};

// Folds a UI path: "\\\\" to "\\", "//" to "/", then every "\\" to "/".
std::string cVUZ_CleanPath(const std::string& strPath);
