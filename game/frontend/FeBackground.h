// FeBackground: the 3-D scene behind the front-end screens. A theme mesh
// that loops its "Go" animation and a background mesh on which the screen
// manager plays the transition animations ("On", "Off", "Flip1",
// "Flip2") one at a time. Requests (SetTheme, SetMeshes, Start, Stop) take
// effect at the next Update, once per frame. It also holds the depth of
// field of the title and menu screens, the "Title" and "Menu" blocks of
// "bootScripts:/Scripts/FrontendDOF.txt", read at Init.
//
// Both meshes' clips run on the UI's logical clock, never the frame's: the
// meshes stay out of the graphical update pass, and each Update advances
// them by the UI ticks counted since the last one (a tick is 1/60 s), so
// the background at a given UI tick poses the same in every run.
//
// A module of free functions over the module's own state. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"

namespace QebScript {
class Datum;
}

namespace FeBackground {

constexpr int32_t kMaxBackgroundThemes = 4;
constexpr uint32_t kMaxNameLength = 128;
constexpr const char* kDofPath = "bootScripts:/Scripts/FrontendDOF.txt";
constexpr const char* kPass = "DRL_RenderGeometry_GuiBG";

constexpr float kUiTickSeconds = 1.0f / 60.0f;

enum Request : uint32_t { kRequest_Release = 0x1u, kRequest_Load = 0x2u, kRequest_LoadBackground = 0x4u };

// The UI's logical tick count: the flow system's updates unless a test
// gives its own (null gives the flow system back).
using UiTickSource = uint32_t (*)();
void SetUiTickSource(UiTickSource pfnSource);
// The UI's tick count now, from that source: what the front end's own
// clips (the background's, a dialog's popup) move on by.
uint32_t UiTicks();

void Init();
void Shutdown();
void Update();

// The theme mesh of theme 0-3 (reported and empty for any other).
const char* GetThemeMeshName(int32_t iTheme);
void SetTheme(int32_t iTheme, const char* pszBackgroundMesh);
void SetMeshes(const char* pszThemeMesh, const char* pszBackgroundMesh);
void Start(const char* pszAnimation);
void Stop();
// Queues a transition animation of the background mesh: nothing without
// the mesh; a second before the first started is reported and dropped.
void PlayAnimation(const char* pszName);
bool IsAnimating();
void GetBackgroundPlacement(XVector3f& position, XVector3f& scale, XVector3f& rotation);
void ReleaseMeshes();

// State, for the front end and tests.
const char* GetThemeMesh();
const char* GetBackgroundMesh();
uint32_t GetRequest();
int32_t GetNextAnimIndex();
bool HasThemeInstance();
bool HasBackgroundInstance();
// The meshes' own clip time in seconds (0 without the mesh).
float GetThemeTime();
float GetBackgroundTime();
const QebScript::Datum* GetTitleDof();
const QebScript::Datum* GetMenuDof();
// Reads a DOF file's text (Init reads the file); false when it does not
// parse or lacks a block, whose datum then stays empty.
bool LoadDof(const char* pszName, const char* pText, uint32_t uLength);

}  // namespace FeBackground
