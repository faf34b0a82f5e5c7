// The process-wide error callback: a function (level, text) that a program
// may install to show the engine's start-up errors. Texts handed over while
// none is installed are dropped.
#pragma once

#include <cstdint>

using QebErrorCallbackFunc = void (*)(int32_t iLevel, const char* pszText);

// Installs the callback (null removes it); answers the previous one.
QebErrorCallbackFunc QebSetErrorCallback(QebErrorCallbackFunc pfnCallback);
QebErrorCallbackFunc QebGetErrorCallback();
// Hands the text to the installed callback; false when none is installed.
bool QebErrorCallback(int32_t iLevel, const char* pszText);
