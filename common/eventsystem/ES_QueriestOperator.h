// The comparisons of the querist functions: each compares the querist's two
// 32-bit float values. The operator index an event stores is the position
// in the table below: 0 "Greater Than", 1 "Equal To", 2 "Less Than",
// 3 "Different Than". The comparisons are those of floating point: with a
// NaN operand only "Different Than" holds.
//
// Every unit that includes this header builds its own table of the four
// operators at start-up, on the heap, and keeps it for the life of the
// process (the objects are never freed: units may still compare while the
// others are destroyed at exit). The querist functions read the table of
// their unit, the editor's property pane the one of its own.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class ES_QueriestOperator {
 public:
  virtual ~ES_QueriestOperator() = default;
  virtual bool Compare(float a, float b) const = 0;
  const XString& GetName() const { return m_Name; }

 protected:
  XString m_Name = "Not Implemented";
};

class ES_GraterThan : public ES_QueriestOperator {
 public:
  ES_GraterThan() { m_Name = "Greater Than"; }
  bool Compare(float a, float b) const override { return a > b; }
};

class ES_EqualTo : public ES_QueriestOperator {
 public:
  ES_EqualTo() { m_Name = "Equal To"; }
  bool Compare(float a, float b) const override { return a == b; }
};

class ES_LessThan : public ES_QueriestOperator {
 public:
  ES_LessThan() { m_Name = "Less Than"; }
  bool Compare(float a, float b) const override { return a < b; }
};

class ES_DifferentThan : public ES_QueriestOperator {
 public:
  ES_DifferentThan() { m_Name = "Different Than"; }
  bool Compare(float a, float b) const override { return a != b; }
};

namespace ES_QueriestOperators {
inline constexpr int32_t kCount = 4;
}  // namespace ES_QueriestOperators

namespace {
// This unit's table, in operator index order.
[[maybe_unused]] const ES_QueriestOperator* const g_QueriestOperatorTable[ES_QueriestOperators::kCount] = {
    new ES_GraterThan, new ES_EqualTo, new ES_LessThan, new ES_DifferentThan};
}  // namespace
