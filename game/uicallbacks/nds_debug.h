// nds_debug: the primers of the developer switches of the debug menu: game
// options, the network-game override, the giblets and the event system's
// debug text as check boxes, and the buttons that
// give every team all weapons (once per match), shorten the round to five
// seconds, weaken the computer teams and complete the level. In a network
// match every switch answers 1 and changes nothing. The destruction field is
// not served yet (the destruction manager has no switch) and answers 0, as do
// the stubs.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_debug {

inline constexpr uint16_t kFieldDebugEmpty0093 = 0x93;
int NDSPRIMER_DebugEmpty0093(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEmpty0094 = 0x94;
int NDSPRIMER_DebugEmpty0094(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEmpty0095 = 0x95;
int NDSPRIMER_DebugEmpty0095(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEmpty0096 = 0x96;
int NDSPRIMER_DebugEmpty0096(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEmpty0097 = 0x97;
int NDSPRIMER_DebugEmpty0097(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugCameraDisplayInfo = 0x98;
int NDSPRIMER_DebugCameraDisplayInfo(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugRoundTimeFiveSeconds = 0x99;
int NDSPRIMER_DebugRoundTimeFiveSeconds(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugAllWeaponsEnabled = 0x9A;
int NDSPRIMER_DebugAllWeaponsEnabled(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugDestructionFlag = 0x9B;
int NDSPRIMER_DebugDestructionFlag(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugGiblets = 0xA0;
int NDSPRIMER_DebugGiblets(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugAlwaysOn00B0 = 0xB0;
int NDSPRIMER_DebugAlwaysOn00B0(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugNetworkGameOverride = 0xB1;
int NDSPRIMER_DebugNetworkGameOverride(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugNetworkGameOverride2 = 0xB3;
int NDSPRIMER_DebugNetworkGameOverride2(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEventSystemDisplay = 0xB6;
int NDSPRIMER_DebugEventSystemDisplay(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugLandscapeObjectDebug = 0xB7;
int NDSPRIMER_DebugLandscapeObjectDebug(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugStub0176 = 0x176;
int NDSPRIMER_DebugStub0176(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugStub01B5 = 0x1B5;
int NDSPRIMER_DebugStub01B5(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugUnlockLevels = 0x1B9;
int NDSPRIMER_DebugUnlockLevels(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugBlankText = 0x1BA;
int NDSPRIMER_DebugBlankText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugWeakenComputerTeams = 0x1BC;
int NDSPRIMER_DebugWeakenComputerTeams(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugEmpty01BD = 0x1BD;
int NDSPRIMER_DebugEmpty01BD(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugCompleteLevel = 0x1DC;
int NDSPRIMER_DebugCompleteLevel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugStub0206 = 0x206;
int NDSPRIMER_DebugStub0206(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugStub0207 = 0x207;
int NDSPRIMER_DebugStub0207(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugStub0208 = 0x208;
int NDSPRIMER_DebugStub0208(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugInert0209 = 0x209;
int NDSPRIMER_DebugInert0209(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldDebugInert0230 = 0x230;
int NDSPRIMER_DebugInert0230(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[27];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_debug
