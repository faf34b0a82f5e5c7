// The target practice (the island's world with its level script, data/
// Missions/TargetPractice.json, built into UIData/worlds/TargetPractice.wld)
// played as the training mission "Training1" (match type 1) by a headless
// or drawn `zarns` on a scratch copy of the data: its script ends the
// mission, not failed, once both of its targets have landed.
#pragma once

#include <string>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

// The script's third event, once both targets have landed: the mission
// ends, not failed.
inline constexpr const char* kEndMission = R"(,
               "Event[2]": {
                  "ES_EventBase": {
                     "End Mission": {
                        "MetaDataCount": 1,
                        "MetaData[0]": {
                           "ES_GenericArg": {
                              "m_Name": "FailMission",
                              "m_Size": 1,
                              "m_Type": "bool",
                              "m_bIsEnum": false,
                              "value": false
                           }
                        }
                     },
                     "m_eEventType": 1
                  },
                  "Index": 2,
                  "Type": 14004,
                  "WSIDBase": {
                     "m_ID": 917569541
                  }
               })";

// The copy plays the target practice as the training mission "Training1".
inline bool PlayTheTargetPracticeAsATrainingMission(const zarnstest::ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  std::string strWorld = data.Read("UIData/worlds/TargetPractice.wld");
  const auto replace = ReplaceFirst;
  // The world file keeps its match set-up as text inside a JSON string.
  const std::string strLastEvent = "\"m_ID\": 917569540\n                  }\n               }";
  const bool bChanged =
      replace(strOptions, "AutoBakeWorld = false;", "AutoBakeWorld = true;") &&
      replace(strOptions, "AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"TargetPractice\";") &&
      replace(strWorld, "MissionName = XString\\n        {\\n            Value = \\\"Target Practice\\\";\\n        }",
              "MissionName = XString\\n        {\\n            Value = \\\"Training1\\\";\\n        }\\n"
              "        Type = eMatchType\\n        {\\n            Value = 0x00000001;\\n        }") &&
      replace(strWorld, "\"EventCount\": 4", "\"EventCount\": 3") &&
      replace(strWorld, "\"Event[2]\": {", "\"Unused[2]\": {") &&
      replace(strWorld, "\"Event[3]\": {", "\"Unused[3]\": {") &&
      replace(strWorld, strLastEvent, strLastEvent + kEndMission);
  data.Write("Scripts/GameOptions.txt", strOptions);
  data.Write("UIData/worlds/TargetPractice.wld", strWorld);
  return bChanged;
}

}  // namespace shelltest
