// The querist operators: their table order and names, their floating-point
// comparisons, and one table per unit that includes their header.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "common/eventsystem/ES_QueriestOperator.h"

// Defined in the second test unit and declared here by hand, so the two signatures must be kept
// the same; it returns that unit's table.
const ES_QueriestOperator* const* OtherUnitQueriestOperators();

namespace {

// An operator that names nothing of its own keeps the base's name.
class UnnamedOperator : public ES_QueriestOperator {
 public:
  bool Compare(float, float) const override { return false; }
};

}  // namespace

TEST(ES_QueriestOperatorTest, TheTableIsInIndexOrderWithItsDisplayNames) {
  // Position is the index: kNames[2] must be the name of the operator at table index 2, so a
  // reordered table fails here.
  const char* const kNames[] = {"Greater Than", "Equal To", "Less Than", "Different Than"};
  for (int32_t i = 0; i < ES_QueriestOperators::kCount; ++i) {
    ASSERT_NE(g_QueriestOperatorTable[i], nullptr);
    EXPECT_STREQ(g_QueriestOperatorTable[i]->GetName().c_str(), kNames[i]) << i;
  }
  EXPECT_STREQ(UnnamedOperator().GetName().c_str(), "Not Implemented");
}

TEST(ES_QueriestOperatorTest, ComparisonsAreThoseOfFloatingPoint) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // The four flags stand in table order. With a NaN on either side only Different holds, so
  // Different is the negation of Equal and not Greater or Less. The two zeros are equal despite
  // their signs, and 1.0000001f, the next float above 1, already counts as greater than 1, so no
  // tolerance is applied.
  struct Case {
    float a, b;
    bool bGreater, bEqual, bLess, bDifferent;
  } const kCases[] = {
      {1.0f, 1.0f, false, true, false, false},      {2.0f, 1.0f, true, false, false, true},
      {-1.0f, 1.0f, false, false, true, true},      {0.0f, -0.0f, false, true, false, false},
      {kNaN, kNaN, false, false, false, true},      {kNaN, 1.0f, false, false, false, true},
      {1.0f, kNaN, false, false, false, true},      {kInf, 3.0e38f, true, false, false, true},
      {1.0f, 1.0000001f, false, false, true, true},
  };
  for (const Case& c : kCases) {
    const bool abExpected[] = {c.bGreater, c.bEqual, c.bLess, c.bDifferent};
    for (int32_t i = 0; i < ES_QueriestOperators::kCount; ++i)
      EXPECT_EQ(g_QueriestOperatorTable[i]->Compare(c.a, c.b), abExpected[i])
          << g_QueriestOperatorTable[i]->GetName().c_str() << " (" << c.a << ", " << c.b << ")";
  }
}

TEST(ES_QueriestOperatorTest, EachUnitHoldsItsOwnEqualTable) {
  const ES_QueriestOperator* const* pOther = OtherUnitQueriestOperators();
  for (int32_t i = 0; i < ES_QueriestOperators::kCount; ++i) {
    ASSERT_NE(pOther[i], nullptr);
    // Same index, different object: the header gives each including unit its own operators, so an
    // operator's address does not identify it across units.
    EXPECT_NE(pOther[i], g_QueriestOperatorTable[i]) << i;
    EXPECT_STREQ(pOther[i]->GetName().c_str(), g_QueriestOperatorTable[i]->GetName().c_str()) << i;
    // Dereferencing a polymorphic pointer makes typeid report the dynamic class, not the base.
    EXPECT_EQ(typeid(*pOther[i]), typeid(*g_QueriestOperatorTable[i])) << i;
    EXPECT_EQ(pOther[i]->Compare(2.0f, 1.0f), g_QueriestOperatorTable[i]->Compare(2.0f, 1.0f)) << i;
  }
}
