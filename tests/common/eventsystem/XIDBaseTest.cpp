/*
 * Checks how an object carries its id: how the id is read from and written to JSON, how two
 * carriers compare and assign, and how an id is named and resolved. Reading converts old type
 * numbers on the way, and a failure there shows in a captured assert and a zero type, not in the
 * return value. Naming and resolving share the type system singleton, so the last test destroys it
 * to leave no resolver behind.
 */
#include "common/eventsystem/XIDBase.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

namespace {

// The tests never call Clone on a carrier, so a null answer is enough to make the class concrete.
class Carrier : public XIDBase {
 public:
  XIDBase* Clone() const override { return nullptr; }
};

Json::Value Parse(const char* pszText) {
  Json::Value v;
  Json::Reader().parse(pszText, v, false);
  return v;
}

int s_iIdBaseObject = 0;
void* ResolveIndexFive(const XID* pID) { return pID && pID->GetIndex() == 5 ? &s_iIdBaseObject : nullptr; }

TEST(XIDBaseTest, ReadsTheIdConvertingOldTypeNumbers) {
  struct Case {
    const char* pszJson;
    uint16_t uType, uIndex;
    bool bReported;
  };
  // An m_ID holds the type in its high 16 bits and the index in the low 16: 327687 is 5 * 65536 +
  // 7, old type 5 with index 7, and reads as type 2001, index 7. The index survives even when the
  // type converts to 0, as 1638407 (25 * 65536 + 7) shows.
  const Case cases[] = {
      {R"({"WSIDBase":{"m_ID":327687}})", 2001, 7, false},      // old type 5
      {R"({"WSIDBase":{"m_ID":1572869}})", 2021, 5, false},     // old type 24
      {R"({"WSIDBase":{"m_ID":917635073}})", 14002, 1, false},  // kept as read
      {R"({"WSIDBase":{"m_ID":655360001}})", 10000, 1, false},  // unregistered, kept
      {R"({"WSIDBase":{"m_ID":0}})", 0, 0, true},
      {R"({"WSIDBase":{}})", 0, 0, true},
      {R"({"WSIDBase":{"m_ID":1638407}})", 0, 7, true},  // old type 25 has no successor
      {R"({"WSIDBase":{"m_ID":"7"}})", 0, 0, true},      // malformed reads as 0
      {R"({"WSIDBase":[1,2]})", 0, 0, true},
      {R"([])", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszJson);
    Carrier carrier;
    QebAssertCapture asserts;
    EXPECT_TRUE(carrier.SerialiserIn(Parse(c.pszJson)));
    EXPECT_EQ(carrier.GetID().GetType(), c.uType);
    EXPECT_EQ(carrier.GetID().GetIndex(), c.uIndex);
    EXPECT_EQ(asserts.HasExpression("0 && \"Problem converting Legacy type\""), c.bReported);
  }
  // Written back as one unsigned number; the second id never.
  Carrier carrier;
  carrier.SerialiserIn(Parse(R"({"WSIDBase":{"m_ID":327687}})"));
  carrier.SetSecondID(XID(3, 3));
  Json::Value out;
  carrier.SerialiserOut(out);
  // The converted type is what gets saved: 2001 * 65536 + 7 = 131137543.
  EXPECT_EQ(Json::FastWriter().write(out), "{\"WSIDBase\":{\"m_ID\":131137543}}\n");
}

TEST(XIDBaseTest, ComparesByIndexOrderAndByAllBitsForEquality) {
  Carrier a, b;
  a.SetID(XID(2001, 3));
  b.SetID(XID(2005, 3));
  // Ordering ignores the type, so two ids can be unequal while neither is less than the other.
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a != b);
  // Read as a signed 16-bit number, 0xFFFF would be -1 and sort below 3.
  b.SetID(XID(1, 0xFFFF));  // unsigned order of the index
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  // Assignment takes the id and leaves the second id.
  a.SetSecondID(XID(9, 9));
  static_cast<XIDBase&>(a) = b;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetSecondID(), XID(9, 9));
  EXPECT_STREQ(a.GetName(), "XIDBase::Not_Defined");
  a.SetID(XID(14002, 1));
  EXPECT_STREQ(a.GetTypeName(), "ES_TYPE_EVENT_SEQUENCE");
  EXPECT_EQ(a.GetType(), 14002);
}

TEST(XIDBaseTest, IdsAreNamedAndResolvedThroughTheTypeSystem) {
  const XID zarn(13003, 5);
  EXPECT_EQ(zarn.GetTypeDomain(), 13u);
  EXPECT_STREQ(zarn.GetTypeName(), "GAME_ZARN");
  EXPECT_STREQ(zarn.GetTypeDescription(), "GAME --> IN-GAME ZARN");
  XString strText;
  zarn.GetTypeDescription(strText);
  EXPECT_STREQ(strText.c_str(), "GAME --> IN-GAME ZARN");
  char szBuffer[8];
  // Eight bytes hold seven characters and the terminator.
  zarn.GetTypeName(szBuffer, sizeof(szBuffer));  // cut to the buffer
  EXPECT_STREQ(szBuffer, "GAME_ZA");
  zarn.IndexToText(strText);
  EXPECT_STREQ(strText.c_str(), "5");
  zarn.IndexToText(nullptr, 4);  // nothing written, nothing reported

  {
    QebAssertCapture asserts;
    EXPECT_STREQ(XID(15000, 1).GetTypeName(), "");
    EXPECT_TRUE(asserts.HasExpression("m_UID.Exists( t )"));
  }

  // Prefab resources: every world-resource type but the texture and the end.
  for (uint16_t uType = 3001; uType <= 3013; ++uType)
    EXPECT_EQ(XID(uType, 1).IsPrefabResource(), uType != 3002 && uType != 3013) << uType;
  EXPECT_FALSE(XID(2008, 1).IsPrefabResource());

  // Resolvers: none set answers null; an override type uses its own.
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  ASSERT_NE(pTypes, nullptr);
  EXPECT_EQ(zarn.Resolve(), nullptr);
  // The resolver belongs to type 13007, so an id of type 13003 reaches it only when 13007 is
  // passed as the override.
  pTypes->SetResolver(13007, &ResolveIndexFive);
  EXPECT_EQ(zarn.Resolve(), nullptr);
  EXPECT_EQ(zarn.Resolve(13007), &s_iIdBaseObject);
  EXPECT_EQ(zarn.ResolveSecondary(13007), nullptr);
  EXPECT_EQ(XID(0, 5).Resolve(), nullptr);
  XID_TypeIDSystem::DestroyInstance();
}

}  // namespace
