// The level's mission set-up as the editor holds it: a script data tree in
// the shape MatchSpec::ToDatum writes ("m_Match", each field a child named
// after it, a scalar's value in "Value", an array as "List" with "Count" and
// one "[i]" slot per entry of its capacity). The singleton owns the current
// set-up and two defaults, reads and writes the set-up as the world file's
// "MatchSpec" member and as stand-alone files (text ".ms", binary ".bms"),
// and reaches list entries by dotted datum path.
//
// Every read passes through the match specification once, so the tree held
// is upgraded, filled with defaults and normalised; building the defaults
// and reading overwrite the live match set-up, which the editor does not
// play. Needs no QApplication. GUI thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace Json {
class Value;
}
class XTextStream;

class WE_MSLevelData {
 public:
  // A default set-up asks for at most this many vehicles.
  static constexpr uint32_t kMaxVehiclesPerRound = 12;
  // Stand-alone set-up files larger than this are refused unread.
  static constexpr uint32_t kMaxSetupFileBytes = 16u << 20;

  static WE_MSLevelData* GetInstance();
  ~WE_MSLevelData();
  WE_MSLevelData(const WE_MSLevelData&) = delete;
  WE_MSLevelData& operator=(const WE_MSLevelData&) = delete;

  QebPtr<QebScript::Datum> GetRootDatum() const { return m_root; }
  QebPtr<QebScript::Datum> GetDefault() const { return m_default; }
  QebPtr<QebScript::Datum> GetDefaultFull() const { return m_defaultFull; }

  // The current set-up becomes a deep copy of the default; false (nothing
  // changed) without one.
  bool ResetToDefault();

  // The world file's "MatchSpec" member, a string of script text. An empty
  // string gives the default set-up. A member that is not a string, text
  // that does not parse or a tree that is no set-up (not named "g_Ms")
  // answers false and leaves the set-up as it was.
  bool ReadFromJson(const Json::Value& value);
  // The current set-up as script text, stored as a JSON string; false
  // (value untouched) when there is no set-up.
  bool WriteToJson(Json::Value& value) const;
  // The same text into an open text stream.
  bool WriteText(XTextStream& out) const;

  // Stand-alone files: binary when the name's final extension is ".bms"
  // (any case), text otherwise. A path without a folder or a file name, and
  // a file that is missing, does not read or holds no set-up, are refused
  // and nothing changes. Loading re-points the alias "level" to the
  // file's folder. A binary file must hold a user mission.
  bool LoadFromFile(const QString& path);
  // Writes through a temporary file in the same folder that replaces the
  // old file only once complete. A binary save marks the set-up as a user
  // mission and also writes its text twin (the path with ".bms" turned into
  // ".ms", or ".ms" appended).
  bool SaveToFile(const QString& path);
  bool IsBinary() const { return m_binary; }
  // The form a path is read and written in.
  static bool IsBinaryPath(const QString& path);
  // The text twin's path of a binary save.
  static QString TextTwinPath(const QString& path);
  // A set-up tree in the binary form of its file: the byte-order mark, then
  // the match specification's serialisation (the tree is loaded into the
  // live match specification). False, bytes empty, when it cannot be made.
  static bool SerialiseSetUp(QebScript::Datum* pTree, std::vector<uint8_t>& bytes);

  // The entry "[index]" of the list at listPath of the current set-up; with
  // checkIndex only an entry in use (below "Count.Value"). Null for an
  // empty path, a node that is not a "List", or a missing slot.
  QebPtr<QebScript::Datum> GetListEntry(int index, const QString& listPath, bool checkIndex) const;
  // The first entry of the list whose "NameId.Value" is nameId, the count
  // skipped; null when none is.
  QebPtr<QebScript::Datum> FindListEntryByNameId(const QString& nameId, const QString& listPath) const;

  // Sets "m_Match.IsUserMission.Value" of a set-up tree to the identifier
  // true; nothing when the tree or the path is missing.
  static void MarkUserMission(QebScript::Datum* pDatum);
  // Writes "Position.Value.X" and "...Y" of an entry as "%f" (in any
  // locale) and marks the world changed; false, nothing written, when the
  // entry or either child is missing.
  bool SetPosition(QebScript::Datum* pDatum, float x, float y);
  // "%f" of the C locale, whatever the process locale is.
  static std::string FixedText(float f);
  // Marks the edited world as changed (nothing when no window is open).
  void MarkModified();

  // Fills the live match specification with a default set-up of numTeams
  // teams (at most 6) of zarnsPerTeam creatures and numVehicles vehicles
  // (at most 12), left open for writing.
  static void BuildDefault(uint32_t numTeams, uint32_t zarnsPerTeam, uint32_t numVehicles);
  static void SetUpDefaultTeam(uint32_t team, uint32_t zarnsPerTeam, bool computerControlled);

 private:
  WE_MSLevelData();
  // Passes a read tree through the match specification; the new tree.
  static QebPtr<QebScript::Datum> Normalise(QebScript::Datum* pRead);
  QebPtr<QebScript::Datum> ReadBinaryFile(const char* pszName) const;
  bool WriteFiles(const QString& path, bool bBinary);

  QebPtr<QebScript::Datum> m_root;
  QebPtr<QebScript::Datum> m_default;
  QebPtr<QebScript::Datum> m_defaultFull;
  bool m_binary = false;
};
