#include "game/app/GameTickSteps.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_DestructionObjects.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/frontend/FeFrontEnd.h"
#include "game/app/GuiTextLib.h"
#include "game/audio/ChromaEffect.h"
#include "game/audio/CommentaryMan.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseTurnStats.h"
#include "game/audio/ChromaMan.h"
#include "game/effects/EffectsHelper.h"
#include "game/gui/GuiCore.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetEventPacket.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Replay.h"
#include "game/netplay/ReplayMan.h"
#include "game/netplay/ReplaySeg.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace GameTickSteps {

namespace {

// When the highlighted keys changed and the keyboard can be lit: the
// previous effect goes, a solid colour effect in the highlighted-keys colour
// over the highlighted keys takes its place, and the weapon hot keys light
// their sections again over it.
bool KeyboardLightingStep(float, float) {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pChroma == nullptr || pTaskMan == nullptr || !InputSystem::IsHighlightDirty()) return false;
  if (pTaskMan->GetLightingEffectId() != -1) pChroma->RemoveEffect(pTaskMan->GetLightingEffectId());
  ChromaKeyboardKeyData keys;
  const uint32_t uCount = InputSystem::GetHighlightKeyCount();
  for (uint32_t i = 0; i < uCount; ++i) keys.AddKey(InputSystem::GetHighlightKey(i));
  const ChromaSolidColorData colour(0, InputSystem::GetHighlightColour());
  pTaskMan->SetLightingEffectId(pChroma->AddEffect(ChromaEffect(colour, keys)));
  InputSystem::SetHighlightDirty(false);
  LegacyWeapons::RebuildKeyLighting();
  return false;
}

bool IsKeyboardLit() { return ChromaMan::GetInstance() != nullptr; }

bool KeyboardLightingUpdateStep(float, float fDelta) {
  if (ChromaMan* pChroma = ChromaMan::GetInstance()) pChroma->Update(fDelta);
  return false;
}

bool UserManagerStep(float, float fDelta) {
  UserMan::Update(fDelta);
  // Every peep has read this tick's pointer movement.
  if (RawInputTranslator* pTranslator = RawInputTranslator::GetInstance()) pTranslator->OnMovementRead();
  return false;
}

bool GuiInputRoutingStep(float fLogicalTime, float) {
  LogicalGuiInput::Update(fLogicalTime);
  return false;
}

// The lock-step network game's steps of the tick (network games only).
bool NetworkReceiveStep(float, float) {
  NetGame::ResetExplosionOrder();
  NetGame::Receive();
  return false;
}

bool NetworkSendStep(float, float) {
  NetGame::SendInputFrame();
  return false;
}

bool NetworkStateStep(float, float) {
  NetGame::SendState();
  return false;
}

// The world's baker, which the bake wait polls at the start of each tick.
NetGame::BakeState QueryWorldBaker() {
  const WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return NetGame::kBake_NoWorld;
  const WS_Baker* pBaker = pWorld->GetBaker();
  if (pBaker == nullptr) return NetGame::kBake_NoBaker;
  return pBaker->IsBakeInProgress() ? NetGame::kBake_Running : NetGame::kBake_Finished;
}

// The lock-step layer's view of the turn statistics and the commentary.
bool IsTurnInHotSeatTime() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && pStats->IsInHotSeatTime();
}
void RequestEndOfHotSeat() {
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEndOfHotSeatRequested(true);
}
void AnnouncePlayerLeft(const char* pszName) {
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return;
  Gui::Text text(GuiTextLib::GetText("Comm.PlayerHasLeft").c_str());
  text.ReplaceToken("TeamName", pszName);
  pCommentary->AddMessage(XString(text.c_str()), false);
}

// A remote turn's laser-strike destruction and girder, as the sender's
// world took them (the girder added and baked, as a girder gadget does
// without a preview of its own).
static_assert(sizeof(WS_DMOmgDesc) == NetEventPacket::kDestructionRecordSize);
static_assert(sizeof(WS_DMGirderDesc) == NetEventPacket::kGirderRecordSize);
void AddWorldDestruction(float fTime, const uint8_t* pRecord) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  WS_DMOmgDesc desc;
  std::memcpy(&desc, pRecord, sizeof(desc));
  pWorld->GetDestructionManager().Add(fTime, desc);
}
void BakeWorldGirder(float fTime, const uint8_t* pRecord) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return;
  WS_DMGirderDesc desc;
  std::memcpy(&desc, pRecord, sizeof(desc));
  WS_DMGirderDesc live = desc;
  live.state = WS_DMGirderDesc::kStateLive;
  WS_DestructionManager& rManager = pWorld->GetDestructionManager();
  if (rManager.Add(fTime, live) != nullptr) rManager.BakeGirder(fTime, desc);
}

