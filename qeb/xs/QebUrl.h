// Percent-encoding of text for request parameters: letters, digits and
// "-", ".", "_", "~" stay; every other byte becomes "%" and two lowercase
// hexadecimal digits.
#pragma once

#include "qeb/xbase/XString.h"

XString QebUrlEncode(const char* pszText);
// "%" and the hexadecimal number its next two characters spell (digits that
// are not hexadecimal end the number early) become one byte and all three
// characters are consumed; every other byte is copied. A "%" with fewer than
// two characters after it takes what is there ("%2" at the end gives the
// byte 0x02, a lone "%" at the end gives nothing).
XString QebUrlDecode(const char* pszText);
