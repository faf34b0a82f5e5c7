/*
 * Turns world-file text into a JSON document and the document into a live world, and the reverse
 * when saving. Load hands the file's bytes to Parse, and the document that fills is what
 * CheckMaster and ReadWorld work on. On the way out, Write builds the document and Save puts its
 * text on disk. Nothing is kept between calls, so the caller's document carries all the state.
 */
#include "common/worldsystem/WS_WorldFile.h"

#include <json/json.h>

#include <memory>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

// The tests run left to right, so a null or oversized text never reaches the parser. A text of
// exactly 64 MiB (67108864 bytes) still passes. On failure the document is reset to null, which
// keeps a half-parsed tree or a non-object root from the caller.
bool WS_WorldFile::Parse(const char* pText, size_t uSize, const char* pszPath, Json::Value& document) {
  if (!pText || uSize > kMaxBytes || !WS_Json::Parse(pText, uSize, document) || !document.isObject()) {
    document = Json::Value();
    WSRM_InternalWarn("WS_App::SerialiserIn --> Problem Parsing World JSON File [%s]", pszPath ? pszPath : "");
    return false;
  }
  return true;
}

bool WS_WorldFile::Load(const char* pszPath, Json::Value& document) {
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pText(WSRM_File::LoadThroughStorage(pszPath, uSize));
  if (!pText) return false;
  return Parse(reinterpret_cast<const char*>(pText.get()), uSize, pszPath, document);
}

int32_t WS_WorldFile::GetMasterVersion(const Json::Value& document) {
  return WS_Json::GetInt(WS_Json::Member(document, "Master"), "Version", 0);
}

// A file without a version counts as 0, so the editor refuses it while the game accepts it.
bool WS_WorldFile::CheckMaster(const Json::Value& document, Host eHost) {
  const int32_t currentVersion = GetMasterVersion(document);
  if (currentVersion == kMasterVersion) return true;
  if (eHost == kHost_Editor) {
    QEB_ASSERT(currentVersion == 1 && "currentVersion == 1");
    QEB_ASSERT(0 && "Version out of date!");
    return false;
  }
  return true;
}

bool WS_WorldFile::ReadWorld(const Json::Value& document, WS_System& world) {
  const Json::Value& worldObject = WS_Json::Member(document, "World");
  // The default is the expected version itself, so a file that lacks the key raises no warning.
  const double dVersion =
      WS_Json::GetDouble(WS_Json::Member(worldObject, "application"), "version", kApplicationVersion);
  if (dVersion != kApplicationVersion) {
    WSRM_InternalWarn("Warning World File version inconsistency");
    WSRM_InternalWarn("Current Version [%f] --> Loaded Version [%f]", kApplicationVersion, dVersion);
  }
  if (!worldObject.isObject()) return false;
  bool bResult = false;
  {
    // The inner braces end the loading scope before the result is asserted and the node count
    // reported.
    WS_System::LoadingScope loading(&world);
    bResult = world.SerialiserIn(worldObject);
  }
  QEB_ASSERT(bResult && "bResult");
  WS_Report(20, "WS_WorldFile::ReadWorld --> the level's scene graph holds %u nodes",
            world.GetLevelSceneGraph().GetNodeCount());
  return bResult;
}

bool WS_WorldFile::Write(WS_System& world, const Json::Value& eventSystem, const Json::Value& matchSpec,
                         const char* pszWorldName, Json::Value& document) {
  QEB_ASSERT(world.IsInitialised() == true && "m_bInitialised == true");
  document = Json::Value(Json::objectValue);
  document["Master"]["Version"] = kMasterVersion;
  document["EventSystem"] = eventSystem;
  document["MatchSpec"] = matchSpec;
  // This reference points into the document, so the world system's members land beside
  // "application" in the same object.
  Json::Value& worldObject = document["World"];
  worldObject["application"]["title"] = kApplicationTitle;
  worldObject["application"]["version"] = kApplicationVersion;
  bool bWritten = false;
  {
    WS_System::LoadingScope saving(&world);
    bWritten = world.SerialiserOut(worldObject);
  }
  if (!bWritten) {
    WSRM_InternalWarn("Problem Saving out World [%s]", pszWorldName ? pszWorldName : "");
    return false;
  }
  return true;
}

std::string WS_WorldFile::ToText(const Json::Value& document) { return Json::StyledWriter().write(document); }

bool WS_WorldFile::Save(const char* pszPath, const Json::Value& document) {
  const std::string strText = ToText(document);
  WSRM_File file;
  if (!file.Open(pszPath, WSRM_FILE_WRITE_TEXT)) return false;
  const bool bWritten = file.Write(strText.data(), 1, static_cast<uint32_t>(strText.size()));
  // Close stands first so that it runs even after a failed write; with the operands swapped, a
  // failed write would skip it.
  return file.Close() == 0 && bWritten;
}
