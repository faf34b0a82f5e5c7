// The level's mission set-up as the editor holds it, read from and written
// to the world file's "MatchSpec" member.
//
// Least form: the set-up is kept as the world file's text, unchanged: no
// default set-up is built and nothing in it can be edited. A world saved
// from the editor keeps the set-up it was opened with.
#pragma once

#include <string>

namespace Json {
class Value;
}

class WE_MSLevelData {
 public:
  static WE_MSLevelData* GetInstance();
  static const char* GetLeastFormNote() {
    return "WE_MSLevelData: least form, the level set-up is kept as the world file's text: no default set-up "
           "is "
           "built and nothing in it can be edited";
  }

  // Starts with an empty set-up; true.
  bool Initialise();
  bool IsInitialised() const { return m_bInitialised; }
  // The world file's "MatchSpec" member: its text is kept. False (the set-up
  // left as it was) for a member that is neither text nor absent.
  bool SerialiserIn(const Json::Value& matchSpec);
  // The kept text as the world file's member.
  void SerialiserOut(Json::Value& matchSpec) const;
  const std::string& GetSetupText() const { return m_strSetup; }

 private:
  WE_MSLevelData() = default;
  bool m_bInitialised = false;
  std::string m_strSetup;
};
