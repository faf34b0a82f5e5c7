// cVI2_RFlowScene: a screen of the flow graph. A live scene builds its 2-D
// scene from its scene file (or the preloaded document), starts its music,
// drives its scene callback through the callback phases (messages 1 and 2
// when it first runs, 5 and 6 when it is first drawn, then 2 every tick and
// 6 every drawn frame; 7 and 3 when it goes) and updates and draws its 2-D
// scene.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_RFlowBase.h"

class cVI2_2DScene;
class cVI2_RFlowException;
struct cVI2_RFlowMusicChannel;

class cVI2_RFlowScene : public cVI2_RFlowBase {
 public:
  cVI2_RFlowScene();
  ~cVI2_RFlowScene() override;

  cVI2_RFlowBase* Clone() const override;
  uint16_t GetType() const override { return FLOW_TYPE_SCENE; }
  bool IsScene() const override { return true; }
  void Reset() override;
  bool GameLoad(const Json::Value& entry) override;
  bool Load() override;
  int32_t Evaluate(float fA, float fB, bool bPaused) override;
  bool Render(bool bFlag) override;
  // The same pass with the 2-D scene's items drawn or not (a scene above
  // covers this one), and the areas the scenes above hide
  // (cVI2_2DScene::Render): the callback's render phase runs either way.
  bool Render(bool bFlag, bool bDrawItems, std::span<const cVI2_2DScene::Area> hidden = {});
  bool Activate(bool bFirst);
  // Hands the flow system's pointer marks to the 2-D scene: a press while
  // the button is down (not once a drag was cancelled), a pending release,
  // and the latest move while pointer input is in use. Nothing without a
  // 2-D scene or a current display.
  void DeliverDrags();
  // The leave message (9) to the scene callback.
  void SendLeave();
  cVI2_CBSceneFn GetSceneCallback() const;
  // The key of the scene file in the flow system's document cache.
  std::string GetFileKey() const;

  cVI2_2DScene* GetScene() const { return m_pScene.get(); }
  bool IsLoaded() const { return m_bLoaded; }
  int32_t GetPhase() const { return m_iPhase; }
  void SetPhase(int32_t iPhase) { m_iPhase = iPhase; }

  bool m_bIsLoadingScreen = false;
  bool m_bImmediatePreload = false;
  bool m_bAllowPreviousSceneUpdate = false;
  std::string m_MenuFilename;
  XID m_GlobalCallbackID;
  cVI2_RFlowException* m_pBoundException = nullptr;
  std::string m_MusicName;
  cVI2_RFlowMusicChannel* m_pMusic = nullptr;
  int32_t m_MusicSlot = 0;
  cVI2_2DScene* m_pPreviousScene = nullptr;

 private:
  void CallScene(VI2_CB_MESSAGE message) const;
  void RunEvaluatePhase();
  void RunRenderPhase();
  void DropScene();

  bool m_bLoaded = false;
  bool m_bLoadFailed = false;
  std::unique_ptr<cVI2_2DScene> m_pScene;
  int32_t m_iPhase = 0;
};