void InstallNetworkHooks() {
  CNetSync::ClockHooks clock;
  clock.pfnPause = &InGameTime::Pause;
  clock.pfnResume = &InGameTime::Unpause;
  clock.pfnIsPaused = &InGameTime::IsPaused;
  clock.pfnSetPauseMode = &InGameTime::SetPauseMode;
  CNetSync::SetClockHooks(clock);
  NetGame::SetBakeQuery(&QueryWorldBaker);
  NetGame::TurnStatsHooks stats;
  stats.pfnIsInHotSeatTime = &IsTurnInHotSeatTime;
  stats.pfnRequestEndOfHotSeat = &RequestEndOfHotSeat;
  NetGame::SetTurnStatsHooks(stats);
  NetGame::SetPlayerLeftNotice(&AnnouncePlayerLeft);
  NetGame::WorldHooks world;
  world.pfnAddDestruction = &AddWorldDestruction;
  world.pfnBakeGirder = &BakeWorldGirder;
  NetGame::SetWorldHooks(world);
}

// The 2-D UI runs on the logical clock: the task manager's total time and
// one logic step, never the wall clock. The steps never create the system.
bool UserInterface2DStep(float, float) {
  cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pUi && pTaskMan) pUi->Update(pTaskMan->GetTotalTime(), TaskMan::kLogicStep, 0);
  return false;
}

bool UserInterface2DGraphicalStep(float fTime, float fDelta) {
  if (cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance()) pUi->GraphicalUpdate(fTime, fDelta, 0);
  // New glyphs reach the font page once per frame.
  if (FM_FontManager* pFonts = FM_FontManager::PeekInstance()) pFonts->Update();
  return false;
}

// The GUI's logic step (hover and focus are logical state) and its
// per-frame service of the graphical requests.
bool InGameGuiPumpStep(float, float) {
  Gui::Pump();
  return false;
}

bool InGameGuiFrameStep(float, float) {
  // The front end's background and screen transitions, once per frame.
  FeFrontEnd::Update();
  Gui::GraphicalUpdate();
  return false;
}

bool ScriptFibresStep(float, float) {
  QebScript::Update(TaskMan::kLogicStep);
  return false;
}

// Every unpaused logic tick hands the land damage recorded so far to the
// damage pass, so a run without rendering records the same damage; then the
// world's logical update (building fades, the runtime scene graph and the
// probes the tick posted) runs at the same tick-aligned point, so that a run
// without rendering reaches the same trigger states.
bool DestructionStep(float, float) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return false;
  pWorld->UpdateDestruction();
  pWorld->UpdateRuntimeLogic();
  return false;
}

// The level scripts' every-update type runs once per logic tick, at a
// tick-aligned point, so that a run without rendering steps them exactly as
// a drawn run does. Never during the AI's simulations.
bool EveryUpdateEventsStep(float, float) {
  EffectsHelper::RaiseEveryUpdateEvents();
  return false;
}

// Never busy: the in-logical-step mark is cleared at the end of every tick.
// A match is played over the network when its set-up says so or when the
// lock-step layer holds a running match object for it (a match entered by
// the headless online run, outside the lobby service).
bool IsNetworkMatch() {
  return MatchSpec::IsAlive() && (MatchSpec::GetIsNetworkGame() || NetGame::IsConfabActive());
}

// The world system's state in the snapshots that the tick's snapshot work
// takes and restores. Without a world system the take declines.
HRESULT WriteWorldState(StreamWriter& writer) {
  const WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return S_FALSE;
  return pWorld->SerialiseOutState(writer) ? S_OK : E_FAIL;
}

HRESULT ReadWorldState(StreamReader& reader) {
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return S_FALSE;
  return pWorld->SerialiseInState(reader) ? S_OK : E_FAIL;
}

std::string DescribeGuiInput() { return LogicalGuiInput::Describe(); }
HRESULT WriteGuiInputState(StreamWriter& rWriter) { return LogicalGuiInput::SaveState(rWriter); }
HRESULT ReadGuiInputState(StreamReader& rReader) { return LogicalGuiInput::LoadState(rReader); }

// A replay segment keeps each GUI user's state as it stood when the segment
// began, so that watching the replay can put the user back afterwards.
HRESULT CaptureGuiUser(uint32_t uUser, std::vector<uint8_t>& bytes) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  if (pStream == nullptr) return E_OUTOFMEMORY;
  StreamWriter writer;
  HRESULT hr = writer.Attach(pStream, false);
  if (SUCCEEDED(hr)) hr = Gui::SaveUser(uUser, writer);
  writer.Detach();
  if (SUCCEEDED(hr)) bytes = QebMemoryStreamBytes(pStream);
  pStream->Release();
  return hr;
}

HRESULT RestoreGuiUser(uint32_t uUser, const std::vector<uint8_t>& bytes) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (pStream == nullptr) return E_OUTOFMEMORY;
  StreamReader reader;
  HRESULT hr = reader.Attach(pStream);
  if (SUCCEEDED(hr)) hr = Gui::LoadUser(uUser, reader);
  reader.Detach();
  pStream->Release();
  return hr;
}

struct StepEntry {
  TaskMan::TickStep eStep;
  TaskMan::TickHook pfnHook;
  // The least form's line for the start-up log, or null for a subsystem's
  // own entry.
  const char* pszLeastForm;
};

