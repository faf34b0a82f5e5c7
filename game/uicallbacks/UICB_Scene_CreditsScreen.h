// The credits: plays the front end's credits music and rolls the credits
// ("ON CREATE" of "MNU_Credits_01"), holding them still while an exception
// dialog is shown; leaving them fades the home scene in. Logic pass of the
// UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_CreditsData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  cVI2_2DP* m_pCreditMenu = nullptr;
};
extern UICB_CreditsData gUICB_Credits_DATA;

namespace UICB_Scene_CreditsScreen {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0096u;
inline constexpr int32_t kEvent_Create = 2;
inline constexpr const char* kMusicEvent = "Zarns/Frontend_Music/PQX";
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_CreditsScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_CreditsScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}
