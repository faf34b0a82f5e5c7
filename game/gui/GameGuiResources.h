// The in-game GUI's resources that live for the whole game (fonts, texture
// pages, cursor images, ...). Each owner registers a release routine under a
// name when it makes the resource; the game application releases them all
// once at shutdown (ReleaseGameGuiResources), the last registered first, so
// a resource made from another is released before it.
//
// Main thread only.
#pragma once

#include <cstdint>

using GameGuiResourceRelease = void (*)(void* pContext);

// Registers a resource. False, with nothing registered, for an empty name,
// a null routine or a name already registered.
bool RegisterGameGuiResource(const char* pszName, GameGuiResourceRelease pfnRelease, void* pContext);
// Forgets a resource without releasing it (its owner released it itself).
bool UnregisterGameGuiResource(const char* pszName);
bool IsGameGuiResourceRegistered(const char* pszName);
uint32_t GetGameGuiResourceCount();

// Releases every registered resource, last registered first, and empties
// the registry; answers how many were released. A release routine that
// registers a new resource does not see it released in the same call.
uint32_t ReleaseGameGuiResources();
