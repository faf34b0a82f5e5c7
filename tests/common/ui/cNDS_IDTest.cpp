#include "common/ui/cNDS_ID.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace {

// A dirty-action group from a file is a slot of the scene's 100 groups or
// -1 for none; anything else reads as none, and the rest of the block is
// kept as it was.
TEST(cNDS_IDTest, ADirtyActionGroupOutsideTheSceneTableBecomesNone) {
  struct Case {
    Json::Value group;
    int iExpected;
  };
  const Case cases[] = {{Json::Value(0), 0},     {Json::Value(99), 99},   {Json::Value(-1), -1},
                        {Json::Value(100), -1},  {Json::Value(-2), -1},   {Json::Value(1 << 30), -1},
                        {Json::Value("7"), -1},  {Json::Value(2.5), -1},  {Json::Value(Json::arrayValue), -1}};
  for (const Case& c : cases) {
    Json::Value block(Json::objectValue);
    block["m_DirtyActionGroup"] = c.group;
    block["m_FieldID"] = 12;
    cNDS_ID id;
    id.LoadJSON(block);
    Json::Value saved;
    id.SaveJSON(saved);
    EXPECT_EQ(saved["m_DirtyActionGroup"].asInt(), c.iExpected) << c.group.toStyledString();
    EXPECT_EQ(saved["m_FieldID"].asInt(), 12);
  }
  // Without the key the block is kept as it is.
  Json::Value block(Json::objectValue);
  block["m_FieldID"] = 3;
  cNDS_ID id;
  id.LoadJSON(block);
  Json::Value saved;
  id.SaveJSON(saved);
  EXPECT_FALSE(saved.isMember("m_DirtyActionGroup"));
}

}  // namespace
