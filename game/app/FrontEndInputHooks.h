// The front end's input hooks: installed while a front-end menu has the
// player's input (the home scene installs them on entry and on resume).
// Least form: the UI's input already reaches its menus through the
// shell's channel sink, so the hooks only record whether they are
// installed. Logic tick only.
#pragma once

#include <cstdint>

namespace FrontEndInputHooks {
void Enable(bool bEnable);
bool IsEnabled();
// How many times Enable(true) installed them (a second Enable(true) while
// installed counts nothing).
uint32_t GetInstallCount();
// Removed and the count cleared (program start, tests).
void Reset();
}  // namespace FrontEndInputHooks
