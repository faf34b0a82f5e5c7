// The speech buckets: the 68 speech names a creature can say, by number.
// The name is the speech event played from the team's speech bank.
#pragma once

#include <cstdint>

namespace SpeechBucket {

inline constexpr int32_t kCount = 68;

// The bucket's name; a number outside 0..67 is reported and answers "".
const char* GetName(int32_t iBucket);
// The first bucket whose name equals the text exactly (case-sensitive), or
// -1 (a null text is reported). "Friendly" is 13, never 36.
int32_t FromName(const char* pszName);

}  // namespace SpeechBucket
