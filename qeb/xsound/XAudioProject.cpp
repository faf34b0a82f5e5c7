/*
 * Turns the JSON text of an event project into tables of events, groups, music cues and reverb
 * presets, and looks entries up in them. Load fetches the text and hands it to Parse, which checks
 * section after section into a local project and moves that into this object once all of it has
 * passed. Events come first because groups refer to them by path; an event no group lists may then
 * get one by its own path. The readers at the top return false with the reason in strError, and
 * their callers pass both straight up.
 */
#include "qeb/xsound/XAudioProject.h"

#include <json/json.h>

#include <cmath>
#include <exception>
#include <memory>

#include "sys/base/SysFile.h"
#include "sys/base/SysPath.h"

namespace {

bool Fail(std::string& strError, const std::string& strWhy) {
  strError = strWhy;
  return false;
}

// A name or path of the project: text, not empty, not too long.
bool ReadName(const Json::Value& value, const std::string& strField, std::string& strOut, std::string& strError) {
  if (!value.isString()) return Fail(strError, strField + " is not a text");
  strOut = value.asString();
  if (strOut.empty()) return Fail(strError, strField + " is empty");
  if (strOut.size() > XAudioProject::kMaxName) return Fail(strError, strField + " is longer than 255 characters");
  // Names are later looked up through c_str(), which would cut them at a NUL, so two different
  // names could match the same entry.
  if (strOut.find('\0') != std::string::npos) return Fail(strError, strField + " holds a NUL byte");
  return true;
}

// A file below the media folder.
bool ReadFile(const Json::Value& value, const std::string& strField, std::string& strOut, std::string& strError) {
  std::string strName;
  if (!ReadName(value, strField, strName, strError)) return false;
  if (!sys::NormaliseRelativePath(strName, strOut) || strOut.empty())
    return Fail(strError, strField + " '" + strName + "' is not a file below the media folder");
  return true;
}

bool ReadBool(const Json::Value& object, const char* pszKey, bool bDefault, const std::string& strField, bool& bOut,
              std::string& strError) {
  const Json::Value& value = object[pszKey];
  // A missing key and an explicit null both read as null here and give the default. The keys
  // tested with isMember differ: there a null counts as present and is refused.
  if (value.isNull()) {
    bOut = bDefault;
    return true;
  }
  if (!value.isBool()) return Fail(strError, strField + "." + pszKey + " is not true or false");
  bOut = value.asBool();
  return true;
}

bool ReadNumber(const Json::Value& value, const std::string& strField, double fLow, double fHigh, double& fOut,
                std::string& strError) {
  if (!value.isNumeric()) return Fail(strError, strField + " is not a number");
  fOut = value.asDouble();
  // NaN compares false with both bounds, so it takes isfinite to keep it out. The bounds
  // themselves are allowed.
  if (!std::isfinite(fOut) || fOut < fLow || fOut > fHigh) return Fail(strError, strField + " is out of range");
  return true;
}

bool ReadEvent(const Json::Value& object, const std::string& strField, XAudioEventDef& event, std::string& strError) {
  if (!object.isObject()) return Fail(strError, strField + " is not an object");
  if (!ReadName(object["path"], strField + ".path", event.m_Path, strError)) return false;
  const std::string strAt = strField + " (" + event.m_Path + ")";
  if (object.isMember("file") && object.isMember("variations"))
    return Fail(strError, strAt + " names both a file and variations");
  if (object.isMember("file")) {
    event.m_Files.emplace_back();
    if (!ReadFile(object["file"], strAt + ".file", event.m_Files.back(), strError)) return false;
  }
  if (object.isMember("variations")) {
    const Json::Value& list = object["variations"];
    if (!list.isArray() || list.empty()) return Fail(strError, strAt + ".variations is not a list of files");
    if (list.size() > XAudioProject::kMaxVariations) return Fail(strError, strAt + ".variations has more than 64");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      event.m_Files.emplace_back();
      if (!ReadFile(list[i], strAt + ".variations[" + std::to_string(i) + "]", event.m_Files.back(), strError))
        return false;
    }
  }
  // The default category is 1. f is reused for the length below, so the category has to be stored
  // before that.
  double f = 1.0;
  if (object.isMember("category")) {
    if (!ReadNumber(object["category"], strAt + ".category", 0.0, 9.0, f, strError)) return false;
    if (f != std::floor(f)) return Fail(strError, strAt + ".category is not a whole number");
  }
  event.m_uCategory = static_cast<uint32_t>(f);
  if (!ReadBool(object, "loop", false, strAt, event.m_bLoop, strError)) return false;
  if (!ReadBool(object, "3d", true, strAt, event.m_b3D, strError)) return false;
  if (object.isMember("length")) {
    // The low bound of 1 keeps 0 free to mean the file's own length; a fraction is cut, so 900.7
    // becomes 900.
    if (!ReadNumber(object["length"], strAt + ".length", 1.0, 3600000.0, f, strError)) return false;
    event.m_iLengthMs = static_cast<int32_t>(f);
  }
  if (object.isMember("parameters")) {
    const Json::Value& list = object["parameters"];
    if (!list.isArray()) return Fail(strError, strAt + ".parameters is not a list");
    if (list.size() > XAudioProject::kMaxParameters) return Fail(strError, strAt + ".parameters has more than 16");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      const std::string strParameter = strAt + ".parameters[" + std::to_string(i) + "]";
      if (!list[i].isObject()) return Fail(strError, strParameter + " is not an object");
      XAudioEventDef::Parameter parameter;
      double fMin = 0.0, fMax = 1.0;
      if (!ReadName(list[i]["name"], strParameter + ".name", parameter.m_Name, strError)) return false;
      if (!ReadNumber(list[i]["min"], strParameter + ".min", -1.0e6, 1.0e6, fMin, strError)) return false;
      // fMin, just read, is the low bound: min 2 with max 1 is refused, min equal to max is
      // allowed. Both keys are required, since a missing one is not a number.
      if (!ReadNumber(list[i]["max"], strParameter + ".max", fMin, 1.0e6, fMax, strError)) return false;
      for (const XAudioEventDef::Parameter& other : event.m_Parameters)
        if (other.m_Name == parameter.m_Name) return Fail(strError, strParameter + " names a parameter twice");
      parameter.m_fMin = static_cast<float>(fMin);
      parameter.m_fMax = static_cast<float>(fMax);
      event.m_Parameters.push_back(parameter);
    }
  }
  bool bHasVariation = false;
  for (const XAudioEventDef::Parameter& parameter : event.m_Parameters)
    bHasVariation |= parameter.m_Name == XAudioProject::kVariationParameter;
  // Three files without a MultiSelect of their own get one over [0, 3]. The limit of 16 covers the
  // listed parameters; this one is added on top.
  if (event.m_Files.size() > 1 && !bHasVariation)
    event.m_Parameters.push_back({XAudioProject::kVariationParameter, 0.0f, static_cast<float>(event.m_Files.size())});
  return true;
}

}  // namespace

