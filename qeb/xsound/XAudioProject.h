// Our event project ("Zarns.fev" in the media folder): a JSON text naming
// the events the game can play, their groups, the music cues and the reverb
// presets.
//
//   {
//     "project": "Zarns",
//     "events": [
//       { "path": "Zarns/Weapons/Equip", "category": 1, "3d": true },
//       { "path": "Zarns/Ambience/Surf", "loop": true, "category": 3 },
//       { "path": "Zarns/Speech/Hello", "variations": ["Speech/Hello1.wav", "Speech/Hello2.wav"],
//         "parameters": [ { "name": "Pitch", "min": 0, "max": 1 } ], "length": 900 }
//     ],
//     "groups": [ { "path": "Zarns/Weapons", "events": ["Zarns/Weapons/Equip"], "LipSync": false } ],
//     "music": [ { "id": 1, "file": "Music/Theme.wav" } ],
//     "reverbs": { "Building": "STONEROOM" }
//   }
//
// An event that names no file plays "<media>/<path>.wav", or
// "<media>/<path>.loop.wav", which loops. An event with variations has the
// parameter "MultiSelect" over [0, count] (unless it names its own), whose
// value picks the variation. Categories are the audio manager's 0..9; "3d"
// (default true) says whether the event is heard from its place; "length"
// (ms) stands for the file's own length when given. Files are relative
// paths below the media folder. A group holds the events it lists and those
// whose path lies below its own. Reverb presets map our names to EFX
// presets (sys/audio).
//
// Anything else is refused with the field it was found in: a project is
// either read whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct XAudioEventDef {
  struct Parameter {
    std::string m_Name;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
  };
  std::string m_Path;
  // One file per variation (below the media folder, with its extension);
  // empty: the path's own file.
  std::vector<std::string> m_Files;
  uint32_t m_uCategory = 1;
  bool m_bLoop = false;
  bool m_b3D = true;
  // Milliseconds; 0: the file's length.
  int32_t m_iLengthMs = 0;
  std::vector<Parameter> m_Parameters;
  // Index of the group that holds the event; -1 for none.
  int32_t m_iGroup = -1;
};

struct XAudioGroupDef {
  std::string m_Path;
  std::vector<std::string> m_Events;
  bool m_bLipSync = false;
};

class XAudioProject {
 public:
  static constexpr size_t kMaxBytes = 4u << 20;
  static constexpr size_t kMaxEvents = 8192;
  static constexpr size_t kMaxVariations = 64;
  static constexpr size_t kMaxParameters = 16;
  static constexpr size_t kMaxName = 255;
  static constexpr const char* kVariationParameter = "MultiSelect";

  // Reads the project from text; false, with the reason in strError and
  // the project left empty, when it is not one.
  bool Parse(const char* pszText, size_t uSize, std::string& strError);
  // Reads the project file (through the data door, at most kMaxBytes).
  bool Load(const std::string& strFile, std::string& strError);
  void Clear();

  const std::string& GetName() const { return m_Name; }
  const XAudioEventDef* FindEvent(const char* pszPath) const;
  const XAudioGroupDef* FindGroup(const char* pszPath) const;
  int32_t FindGroupIndex(const char* pszPath) const;
  const XAudioGroupDef* GetGroup(int32_t iIndex) const {
    return iIndex >= 0 && static_cast<size_t>(iIndex) < m_Groups.size() ? &m_Groups[static_cast<size_t>(iIndex)]
                                                                         : nullptr;
  }
  // The events a group holds, in project order.
  std::vector<const XAudioEventDef*> GetGroupEvents(int32_t iGroup) const;
  // The music cue's file; null for a cue the project does not know.
  const std::string* FindCue(uint32_t uId) const;
  // The EFX preset our reverb name stands for; null for none.
  const std::string* FindReverb(const char* pszName) const;
  size_t GetEventCount() const { return m_Events.size(); }

 private:
  std::string m_Name;
  std::vector<XAudioEventDef> m_Events;
  std::map<std::string, size_t> m_EventIndex;
  std::vector<XAudioGroupDef> m_Groups;
  std::map<uint32_t, std::string> m_Cues;
  std::map<std::string, std::string> m_Reverbs;
};
