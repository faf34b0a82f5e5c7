// The script system: start and shutdown, loaded chunks, fibres, the
// logic-tick update and the saved state.
//
// Initialise and Shutdown are counted; the first start brings up the error
// spool, the data system, the global store and the arena through which
// chunks reach the system. Chunks are loaded once by name from "<name>.lef"
// and counted; fibres (one Vmach each) carry an identifier, the identifier
// of the fibre that started them, a suspend count and a delay. Update runs
// every live fibre for up to 1000 instructions once per logic tick.
//
// Everything runs on the thread of the logic tick (and, for Initialise and
// Shutdown, the thread of start-up and shutdown); nothing is locked. While a
// fibre runs (GetFibre() is not 0) only Exec, Kill, IsAlive, Suspend,
// Resume, Delay and GetGlobal may be called; the operations that change the
// chunk table refuse.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Value.h"

namespace QebScript {

class Chunk;
class Store;
class Vmach;

// Optional set-up (after the store is made) and tear-down (before it goes)
// functions of Initialise and Shutdown.
using StoreFunc = HRESULT (*)(Store& store);

HRESULT Initialise(StoreFunc pfnSetup1 = nullptr, StoreFunc pfnSetup2 = nullptr);
HRESULT Shutdown(StoreFunc pfnTeardown1 = nullptr, StoreFunc pfnTeardown2 = nullptr);

// Loads "<name>.lef" (or counts one more load of a loaded script).
HRESULT Load(const char* pszName);
// Loads a script from an attached reader under the given name.
HRESULT Load(const char* pszName, StreamReader& reader);
// Releases one load; at the last one the script's fibres die and the chunk
// goes, releasing its dependencies and exports.
HRESULT Free(const char* pszName);

// Starts a fibre of a loaded script; it first runs at the next Update.
HRESULT Exec(const char* pszName, uint32_t* puFibre = nullptr);
// Kills a fibre and every fibre it started, directly or not.
HRESULT Kill(uint32_t uFibre);
bool IsAlive(uint32_t uFibre);
HRESULT Suspend(uint32_t uFibre);
HRESULT Resume(uint32_t uFibre);
// The fibre waits at least fSeconds before its next run.
HRESULT Delay(uint32_t uFibre, float fSeconds);
// The fibre now running, 0 outside any run.
uint32_t GetFibre();
void GetGlobal(Value& out, NameKey key);

// Runs the asynchronous entries named by the key in every live fibre that
// is not suspended.
HRESULT ExecAsynch(NameKey key);
HRESULT ExecAsynch(const char* pszName);

// One logic tick: fDt is the tick's step in seconds.
void Update(float fDt);

// The whole state, in the stream form of the script system.
HRESULT Save(StreamWriter& writer);
// Restores a state saved with the same scripts loaded. The stream is checked
// whole before it replaces the fibres; a refused stream leaves the fibres
// and the store's values as they were.
HRESULT Load(StreamReader& reader);

// Where chunk files come from: opens the file at the path (already
// formatted as "<name>.lef") into the reader. The default opens it through
// the engine's root storage. Returns the previous opener.
using ChunkOpener = HRESULT (*)(const char* pszPath, StreamReader& reader);
ChunkOpener SetChunkOpener(ChunkOpener pfnOpener);

// Entry points of the script compiler, which is not part of this program.
void CompileStart();
HRESULT CompileScript(const char* pszName);
HRESULT CompileProject(const char* pszProjectPath);
float GetCompileProgress();

// Inspection.
uint32_t GetStartCount();
Store* GetStore();
uint32_t GetChunkCount();
Chunk* GetChunk(uint32_t nIndex);
Chunk* FindChunk(const char* pszName);
uint32_t GetVmachCount();
Vmach* GetVmach(uint32_t nIndex);
Vmach* FindVmach(uint32_t uFibre);
uint32_t GetLastFibre();
// Sets the last identifier handed out (the next fibre takes the one after).
void SetLastFibre(uint32_t uFibre);
bool GetReload();

// Natives of the script system. Each names its own parameters (the topmost
// arguments on the calling stack, in this order) for the time of the call.
//   NativeExec   "Fname" (text), "Fibre" (out, unsigned)
//   NativeKill   "Fibre" (unsigned)
//   NativeAlive  "Fibre" (unsigned), "Alive" (out, bool)
//   NativeDelay  "Delay" (float seconds)
HRESULT NativeExec(Stack& stack, Store& store);
HRESULT NativeKill(Stack& stack, Store& store);
HRESULT NativeAlive(Stack& stack, Store& store);
HRESULT NativeDelay(Stack& stack, Store& store);
// Makes the calling script throw.
HRESULT QebScriptThrowHook(Stack& stack, Store& store);

// Set-up and tear-down functions that register the natives above in the
// store under their own names ("NativeExec", ... "QebScriptThrowHook").
HRESULT RegisterSystemNatives(Store& store);
HRESULT UnregisterSystemNatives(Store& store);

}  // namespace QebScript
