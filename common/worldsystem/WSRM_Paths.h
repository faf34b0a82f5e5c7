// The world resource manager's path tokens: a group name in square brackets
// and a token name in angle brackets, such as "[THEMES]" and "<THEMES>",
// stand for a folder text. Expanding a token puts the root text in front of
// its value (except in the "[ROOT]" group), so the whole world system moves
// between a loose-file folder and an archive alias by changing the root.
//
// Groups are found by an upper-cased copy of the name asked for; token names
// match exactly. The first definition of a token wins.
//
// Filled on the main thread at the manager's start-up; only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/worldsystem/WSRM_String.h"

class WSRM_Paths {
 public:
  // Group ids 1 to 999 (id 0 is never given); the table's type tag stands in
  // the high half of every group id.
  static constexpr uint32_t kGroupIdCapacity = 1000;
  static constexpr uint32_t kGroupArraySize = 1001;
  static constexpr uint16_t kGroupTypeID = 255;

  struct Token {
    WSRM_String m_Token;
    int32_t m_uHash = 0;
    WSRM_String m_Value;
  };
  struct Group {
    WSRM_String m_Name;  // as first given
    int32_t m_uHash = 0;
    std::vector<Token> m_Tokens;  // in the order of insertion
  };

  WSRM_Paths();
  ~WSRM_Paths();
  WSRM_Paths(const WSRM_Paths&) = delete;
  WSRM_Paths& operator=(const WSRM_Paths&) = delete;

  // Rebuilds the table with the base directory ("./" when none). The
  // configuration file is not read: giving its path installs the defaults.
  bool Initialise(const char* pszBaseDir, const char* pszConfigFile);
  bool ResetGroups();
  // The default table, then the root: the base followed by "[ROOT]"/"<ROOT>"
  // with every '.' removed ("." when that leaves nothing).
  bool SetDefaults();
  bool AddToken(const char* pszGroup, const char* pszToken, const char* pszValue);
  Group* FindGroup(const char* pszName) const;
  // The value alone for the group written exactly "[ROOT]", else the root
  // followed by the value; false (out empty) for an unknown group or token.
  bool Expand(const char* pszGroup, const char* pszToken, WSRM_String& out) const;
  // Expand with every occurrence of the root removed.
  bool ExpandRelative(const char* pszGroup, const char* pszToken, WSRM_String& out) const;
  // Expand into a buffer of uSize bytes (cut to fit; the first byte cleared
  // when not found).
  bool GetPath(const char* pszGroup, const char* pszToken, char* pBuffer, uint32_t uSize) const;
  // Every value outside the groups whose name holds "root" (any case) that
  // is empty or has no ':' gets the root in front.
  void ResolveRelativeValues();
  Group* NewGroup();
  // The group's id (type tag high, index low); 0 for none or a full table.
  uint32_t RegisterGroup(std::unique_ptr<Group> pGroup);
  Group* GetGroupByID(uint32_t uID) const;
  void Clear();

  const WSRM_String& GetRoot() const { return m_Root; }
  // The manager swaps the root for an archive alias; an empty root is ".".
  void SetRoot(const char* pszRoot);
  const WSRM_String& GetBasePath() const { return m_BasePath; }
  uint16_t GetGroupTypeID() const { return m_GroupTypeID; }
  bool DefaultsFailed() const { return m_bDefaultsFailed; }

 private:
  const Token* FindToken(const char* pszGroup, const char* pszToken) const;

  std::vector<std::unique_ptr<Group>> m_pGroups;  // kGroupArraySize slots once reset; index 0 unused
  uint16_t m_GroupTypeID = 0;
  bool m_bDefaultsFailed = false;
  WSRM_String m_Root;
  WSRM_String m_BasePath;
};
