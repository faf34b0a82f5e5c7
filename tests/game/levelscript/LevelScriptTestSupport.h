// Level-script functions for the tests: made by the registry, their
// arguments read from a world-file entry built from name/value pairs.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_System.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace lstest {

// A started event system whose registry holds the game's functions.
class LevelScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES_LevelScriptFunctions::Install();
    ES_System::DestroyInstance();
    ASSERT_TRUE(ES_System::GetInstance()->Initialise());
    // The type table's first start in the process reports on its own.
    m_Asserts.Clear();
  }
  void TearDown() override { ES_System::DestroyInstance(); }

  QebAssertCapture m_Asserts;
};

// The event's "ES_EventBase" entry holding the function's arguments (only
// those the function declares; each with its declared type).
inline Json::Value ArgumentsEntry(const ES_BaseFunction& rFunction, const Json::Value& args) {
  Json::Value v;
  Json::Value& r = v[rFunction.GetFunctionName().c_str()];
  Json::ArrayIndex i = 0;
  if (args.isObject())
    for (const std::string& strName : args.getMemberNames())
      for (const ES_GenericArg& rArg : rFunction.GetArgs()) {
        if (strName != rArg.GetName().c_str()) continue;
        Json::Value& m = r["MetaData[" + std::to_string(i++) + "]"]["ES_GenericArg"];
        m["m_Name"] = strName;
        m["m_Type"] = rArg.GetTypeName().c_str();
        m["value"] = args[strName];
      }
  r["MetaDataCount"] = i;
  return v;
}

// A function of the registry's pair as its class T, its arguments read
// from the pairs (and extra members merged into the entry).
template <class T>
std::unique_ptr<T> Make(uint16_t uFamily, uint16_t uIndex, const Json::Value& args = Json::Value(),
                        const Json::Value& extra = Json::Value()) {
  auto pBase = ES_System::GetInstance()->GetAvatarRegistry().CreateFunction(uFamily, uIndex);
  auto* p = dynamic_cast<T*>(pBase.get());
  EXPECT_NE(p, nullptr) << uFamily << " " << uIndex;
  if (p == nullptr) return nullptr;
  pBase.release();
  std::unique_ptr<T> pFunction(p);
  Json::Value v = ArgumentsEntry(*pFunction, args);
  if (extra.isObject())
    for (const std::string& strName : extra.getMemberNames()) v[strName] = extra[strName];
  pFunction->SerialiserIn(v);
  return pFunction;
}

}  // namespace lstest
