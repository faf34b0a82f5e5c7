// Number formatting and parsing never depend on the user's locale. Qt sets
// the user's locale when it starts; call ForceNumericCLocale afterwards.
#pragma once

namespace sys {

void ForceNumericCLocale() noexcept;
bool IsNumericCLocale() noexcept;

}  // namespace sys
