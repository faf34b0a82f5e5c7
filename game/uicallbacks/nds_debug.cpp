#include "game/uicallbacks/nds_debug.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_debug {

int NDSPRIMER_DebugEmpty0093(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEmpty0094(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEmpty0095(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEmpty0096(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEmpty0097(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugCameraDisplayInfo(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugRoundTimeFiveSeconds(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugAllWeaponsEnabled(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugDestructionFlag(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugGiblets(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugAlwaysOn00B0(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugNetworkGameOverride(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugNetworkGameOverride2(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEventSystemDisplay(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugLandscapeObjectDebug(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugStub0176(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugStub01B5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugUnlockLevels(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugBlankText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugWeakenComputerTeams(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugEmpty01BD(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugCompleteLevel(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugStub0206(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugStub0207(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugStub0208(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugInert0209(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DebugInert0230(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[27] = {
    {&NDSPRIMER_DebugEmpty0093, kFieldDebugEmpty0093},
    {&NDSPRIMER_DebugEmpty0094, kFieldDebugEmpty0094},
    {&NDSPRIMER_DebugEmpty0095, kFieldDebugEmpty0095},
    {&NDSPRIMER_DebugEmpty0096, kFieldDebugEmpty0096},
    {&NDSPRIMER_DebugEmpty0097, kFieldDebugEmpty0097},
    {&NDSPRIMER_DebugCameraDisplayInfo, kFieldDebugCameraDisplayInfo},
    {&NDSPRIMER_DebugRoundTimeFiveSeconds, kFieldDebugRoundTimeFiveSeconds},
    {&NDSPRIMER_DebugAllWeaponsEnabled, kFieldDebugAllWeaponsEnabled},
    {&NDSPRIMER_DebugDestructionFlag, kFieldDebugDestructionFlag},
    {&NDSPRIMER_DebugGiblets, kFieldDebugGiblets},
    {&NDSPRIMER_DebugAlwaysOn00B0, kFieldDebugAlwaysOn00B0},
    {&NDSPRIMER_DebugNetworkGameOverride, kFieldDebugNetworkGameOverride},
    {&NDSPRIMER_DebugNetworkGameOverride2, kFieldDebugNetworkGameOverride2},
    {&NDSPRIMER_DebugEventSystemDisplay, kFieldDebugEventSystemDisplay},
    {&NDSPRIMER_DebugLandscapeObjectDebug, kFieldDebugLandscapeObjectDebug},
    {&NDSPRIMER_DebugStub0176, kFieldDebugStub0176},
    {&NDSPRIMER_DebugStub01B5, kFieldDebugStub01B5},
    {&NDSPRIMER_DebugUnlockLevels, kFieldDebugUnlockLevels},
    {&NDSPRIMER_DebugBlankText, kFieldDebugBlankText},
    {&NDSPRIMER_DebugWeakenComputerTeams, kFieldDebugWeakenComputerTeams},
    {&NDSPRIMER_DebugEmpty01BD, kFieldDebugEmpty01BD},
    {&NDSPRIMER_DebugCompleteLevel, kFieldDebugCompleteLevel},
    {&NDSPRIMER_DebugStub0206, kFieldDebugStub0206},
    {&NDSPRIMER_DebugStub0207, kFieldDebugStub0207},
    {&NDSPRIMER_DebugStub0208, kFieldDebugStub0208},
    {&NDSPRIMER_DebugInert0209, kFieldDebugInert0209},
    {&NDSPRIMER_DebugInert0230, kFieldDebugInert0230},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_debug
