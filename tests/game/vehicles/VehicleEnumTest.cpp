// The vehicle kinds: their texts, the text lookup and the fixed questions.
#include <gtest/gtest.h>

#include "game/vehicles/AIMoveKind.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/world/CollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(VehicleEnumTest, NamesAreTheEnumeratorTextsAfterTheirPrefixAndUnknownKindsAreReported) {
  QebAssertCapture asserts;
  EXPECT_STREQ(VehicleEnum::GetName(9), "BrumballCar");
  EXPECT_STREQ(VehicleEnum::GetName(0), "None");
  EXPECT_STREQ(VehicleEnum::GetName(5), "StaticMortar");
  EXPECT_TRUE(asserts.Records().empty());
  // The count is a valid argument with a text of its own, given whole and without a report; the
  // first unknown kind is 11.
  EXPECT_STREQ(VehicleEnum::GetName(10), "kVehicleTypeCount");
  EXPECT_TRUE(asserts.Records().empty());
  EXPECT_STREQ(VehicleEnum::GetName(11), "[unknown vehicle]");
  EXPECT_STREQ(VehicleEnum::GetName(-1), "[unknown vehicle]");
  // One report for each of the two unknown kinds, 11 and -1.
  EXPECT_EQ(asserts.Records().size(), 2u);
}

TEST(VehicleEnumTest, FromNameFoldsLetterCaseAndAnswersTheCountForNoMatch) {
  EXPECT_EQ(VehicleEnum::FromName("tank"), kVehicle_Tank);
  EXPECT_EQ(VehicleEnum::FromName("STATICDUBSTEPGUN"), kVehicle_StaticDubstepGun);
  EXPECT_EQ(VehicleEnum::FromName("none"), kVehicle_None);
  // The count's own text and a failed lookup give the same answer, so a caller can read this
  // result only as "no kind".
  EXPECT_EQ(VehicleEnum::FromName("kVehicleTypeCount"), kVehicleTypeCount);
  // The whole text has to match; a name that merely begins with a kind's name does not.
  EXPECT_EQ(VehicleEnum::FromName("Tanks"), kVehicleTypeCount);
  EXPECT_EQ(VehicleEnum::FromName(""), kVehicleTypeCount);
  EXPECT_EQ(VehicleEnum::FromName(nullptr), kVehicleTypeCount);
  // Round trip over the kinds: each name must lead back to its own number, which also proves that
  // no two kinds share a name.
  for (int32_t k = 0; k < kVehicleTypeCount; ++k) EXPECT_EQ(VehicleEnum::FromName(VehicleEnum::GetName(k)), k);
}

TEST(VehicleEnumTest, ThePredicatesFollowTheKindTable) {
  // Columns: mobile, driving, flying, walking, jumping, ground, clear area above.
  struct Row {
    // A plain integer rather than an enumerator, so that the table can also hold 11 and -1, for
    // which every answer is false.
    int32_t iKind;
    bool b[7];
  };
  const Row kRows[] = {
      {kVehicle_None, {false, false, false, false, false, false, false}},
      {kVehicle_Tank, {true, true, false, false, true, true, false}},
      {kVehicle_Helicopter, {true, false, true, false, false, false, true}},
      {kVehicle_Mech, {true, false, false, true, true, true, true}},
      {kVehicle_StaticMachineGun, {false, false, false, false, false, false, false}},
      {kVehicle_StaticDubstepGun, {false, false, false, false, false, false, false}},
      {kVehicle_BrumballCar, {true, true, false, false, true, true, false}},
      {kVehicleTypeCount, {false, false, false, false, false, false, false}},
      {11, {false, false, false, false, false, false, false}},
      {-1, {false, false, false, false, false, false, false}},
  };
  for (const Row& r : kRows) {
    // The calls must stay in the column order given above, because answers and expectations are
    // compared by position only. In the table a ground vehicle is one that drives or walks, which
    // leaves out the helicopter and the static guns.
    const bool got[7] = {VehicleEnum::IsMobileVehicle(r.iKind),  VehicleEnum::IsDrivingVehicle(r.iKind),
                         VehicleEnum::IsFlyingVehicle(r.iKind),  VehicleEnum::IsWalkingVehicle(r.iKind),
                         VehicleEnum::IsJumpingVehicle(r.iKind), VehicleEnum::IsGroundVehicle(r.iKind),
                         VehicleEnum::NeedsClearAreaAbove(r.iKind)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], r.b[i]) << "kind " << r.iKind << " column " << i;
  }
}

TEST(AIMoveKindTest, EachMoveKindHasItsDirectionFacingAndGroup) {
  // From (1, 1): the direction a driven vehicle is steered by; facing 0
  // left, 1 right, 2 none; J a jump, P a push.
  struct Row {
    int32_t iKind;
    // The expected vector after the call. Starting from (1, 1), it equals the factors that the
    // move kind applies to x and y.
    float fX, fY;
    int32_t iFacing;
    bool bJump, bPush;
  };
  const Row kRows[] = {
      {0, 0, 0, 0, false, false},   {1, 0, 0, 1, false, false},   {2, 0, 0, 0, true, false},
      {7, 0, 0, 1, true, false},    {9, 0, 0, 1, true, false},    {10, 0, 0, 2, false, false},
      {11, 0, 0, 2, false, false},  {12, -1, 0, 0, false, false}, {13, 1, 0, 1, false, false},
      {14, 0, 0, 0, true, false},   {15, 0, 0, 1, true, false},   {16, 0, 1, 2, false, true},
      {17, 0, 1, 2, false, true},   {18, -1, 1, 0, false, true},  {19, 1, 1, 1, false, true},
      {20, -1, 0, 0, false, true},  {21, 1, 0, 1, false, true},   {22, 0, -1, 2, false, true},
      {23, 0, -1, 2, false, false}, {24, 0, 0, 2, false, false},  {25, 0, 0, 2, false, false},
  };
  for (const Row& r : kRows) {
    // Made anew for each row because the call changes it in place: a component set to 0 by one
    // kind would stay 0 for the following ones.
    CollisionVec2 v{1.0f, 1.0f};
    AIMoveKind::GetMoveKindDirection(r.iKind, CollisionVec2{}, v);
    // Exact comparison is enough, as the factors are only -1, 0 and 1 and bring no rounding.
    EXPECT_EQ(v.x, r.fX) << r.iKind;
    EXPECT_EQ(v.y, r.fY) << r.iKind;
    EXPECT_EQ(AIMoveKind::GetMoveKindFacing(r.iKind), r.iFacing) << r.iKind;
    EXPECT_EQ(AIMoveKind::IsJumpMoveKind(r.iKind), r.bJump) << r.iKind;
    EXPECT_EQ(AIMoveKind::IsPushMoveKind(r.iKind), r.bPush) << r.iKind;
  }
  // The vector is scaled, not replaced: (3, 2) flying up and back.
  CollisionVec2 v{3.0f, 2.0f};
  // Kind 18 has the factors (-1, 1), so (3, 2) becomes (-3, 2). The rows above start from (1, 1)
  // and could not tell scaling from replacing.
  AIMoveKind::GetMoveKindDirection(18, CollisionVec2{}, v);
  EXPECT_EQ(v.x, -3.0f);
  EXPECT_EQ(v.y, 2.0f);
}

}  // namespace
