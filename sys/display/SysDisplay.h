// The windowing system the program would show its windows on.
#pragma once

#include <string>

namespace sys {

// Whether the X display named (as in DISPLAY, ":0", "host:1.0") accepts a
// connection from this process, authorisation included. Blocks for as long
// as the connection attempt takes (a local socket answers at once). On
// failure strWhy says what went wrong.
bool CanOpenX11Display(const char* pszDisplay, std::string& strWhy);

}  // namespace sys
