// The store layer: what the platform target asks of the game store (start
// and stop its API, the local user and display name, whether the user is
// logged on, the overlay's notification corner, the user statistics, and the
// callbacks the store raises).
//
// This platform has no store client: the backend is offline. It starts
// unless StoreSettings says the store is not running; the user id comes from
// the settings and the display name from the password database; the user is
// never logged on; the overlay corner is accepted and ignored. Callbacks are
// queued (by the layer itself or by RaiseStoreCallback) and run by
// RunStoreCallbacks on the thread that calls it, after the registrations
// made for their id. Every function is thread-safe; none blocks for long.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// The store's own callback ids that the layer raises.
enum StoreCallbackId : int32_t {
  kStoreCallback_SteamShutdown = 704,
};

struct StoreSettings {
  bool bRunning = true;                      // false: StoreInit fails, as without a store client
  uint64_t uUserId = 0x0110000100000001ull;  // the local user's store id
};

// Read by the next StoreInit.
void SetStoreSettings(const StoreSettings& settings);
StoreSettings GetStoreSettings();

// Starts the store's API; false when the store is not running. A second
// start while started answers true.
bool StoreInit();
// Stops the API and drops the queued callbacks; registrations stay.
void StoreShutdown();
bool IsStoreStarted();

// A callback: the context given at registration, the id and its data (null
// for the callbacks of this backend).
using StoreCallbackFn = void (*)(void* pContext, int32_t iId, const void* pData);
// Registers fn for callbacks of that id; returns a handle (never 0).
uint32_t RegisterStoreCallback(int32_t iId, void* pContext, StoreCallbackFn fn);
// Nothing for an unknown handle. After it returns the callback is never run.
void UnregisterStoreCallback(uint32_t uHandle);
// Queues a callback of that id; ignored while the store is not started.
void RaiseStoreCallback(int32_t iId);
// Runs every queued callback, oldest first; nothing while not started.
void RunStoreCallbacks();
uint32_t GetQueuedStoreCallbackCount();

// The user role: 0 and "" while not started.
uint64_t GetStoreUserId();
std::string GetStorePersonaName();
bool IsStoreUserLoggedOn();
// The utilities role: the corner of the overlay's notifications (0 top left
// to 3 bottom right). There is no overlay: accepted and ignored.
void SetStoreOverlayPosition(int32_t iCorner);
// The statistics role: asks for the current user's statistics; false (no
// statistics) offline.
bool RequestStoreUserStats();

}  // namespace sys
