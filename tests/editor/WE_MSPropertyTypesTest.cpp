/*
 * Checks how property type names map to numbers and labels, and how a typed value becomes the text
 * that stands for it. The first two tests walk tables of expected results, and SCOPED_TRACE names
 * the row that failed. The lookups share one lazily built table, so the first test looks at it
 * before any name is looked up. The last test feeds bad input and counts the assertions raised.
 */
#include "editor/WE_MSPropertyTypes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QVariant>
#include <QVector2D>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace WE_MSPropertyTypes;

TEST(MSPropertyTypesTest, NamesLabelsAndTheLazyTable) {
  // No other test of this program looks a type up, so the table is still
  // unbuilt here unless the tests run shuffled.
  if (GetTypeTable().isEmpty()) {
    EXPECT_EQ(GetTypeLabel(QStringLiteral("color4")), QString());
  }

  struct Row {
    const char* pszName;
    int iType;
    const char* pszLabel;
  };
  const Row rows[] = {
      {"int", kType_Int, "Signed Integer"},
      {"uint", kType_UInt, "Unsigned Integer"},
      {"enum", kType_Enum, "Enum"},
      {"string", kType_String, "String"},
      {"bool", kType_Bool, "Bool"},
      {"float", kType_Float, "Float"},
      {"vector2", kType_Vector2, "Vector (x/y)"},
      {"color3", kType_Color3, "Colour (r/g/b)"},
      {"color4", kType_Color4, "Colour (r/g/b/a)"},
      {"object_id", kType_ObjectId, "Object Id"},
      {"joint_id", kType_JointId, "Joint Id"},
      {"landscape_id", kType_LandscapeId, "Landscape Id"},
      {"object_ref", kType_ObjectRef, "Object Reference"},
      {"joint_ref", kType_JointRef, "Joint Reference"},
      {"angle_radians", 14, "Angle"},
      // Not types: the name is compared exactly.
      {"Int", kType_Max, ""},
      {"integer", kType_Max, ""},
      {"", kType_Max, ""},
      {"colour4", kType_Max, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pszName);
    // GetType has to come before GetTypeLabel: looking a type up fills the table, and on an
    // unbuilt table the label is empty even for a known name.
    EXPECT_EQ(GetType(QString::fromLatin1(r.pszName)), r.iType);
    EXPECT_EQ(GetTypeLabel(QString::fromLatin1(r.pszName)), QString::fromLatin1(r.pszLabel));
  }
  // The angle type is 14, so kType_Max is one past the last type and doubles as the answer for an
  // unknown name.
  EXPECT_EQ(kType_Max, 15);
  EXPECT_EQ(GetTypeTable().size(), 15);
}

TEST(MSPropertyTypesTest, ValueTexts) {
  struct Row {
    QVariant value;
    int iType;
    const char* pszText;
  };
  // 4000000000 lies above the signed 32-bit range and would turn negative if it passed through an
  // int. Angles are held in radians but shown in degrees: 3.1415927 becomes 180.0000. Color3 drops
  // the alpha of 40 that Color4 shows.
  const Row rows[] = {
      {QVariant(-12), kType_Int, "-12"},
      {QVariant(4000000000u), kType_UInt, "4000000000"},
      {QVariant(QStringLiteral("Easy")), kType_Enum, "Easy"},
      {QVariant(QStringLiteral("Zoru")), kType_JointRef, "Zoru"},
      {QVariant(true), kType_Bool, "true"},
      {QVariant(false), kType_Bool, "false"},
      {QVariant(2.0f), kType_Float, "2.0000"},
      {QVariant(0.5f), kType_Float, "0.5000"},
      {QVariant(3.1415927f), kType_AngleRadians, "180.0000"},
      {QVariant(QVector2D(1.5f, -2.0f)), kType_Vector2, "X: 1.5000, Y: -2.0000"},
      {QVariant(QColor(10, 20, 30, 40)), kType_Color3, "R: 10, G: 20, B: 30"},
      {QVariant(QColor(10, 20, 30, 40)), kType_Color4, "R: 10, G: 20, B: 30, A: 40"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pszText);
    EXPECT_EQ(ValueToText(r.value, r.iType), QString::fromLatin1(r.pszText));
  }
}

TEST(MSPropertyTypesTest, ABrokenPreconditionIsReportedNotFatal) {
  // The capture must be alive before the first bad call. Two calls pass a type outside the range
  // and two a value that does not convert, each giving an empty text and one assertion, so four in
  // all.
  QebAssertCapture capture;
  EXPECT_EQ(ValueToText(QVariant(1), kType_Max), QString());
  EXPECT_EQ(ValueToText(QVariant(1), -1), QString());
  EXPECT_EQ(ValueToText(QVariant(QStringLiteral("not a colour")), kType_Color4), QString());
  EXPECT_EQ(ValueToText(QVariant(QStringLiteral("1,2")), kType_Vector2), QString());
  EXPECT_EQ(capture.Count(), 4u);
}

}  // namespace