// The tables go together: m_EventIndex holds positions in m_Events, and an event's m_iGroup is a
// position in m_Groups. Pointers handed out by the Find methods are invalid afterwards.
void XAudioProject::Clear() {
  m_Name.clear();
  m_Events.clear();
  m_EventIndex.clear();
  m_Groups.clear();
  m_Cues.clear();
  m_Reverbs.clear();
}

// Clear runs first and the result arrives last, so a failure at any step leaves an empty project.
// A caller that wants to keep the old one has to parse into another object.
bool XAudioProject::Parse(const char* pszText, size_t uSize, std::string& strError) {
  Clear();
  XAudioProject project;
  if (pszText == nullptr || uSize == 0) return Fail(strError, "it is empty");
  if (uSize > kMaxBytes) return Fail(strError, "it is larger than 4 MiB");
  Json::Value root;
  // The reader returns false for bad syntax but throws when nesting exceeds stackLimit. The layout
  // itself needs five levels: root, events, event, parameters, parameter.
  try {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 32;
    // Without this the last of two equal keys would win unnoticed; for the names in reverbs it is
    // the only check for duplicates.
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string strWhy;
    if (!reader->parse(pszText, pszText + uSize, &root, &strWhy))
      return Fail(strError, "it is not JSON (" + strWhy.substr(0, strWhy.find('\n')) + ")");
  } catch (const std::exception&) {
    return Fail(strError, "it is not JSON (nested too deeply)");
  }
  // Looking up a key in a value that is neither object nor null throws in jsoncpp, and the try
  // block has ended, so the type is checked first.
  if (!root.isObject()) return Fail(strError, "it is not a JSON object");
  if (!ReadName(root["project"], "project", project.m_Name, strError)) return false;

  const Json::Value& events = root["events"];
  // events is required, though it may be an empty list; groups, music and reverbs may be left out.
  if (!events.isArray()) return Fail(strError, "events is not a list");
  if (events.size() > kMaxEvents) return Fail(strError, "events has more than 8192");
  for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
    XAudioEventDef event;
    if (!ReadEvent(events[i], "events[" + std::to_string(i) + "]", event, strError)) return false;
    // The index is the position push_back is about to fill, and the path is copied here before the
    // event is moved away.
    if (!project.m_EventIndex.emplace(event.m_Path, project.m_Events.size()).second)
      return Fail(strError, "the event " + event.m_Path + " is named twice");
    project.m_Events.push_back(std::move(event));
  }

  const Json::Value& groups = root["groups"];
  if (!groups.isNull() && !groups.isArray()) return Fail(strError, "groups is not a list");
  for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
    const std::string strField = "groups[" + std::to_string(i) + "]";
    if (!groups[i].isObject()) return Fail(strError, strField + " is not an object");
    XAudioGroupDef group;
    if (!ReadName(groups[i]["path"], strField + ".path", group.m_Path, strError)) return false;
    if (project.FindGroup(group.m_Path.c_str()) != nullptr)
      return Fail(strError, "the group " + group.m_Path + " is named twice");
    if (!ReadBool(groups[i], "LipSync", false, strField, group.m_bLipSync, strError)) return false;
    const Json::Value& list = groups[i]["events"];
    if (!list.isNull() && !list.isArray()) return Fail(strError, strField + ".events is not a list");
    for (Json::ArrayIndex e = 0; e < list.size(); ++e) {
      std::string strEvent;
      if (!ReadName(list[e], strField + ".events[" + std::to_string(e) + "]", strEvent, strError)) return false;
      auto it = project.m_EventIndex.find(strEvent);
      if (it == project.m_EventIndex.end())
        return Fail(strError, strField + " lists the event " + strEvent + " the project does not have");
      // m_iGroup is already set if the event was listed before, in another group or earlier in
      // this same list.
      if (project.m_Events[it->second].m_iGroup >= 0)
        return Fail(strError, "the event " + strEvent + " is in two groups");
      // The group is stored only after its list is read, so its index is the present size of
      // m_Groups.
      project.m_Events[it->second].m_iGroup = static_cast<int32_t>(project.m_Groups.size());
      group.m_Events.push_back(strEvent);
    }
    project.m_Groups.push_back(std::move(group));
  }
  // The others belong to the deepest group whose path their own lies below.
  for (XAudioEventDef& event : project.m_Events) {
    // Being listed wins over the path: a listed event keeps its group even if its path lies below
    // another.
    if (event.m_iGroup >= 0) continue;
    size_t uBest = 0;
    for (size_t g = 0; g < project.m_Groups.size(); ++g) {
      const std::string& strGroup = project.m_Groups[g].m_Path;
      // The slash test keeps "Zarns/Weapons" from taking "Zarns/WeaponsOld/Gun", and the size test
      // before it makes that index valid. With groups "Zarns" (5) and "Zarns/Weapons" (13),
      // "Zarns/Weapons/Equip" goes to the second, whichever comes first in the list.
      if (event.m_Path.size() > strGroup.size() && event.m_Path.compare(0, strGroup.size(), strGroup) == 0 &&
          event.m_Path[strGroup.size()] == '/' && strGroup.size() > uBest) {
        uBest = strGroup.size();
        event.m_iGroup = static_cast<int32_t>(g);
      }
    }
    if (event.m_iGroup >= 0) project.m_Groups[static_cast<size_t>(event.m_iGroup)].m_Events.push_back(event.m_Path);
  }

  const Json::Value& music = root["music"];
  if (!music.isNull() && !music.isArray()) return Fail(strError, "music is not a list");
  for (Json::ArrayIndex i = 0; i < music.size(); ++i) {
    const std::string strField = "music[" + std::to_string(i) + "]";
    if (!music[i].isObject()) return Fail(strError, strField + " is not an object");
    double fId = 0.0;
    // The high bound is the largest uint32_t, which a double holds exactly, so after the
    // whole-number check the cast loses nothing.
    if (!ReadNumber(music[i]["id"], strField + ".id", 0.0, 4294967295.0, fId, strError)) return false;
    if (fId != std::floor(fId)) return Fail(strError, strField + ".id is not a whole number");
    std::string strFile;
    if (!ReadFile(music[i]["file"], strField + ".file", strFile, strError)) return false;
    if (!project.m_Cues.emplace(static_cast<uint32_t>(fId), strFile).second)
      return Fail(strError, strField + ".id names a cue twice");
  }

  const Json::Value& reverbs = root["reverbs"];
  if (!reverbs.isNull() && !reverbs.isObject()) return Fail(strError, "reverbs is not an object");
  // Absent reverbs have no member names. The names are keys, not values, so ReadName cannot take
  // them and their length is tested here.
  for (const std::string& strName : reverbs.getMemberNames()) {
    if (strName.empty() || strName.size() > kMaxName) return Fail(strError, "reverbs has an empty or long name");
    std::string strPreset;
    if (!ReadName(reverbs[strName], "reverbs." + strName, strPreset, strError)) return false;
    project.m_Reverbs[strName] = strPreset;
  }
  *this = std::move(project);
  strError.clear();
  return true;
}

