// FeBackground: the 3-D scene behind the front-end screens. A theme mesh
// that loops its "Go" animation and a background mesh on which the screen
// manager plays the transition animations ("On", "Off", "Flip1",
// "Flip2") one at a time. Requests (SetTheme, SetMeshes, Start, Stop) take
// effect at the next Update, once per frame. It also holds the depth of
// field of the title and menu screens, the "Title" and "Menu" blocks of
// "bootScripts:/Scripts/FrontendDOF.txt", read at Init.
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

enum Request : uint32_t { kRequest_Release = 0x1u, kRequest_Load = 0x2u, kRequest_LoadBackground = 0x4u };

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
const QebScript::Datum* GetTitleDof();
const QebScript::Datum* GetMenuDof();
// Reads a DOF file's text (Init reads the file); false when it does not
// parse or lacks a block, whose datum then stays empty.
bool LoadDof(const char* pszName, const char* pText, uint32_t uLength);

}  // namespace FeBackground