// In the task manager's order. Steps that share one least form name it on
// their first entry only.
constexpr StepEntry kSteps[] = {
    {TaskMan::kStep_KeyboardLighting, &KeyboardLightingStep, nullptr},
    {TaskMan::kStep_ReplayPlayback, &ReplayMan::PlaybackStepHook, nullptr},
    {TaskMan::kStep_NetworkReceive, &NetworkReceiveStep, nullptr},
    {TaskMan::kStep_UserManager, &UserManagerStep, nullptr},
    {TaskMan::kStep_GuiInputRouting, &GuiInputRoutingStep, nullptr},
    {TaskMan::kStep_NetworkSend, &NetworkSendStep, nullptr},
    {TaskMan::kStep_ReplayRecording, &ReplayMan::RecordingStepHook, nullptr},
    {TaskMan::kStep_UserInterface2D, &UserInterface2DStep, nullptr},
    {TaskMan::kStep_NetworkPause, &NetworkStateStep, nullptr},
    {TaskMan::kStep_InGameGuiPump, &InGameGuiPumpStep, nullptr},
    {TaskMan::kStep_ScriptFibres, &ScriptFibresStep, nullptr},
    {TaskMan::kStep_DestructionTick, &DestructionStep, nullptr},
    {TaskMan::kStep_EveryUpdateEvents, &EveryUpdateEventsStep, nullptr},
    {TaskMan::kStep_ReplayController, &Replay::PumpStep, nullptr},
    {TaskMan::kStep_UserInterface2DGraphical, &UserInterface2DGraphicalStep, nullptr},
    {TaskMan::kStep_InGameGuiFrame, &InGameGuiFrameStep, nullptr},
    {TaskMan::kStep_KeyboardLightingUpdate, &KeyboardLightingUpdateStep, nullptr},
};

bool g_abFilled[TaskMan::kStep_Count] = {};

}  // namespace

void Install(LogLine pfnLog) {
  for (const StepEntry& entry : kSteps) {
    if (TaskMan::GetTickHook(entry.eStep) != nullptr) continue;
    TaskMan::SetTickHook(entry.eStep, entry.pfnHook);
    g_abFilled[entry.eStep] = true;
    if (entry.pszLeastForm != nullptr && pfnLog != nullptr) pfnLog(entry.pszLeastForm);
  }
  TaskMan::SetNetworkGameQuery(&IsNetworkMatch);
  InstallNetworkHooks();
  // The keys the players' bindings use light up on a lighting keyboard, in
  // the options' colour.
  InputSystem::LightingHooks lighting;
  lighting.pfnIsLit = &IsKeyboardLit;
  lighting.pfnKeyId = &ChromaMan::GetKeyCode;
  InputSystem::SetLightingHooks(lighting);
  float afKeys[3] = {0.0f, 0.0f, 0.0f};
  if (GameOptions::GetVector3("ActiveKeysColour", afKeys) == S_OK)
    InputSystem::SetHighlightColour(TaskMan::PackColour(afKeys[0], afKeys[1], afKeys[2]));
  DataSnapshot::StateHooks hooks;
  hooks.pfnWriteWorld = &WriteWorldState;
  hooks.pfnReadWorld = &ReadWorldState;
  hooks.pfnGuiInputDescription = &DescribeGuiInput;
  hooks.pfnWriteGuiInput = &WriteGuiInputState;
  hooks.pfnReadGuiInput = &ReadGuiInputState;
  hooks.pfnWriteGuiUser = &Gui::SaveUser;
  hooks.pfnReadGuiUser = &Gui::LoadUser;
  DataSnapshot::SetStateHooks(hooks);
  ReplaySeg::StartStateHooks startState;
  startState.pfnCapture = &CaptureGuiUser;
  startState.pfnRestore = &RestoreGuiUser;
  ReplaySeg::SetStartStateHooks(startState);
}

void Uninstall() {
  for (int32_t i = 0; i < TaskMan::kStep_Count; ++i)
    if (g_abFilled[i]) {
      TaskMan::SetTickHook(static_cast<TaskMan::TickStep>(i), nullptr);
      g_abFilled[i] = false;
    }
  TaskMan::SetNetworkGameQuery(nullptr);
  InputSystem::SetLightingHooks(InputSystem::LightingHooks());
  DataSnapshot::SetStateHooks(DataSnapshot::StateHooks());
  ReplaySeg::SetStartStateHooks(ReplaySeg::StartStateHooks());
  CNetSync::SetClockHooks(CNetSync::ClockHooks());
  NetGame::SetBakeQuery(nullptr);
}

uint32_t CountEmptySteps() {
  uint32_t uEmpty = 0;
  for (int32_t i = 0; i < TaskMan::kStep_Count; ++i)
    if (TaskMan::GetTickHook(static_cast<TaskMan::TickStep>(i)) == nullptr) ++uEmpty;
  return uEmpty;
}

}  // namespace GameTickSteps