bool XAudioProject::Load(const std::string& strFile, std::string& strError) {
  Clear();
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strFile.c_str(), kMaxBytes, strText, eError))
    return Fail(strError, sys::DescribeDataFileError(eError));
  return Parse(strText.data(), strText.size(), strError);
}

// The match is exact, case included. The pointer leads into m_Events and holds until the project
// is cleared, parsed or loaded again.
const XAudioEventDef* XAudioProject::FindEvent(const char* pszPath) const {
  if (pszPath == nullptr) return nullptr;
  auto it = m_EventIndex.find(pszPath);
  return it != m_EventIndex.end() ? &m_Events[it->second] : nullptr;
}

int32_t XAudioProject::FindGroupIndex(const char* pszPath) const {
  if (pszPath == nullptr) return -1;
  for (size_t g = 0; g < m_Groups.size(); ++g)
    if (m_Groups[g].m_Path == pszPath) return static_cast<int32_t>(g);
  return -1;
}

const XAudioGroupDef* XAudioProject::FindGroup(const char* pszPath) const { return GetGroup(FindGroupIndex(pszPath)); }

std::vector<const XAudioEventDef*> XAudioProject::GetGroupEvents(int32_t iGroup) const {
  std::vector<const XAudioEventDef*> out;
  // An index out of range gives an empty list. No pointer in the result is null, because Parse
  // puts only paths of known events into a group.
  if (const XAudioGroupDef* pGroup = GetGroup(iGroup))
    for (const std::string& strEvent : pGroup->m_Events) out.push_back(FindEvent(strEvent.c_str()));
  return out;
}

const std::string* XAudioProject::FindCue(uint32_t uId) const {
  auto it = m_Cues.find(uId);
  return it != m_Cues.end() ? &it->second : nullptr;
}

const std::string* XAudioProject::FindReverb(const char* pszName) const {
  if (pszName == nullptr) return nullptr;
  auto it = m_Reverbs.find(pszName);
  return it != m_Reverbs.end() ? &it->second : nullptr;
}
