/*
 * Checks a single Scheme without the manager: reading, refusing edits, sharing its tree, names and
 * the hidden flag. A Scheme is a thin view of a script tree whose settings are stored as words,
 * and the getters and setters translate them through the value maps. Tests therefore call
 * LoadValueMaps first, then wrap a loaded or cloned tree by means of Make. The origin given to
 * Make settles whether setters are accepted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace matchspec_test;
using QebScript::Datum;

namespace {

QebPtr<Datum> LoadDefaultTree() {
  MountScriptsAt("");
  return Datum::Load("scripts:/Scripts/Schemes/Default.txt");
}

// The tree is passed on without cloning, so callers that mean to edit clone it first. A built-in
// origin gets the shared default id, any other origin gets id 0.
Scheme Make(QebPtr<Datum> pTree, int32_t nOrigin) {
  Scheme::Description d;
  d.Data = pTree;
  d.Origin = nOrigin;
  d.ID = nOrigin == Scheme::kOrigin_BuiltIn ? Scheme::kScheme_DefaultID : 0;
  return Scheme(d);
}

}  // namespace

// Without a tree, getters answer with zero, false or empty text, and lookups with null. Hidden is
// the exception: an empty scheme counts as hidden.
TEST(Scheme, EmptySchemeReadsNothing) {
  LoadValueMaps();
  const Scheme empty;
  EXPECT_FALSE(empty.IsValid());
  // The origin reads as a working one, which would normally permit edits; the absent tree rules
  // them out.
  EXPECT_FALSE(empty.IsEditable());
  EXPECT_FALSE(empty.IsDefault());
  EXPECT_TRUE(empty.IsHidden());
  EXPECT_STREQ(empty.GetName().c_str(), "");
  EXPECT_STREQ(empty.GetDisplayName().c_str(), "");
  EXPECT_EQ(empty.GetTurnTime(), 0);
  EXPECT_EQ(empty.GetZarnHealth(), 0u);
  EXPECT_FALSE(empty.GetFallDamage());
  EXPECT_EQ(empty.GetID(), Scheme::kScheme_InvalidID);
  EXPECT_EQ(empty.GetOrigin(), Scheme::kOrigin_Working);
  EXPECT_EQ(empty.FindDatum("Bazooka"), nullptr);
  EXPECT_FALSE(empty.CloneData());
}

TEST(Scheme, ReadsTheAuthoredDefaultScheme) {
  LoadValueMaps();
  const Scheme scheme = Make(LoadDefaultTree(), Scheme::kOrigin_BuiltIn);
  ASSERT_TRUE(scheme.IsValid());
  EXPECT_STREQ(scheme.GetName().c_str(), "Default");
  EXPECT_TRUE(scheme.IsDefault());
  EXPECT_FALSE(scheme.IsHidden());
  EXPECT_FALSE(scheme.IsEditable());
  EXPECT_EQ(scheme.GetTurnTime(), 45);
  EXPECT_EQ(scheme.GetHotseatTime(), 5);
  EXPECT_EQ(scheme.GetZarnHealth(), 100u);
  EXPECT_TRUE(scheme.GetFallDamage());  // stored as "On"
  EXPECT_EQ(scheme.GetJetpackFuel(), 100);
  EXPECT_EQ(scheme.GetMineFuse(), 3);
  // A dotted path reaches into a child block, here the ammo entry of Bazooka.
  ASSERT_NE(scheme.FindDatum("Bazooka.ammo"), nullptr);
}

// Each of the three setters reports one assertion and then leaves the tree alone, so the turn time
// stays 45 and the scheme is not marked as modified.
TEST(Scheme, BuiltInSchemesRefuseSetters) {
  LoadValueMaps();
  QebAssertCapture asserts;
  Scheme builtIn = Make(LoadDefaultTree(), Scheme::kOrigin_BuiltIn);
  builtIn.SetTurnTime(20);
  builtIn.SetHotseatTime(3);
  builtIn.SetName("Mine");
  EXPECT_TRUE(asserts.HasExpression("IsEditable() && \"Attempt to edit non-editable scheme\""));
  EXPECT_EQ(asserts.Count(), 3u);
  EXPECT_EQ(builtIn.GetTurnTime(), 45);
  EXPECT_FALSE(builtIn.IsModified());
}

TEST(Scheme, SettersStoreLowerCaseWordsInTheSharedTree) {
  LoadValueMaps();
  QebAssertCapture asserts;
  Scheme copy = Make(LoadDefaultTree()->Clone(true), Scheme::kOrigin_Working);
  // Copying a Scheme copies the reference to the tree, so the edits made through one are read back
  // through the other below.
  const Scheme sharer = copy;  // shares the tree
  copy.SetFallDamage(false);
  copy.SetJetpackFuel(255);
  copy.SetHotseatTime(10);
  EXPECT_TRUE(copy.IsModified());
  EXPECT_STREQ(copy.FindDatum("FallDamage")->GetValueText(), "off");
  // 255 is the number that the map pairs with the word "infinite"; the word is what gets stored.
  EXPECT_STREQ(copy.FindDatum("JetpackFuel")->GetValueText(), "infinite");
  EXPECT_FALSE(sharer.GetFallDamage());
  EXPECT_EQ(sharer.GetJetpackFuel(), 255);
  EXPECT_EQ(sharer.GetHotseatTime(), 10);
  // A stored word in another letter case reads the same value.
  copy.FindDatum("FallDamage")->SetValueText("ON");
  EXPECT_TRUE(copy.GetFallDamage());
  // A clone separates.
  Scheme separate = Make(copy.CloneData(), Scheme::kOrigin_Working);
  separate.SetTurnTime(90);
  EXPECT_EQ(copy.GetTurnTime(), 45);
  // Must come before the next setter, which reports on purpose: up to here every value was in its
  // map.
  EXPECT_EQ(asserts.Count(), 0u);
  // A value that is not in the map stores an empty word and reads as 0.
  copy.SetTurnTime(17);
  EXPECT_TRUE(asserts.HasExpression("false"));
  EXPECT_EQ(copy.GetTurnTime(), 0);
}

// The display name is the stored one only if the scheme is not marked as default and that text is
// not empty; otherwise the scheme's name is shown.
TEST(Scheme, NamesAndDisplayNames) {
  LoadValueMaps();
  Scheme user = Make(LoadDefaultTree()->Clone(true), Scheme::kOrigin_User);
  // Marked "Default": the display name is ignored.
  user.SetDisplayName("Mine");
  EXPECT_STREQ(user.GetDisplayName().c_str(), "Default");
  user.FindDatum("Default")->SetValueText("0");
  QebScript::Token zero;
  zero.Set(QebScript::kToken_Unsigned, "0");
  // Replaces the entry's value by an unsigned 0, which takes the default mark away and lets the
  // display name through.
  user.FindDatum("Default")->SetValue(zero);
  user.SetDisplayName("Mine");
  EXPECT_STREQ(user.GetDisplayName().c_str(), "Mine");
  // An empty display name falls back to the name, which happens to be "Default" too; the mark no
  // longer plays a part.
  user.SetDisplayName("");
  EXPECT_STREQ(user.GetDisplayName().c_str(), "Default");
  user.SetName("Renamed");
  EXPECT_STREQ(user.GetName().c_str(), "Renamed");
  EXPECT_STREQ(user.FindDatum("Name")->GetValueText(), "Renamed");
}

// 0 shows the scheme, while 1 and 2 hide it silently. A number outside that range, such as 3, also
// hides it but is reported.
TEST(Scheme, HiddenValues) {
  LoadValueMaps();
  QebAssertCapture asserts;
  Scheme s = Make(LoadDefaultTree()->Clone(true), Scheme::kOrigin_Working);
  const struct {
    const char* pszValue;
    bool bHidden;
    bool bReported;
  } cases[] = {{"0", false, false}, {"1", true, false}, {"2", true, false}, {"3", true, true}};
  for (const auto& c : cases) {
    QebScript::Token value;
    value.Set(QebScript::kToken_Unsigned, c.pszValue);
    s.FindDatum("Hidden")->SetValue(value);
    // Clears the reports of the previous row, so that each row is judged by its own.
    asserts.Clear();
    EXPECT_EQ(s.IsHidden(), c.bHidden) << c.pszValue;
    EXPECT_EQ(asserts.HasExpression("invalid value"), c.bReported) << c.pszValue;
  }
  // With the entry gone the read itself fails: that is reported, and the scheme counts as hidden.
  s.GetData()->RemoveChild("Hidden");
  asserts.Clear();
  EXPECT_TRUE(s.IsHidden());
  EXPECT_TRUE(asserts.HasExpression("((HRESULT)(Result) >= 0)"));
}
