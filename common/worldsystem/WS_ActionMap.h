// The JSON form of a runtime node's responses: { "Count": n, "Action[i]":
// { "MessageHash": hash, "Response": record } }, written in ascending hash
// order. A read action may name its message ("Message") instead of giving
// the hash.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <map>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"

// The largest number of actions a file may list (a node answers at most
// its 20 messages, times a wide margin); more are not read.
inline constexpr uint32_t kWS_MaxActions = 4096;

template <class Record, class ReadRecord>
void WS_ReadActions(const Json::Value& actions, std::map<uint32_t, Record>& map, ReadRecord&& readRecord) {
  map.clear();
  uint32_t uCount = WS_Json::GetUInt(actions, "Count", 0);
  if (uCount > kWS_MaxActions) uCount = kWS_MaxActions;
  for (uint32_t i = 0; i < uCount; ++i) {
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Action[%u]", i);
    const Json::Value& action = WS_Json::Member(actions, szKey);
    Record record;
    readRecord(WS_Json::Member(action, "Response"), record);
    map[WS_ReadActionKey(action)] = record;
  }
}

template <class Record, class WriteRecord>
void WS_WriteActions(Json::Value& actions, const std::map<uint32_t, Record>& map, WriteRecord&& writeRecord) {
  actions["Count"] = Json::UInt(map.size());
  uint32_t i = 0;
  for (const auto& [uHash, record] : map) {
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Action[%u]", i++);
    Json::Value& action = actions[szKey];
    action["MessageHash"] = Json::UInt(uHash);
    writeRecord(action["Response"], record);
  }
}
