// The vehicle kinds: their texts, the text lookup and the fixed questions.
#include <gtest/gtest.h>

#include "game/vehicles/VehicleEnum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(VehicleEnumTest, NamesAreTheEnumeratorTextsAfterTheirPrefixAndUnknownKindsAreReported) {
  QebAssertCapture asserts;
  EXPECT_STREQ(VehicleEnum::GetName(9), "BrumballCar");
  EXPECT_STREQ(VehicleEnum::GetName(0), "None");
  EXPECT_STREQ(VehicleEnum::GetName(5), "StaticMortar");
  EXPECT_TRUE(asserts.Records().empty());
  EXPECT_STREQ(VehicleEnum::GetName(10), "kVehicleTypeCount");
  EXPECT_TRUE(asserts.Records().empty());
  EXPECT_STREQ(VehicleEnum::GetName(11), "[unknown vehicle]");
  EXPECT_STREQ(VehicleEnum::GetName(-1), "[unknown vehicle]");
  EXPECT_EQ(asserts.Records().size(), 2u);
}

TEST(VehicleEnumTest, FromNameFoldsLetterCaseAndAnswersTheCountForNoMatch) {
  EXPECT_EQ(VehicleEnum::FromName("tank"), kVehicle_Tank);
  EXPECT_EQ(VehicleEnum::FromName("STATICDUBSTEPGUN"), kVehicle_StaticDubstepGun);
  EXPECT_EQ(VehicleEnum::FromName("none"), kVehicle_None);
  EXPECT_EQ(VehicleEnum::FromName("kVehicleTypeCount"), kVehicleTypeCount);
  EXPECT_EQ(VehicleEnum::FromName("Tanks"), kVehicleTypeCount);
  EXPECT_EQ(VehicleEnum::FromName(""), kVehicleTypeCount);
  EXPECT_EQ(VehicleEnum::FromName(nullptr), kVehicleTypeCount);
  for (int32_t k = 0; k < kVehicleTypeCount; ++k) EXPECT_EQ(VehicleEnum::FromName(VehicleEnum::GetName(k)), k);
}

TEST(VehicleEnumTest, ThePredicatesFollowTheKindTable) {
  // Columns: mobile, driving, flying, walking, jumping, ground, clear area above.
  struct Row {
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
    const bool got[7] = {VehicleEnum::IsMobileVehicle(r.iKind),  VehicleEnum::IsDrivingVehicle(r.iKind),
                         VehicleEnum::IsFlyingVehicle(r.iKind),  VehicleEnum::IsWalkingVehicle(r.iKind),
                         VehicleEnum::IsJumpingVehicle(r.iKind), VehicleEnum::IsGroundVehicle(r.iKind),
                         VehicleEnum::NeedsClearAreaAbove(r.iKind)};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], r.b[i]) << "kind " << r.iKind << " column " << i;
  }
}

}  // namespace
