// The bulk of a full gamer's save for the save benchmarks: missions with a
// few keys each, until the file text is about 300 KB.
#pragma once

#include <cstdio>

#include "qeb/qebscript/Datum.h"

namespace savebench {

inline void AddMissions(QebScript::Datum* pMain) {
  QebScript::Datum* pInfo = pMain->Insert("MissionInfo", "");
  char name[32];
  for (int i = 0; i < 1400; ++i) {
    std::snprintf(name, sizeof(name), "Mission%d", i);
    QebScript::Datum* pMission = pInfo->Insert(name, "");
    pMission->Insert("Stars", "3");
    pMission->Insert("BestScore", "123456");
    pMission->Insert("Played", "1");
    pMission->Insert("Title", "A level with a long enough name");
  }
}

}  // namespace savebench
