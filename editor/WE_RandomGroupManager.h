// The editor's random groups: named entries that own, for every theme of
// the world resource manager, one prefab resource holding a fresh random
// node. Nodes of a world name random groups (the default group lists of
// branch, decal and dressing nodes, the random-start chains); the property
// sheets offer these names, the random-group dialogs add and remove them.
//
// The list is kept in "editor_random_groups.jsn" in the resource manager's
// system folder, beside "reslist.txt": read when the manager is first asked
// for, written again after every change. Adding a group writes one ".rgr"
// prefab file per theme and registers it as a resource of the random-group
// kind; removing one unregisters those resources (the files stay).
//
// One manager per process, on the GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "qeb/xbase/XString.h"

class WSRM_Resource;

// Theme ids ordered and compared by their index half alone.
struct WE_ThemeIndexLess {
  bool operator()(const XIDFull& a, const XIDFull& b) const { return a.GetIndex() < b.GetIndex(); }
};

struct WE_RandomGroup {
  // Theme id -> the id of the group's resource in that theme.
  std::map<XIDFull, XIDFull, WE_ThemeIndexLess> m_ThemeElements;
  XString m_Name;
};

struct WE_RandomGroupResult {
  bool m_bSuccessful = false;
  XString m_ErrorMessage;
};

class WE_RandomGroupManager {
 public:
  static constexpr const char* kFileName = "editor_random_groups.jsn";
  // A larger file is not read.
  static constexpr uint32_t kMaxFileBytes = 16u * 1024u * 1024u;

  // The manager; the first call reads the file.
  static WE_RandomGroupManager* GetInstance();

  // The caller gives a non-empty name. A name that is no plain file name
  // (a slash, a backslash, "..", a colon or a control character) is
  // refused before any file is made.
  WE_RandomGroupResult AddRandomGroup(const XString& name, const XString& description);
  WE_RandomGroupResult RemoveRandomGroup(XString name);
  // Appends the groups of the file to the list.
  void SerialiserIn();
  // Rewrites the file from the list (whole or not at all), then the
  // resource list; false when the file could not be written.
  bool SerialiserOut();

  const std::vector<WE_RandomGroup>& GetRandomGroups() const { return m_RandomGroups; }
  // The index of the group of that name (exact comparison), -1 when none.
  int32_t FindRandomGroup(const XString& name) const;
  // Forgets every group without touching a file (a new data folder).
  void ClearRandomGroups() { m_RandomGroups.clear(); }

  // The file's path in the system folder.
  static std::string GetFilePath();
  // The file's text for the groups, as the manager writes it.
  static std::string WriteDocument(const std::vector<WE_RandomGroup>& groups);
  // The groups of a file's text appended to the list. A document that does
  // not parse (or nests too deep) gives none; members of the
  // wrong type are skipped with a warning (an element without a "Name" in
  // UTF-8 is skipped whole); no count reaches past the members present.
  // False when the text does not parse.
  static bool ReadDocument(const char* pText, size_t uSize, std::vector<WE_RandomGroup>& groups);

 private:
  WE_RandomGroupManager() = default;
  // One theme's part of an add: "" when done, else the failure's message.
  // A resource it registered (not one it found) is added to rCreated.
  const char* AddToTheme(const XString& name, const XString& description, uint32_t uThemeIndex, XIDFull themeID,
                         WE_RandomGroup& group, std::vector<XIDFull>& rCreated);
  // Its file and resource, made while the world's loading flag is raised:
  // "" with rpResource set when made, "" with it null when an existing file
  // and resource were taken, else the failure's message.
  const char* MakeThemeFile(const XString& name, const XString& description, uint32_t uThemeIndex,
                            XIDFull themeID, WE_RandomGroup& group, WSRM_Resource*& rpResource);

  std::vector<WE_RandomGroup> m_RandomGroups;
};
