// X-macro lists of the MatchSpec's scalar fields, used to declare
// and define their getters and setters. Each entry is
// X(value type, parameter type, field name).
#pragma once

// Match-wide fields that have a plain getter and setter.
#define MATCHSPEC_MATCH_SCALARS(X)                                     \
  X(int32_t, int32_t, MatchSpecVersion)                                \
  X(XColor4ub, const XColor4ub&, AmbientColour)                        \
  X(eMatchExec, eMatchExec, Exec)                                      \
  X(eMatchType, eMatchType, Type)                                      \
  X(uint32_t, uint32_t, NumRounds)                                     \
  X(uint32_t, uint32_t, RoundsToWin)                                   \
  X(XString, const XString&, PlayerName)                               \
  X(GUID, const GUID&, MatchLogicGuid)                                 \
  X(GUID, const GUID&, MatchEnderGuid)                                 \
  X(XString, const XString&, ObjectiveToUnlock)                        \
  X(XString, const XString&, PerfectObjective)                         \
  X(XString, const XString&, MissionName)                              \
  X(uint32_t, uint32_t, MissionID)                                     \
  X(bool, bool, IsUserMission)                                         \
  X(bool, bool, IsVerifiedCompletable)                                 \
  X(bool, bool, IsBossLevel)                                           \
  X(bool, bool, IsBonusLevel)                                          \
  X(uint32_t, uint32_t, BackgroundIndex)                               \
  X(bool, bool, CrateStartOffScreenInterest)                           \
  X(GUID, const GUID&, RoundLogicGuid)                                 \
  X(GUID, const GUID&, RoundEnderGuid)                                 \
  X(GUID, const GUID&, TurnEnderGuid)                                  \
  X(GUID, const GUID&, ZarnPlacerGuid)                                 \
  X(uint32_t, uint32_t, LogicalRandomSeed)                             \
  X(uint32_t, uint32_t, PlacementSeed)                                 \
  X(XString, const XString&, InitialCommentary)                        \
  X(XVector2f, const XVector2f&, InitialCameraPosition)                \
  X(eCameraZoomType, eCameraZoomType, InitialCameraZoom)               \
  X(XVector2f, const XVector2f&, InitialCameraAnimationPosition)       \
  X(eCameraZoomType, eCameraZoomType, InitialCameraAnimationZoom)      \
  X(float, float, InitialCameraAnimationCustomZoom)                    \
  X(float, float, InitialCameraAnimationTime)                          \
  X(float, float, InitialCameraAnimationHold)                          \
  X(XVector2f, const XVector2f&, CameraBufferTR)                       \
  X(XVector2f, const XVector2f&, CameraBufferBL)                       \
  X(XVector2f, const XVector2f&, BackgroundScale)                      \
  X(XVector2f, const XVector2f&, BackgroundOffset)                     \
  X(uint32_t, uint32_t, RandomMineCount)                               \
  X(uint32_t, uint32_t, RandomBarrelCount)                             \
  X(uint32_t, uint32_t, RandomSentryGunCount)                          \
  X(uint32_t, uint32_t, RandomElectromagnetCount)                      \
  X(uint32_t, uint32_t, RandomVehicleCount)                            \
  X(uint32_t, uint32_t, RandomStaticGunCount)                          \
  X(uint32_t, uint32_t, RandomTankMineCount)                           \
  X(bool, bool, IsRoundTimerVisible)                                   \
  X(uint8_t, uint8_t, RoundTimeMins)                                   \
  X(uint8_t, uint8_t, HotSeatTimeSecs)                                 \
  X(uint8_t, uint8_t, TurnTimeSecs)                                    \
  X(uint8_t, uint8_t, DefaultRetreatTimeSecs)                          \
  X(uint8_t, uint8_t, RopeRetreatTimeSecs)                             \
  X(uint8_t, uint8_t, MineFuseSecs)                                    \
  X(eWaterRiseRate, eWaterRiseRate, WaterRiseSetting)                  \
  X(bool, bool, AreDudMinesEnabled)                                    \
  X(bool, bool, DisableWeaponsEndTurn)                                 \
  X(bool, bool, LandIndestructible)                                    \
  X(bool, bool, FallDamage)                                            \
  X(bool, bool, GirderRestriction)                                     \
  X(bool, bool, IsWindEnabled)                                         \
  X(eWindDirection, eWindDirection, WindDirection)                     \
  X(eWindPower, eWindPower, WindPower)                                 \
  X(uint8_t, uint8_t, NumCratesPerTurn)                                \
  X(uint8_t, uint8_t, CrateHealthValue)                                \
  X(uint8_t, uint8_t, CrateWeaponChance)                               \
  X(uint8_t, uint8_t, CrateHealthChance)                               \
  X(uint8_t, uint8_t, CrateUtilityChance)                              \
  X(uint8_t, uint8_t, CrateCogChance)                                  \
  X(uint8_t, uint8_t, CrateVehicleChance)                              \
  X(uint8_t, uint8_t, JetPackFuel)                                     \
  X(bool, bool, JetPackInfiniteFuel)                                   \
  X(bool, bool, AIGangUpMode)                                          \
  X(bool, bool, AllowReplays)                                          \
  X(XString, const XString&, WorldTheme)                               \
  X(XString, const XString&, WorldThemeTemplate)                       \
  X(uint32_t, uint32_t, WorldSeed)                                     \
  X(uint32_t, uint32_t, WorldSize)                                     \
  X(bool, bool, WorldBuildings)                                        \
  X(uint32_t, uint32_t, CraftValue)                                    \
  X(bool, bool, CraftingEnabled)                                       \
  X(bool, bool, PreOrderWeapons)                                       \
  X(bool, bool, PreOrderVehicles)

// Per-team fields with a plain getter and setter (Get/SetTeam + name).
#define MATCHSPEC_TEAM_SCALARS(X)                         \
  X(int32_t, int32_t, ID)                                 \
  X(uint32_t, uint32_t, ColourIndex)                      \
  X(XString, const XString&, EyesAttachmentGID)           \
  X(XString, const XString&, MouthAttachmentGID)          \
  X(XString, const XString&, AICharacter)                 \
  X(bool, bool, IsPlayerTeam)                             \
  X(bool, bool, IsZarnSelectEnabled)                      \
  X(XString, const XString&, UGCRestrictedName)

// Per-team resources whose getters follow the saved-team rule.
#define MATCHSPEC_TEAM_RESOURCES(X)                      \
  X(XString, const XString&, SpeechBank)                 \
  X(XString, const XString&, HeadAttachmentGID)          \
  X(XString, const XString&, GravestoneGID)              \
  X(XString, const XString&, VictoryDanceAnim)           \
  X(XString, const XString&, FanFareGID)

// Per-team fields with a setter only (their getters have rules of their own).
#define MATCHSPEC_TEAM_SETONLY(X)                        \
  X(bool, bool, UsesRewardBazooka)                       \
  X(bool, bool, UsesRewardGrenade)

// Per-creature fields (Get/SetZarn + name).
#define MATCHSPEC_ZARN_SCALARS(X)                               \
  X(int32_t, int32_t, ID)                                       \
  X(uint32_t, uint32_t, Health)                                 \
  X(eFacing, eFacing, Facing)                                   \
  X(bool, bool, HasTurn)                                        \
  X(eZarnPlacementMode, eZarnPlacementMode, PlacementMode)      \
  X(bool, bool, IsVital)                                        \
  X(bool, bool, HideVitalHat)                                   \
  X(bool, bool, IsSleeping)                                     \
  X(bool, bool, CanWalk)                                        \
  X(bool, bool, DropsGravestone)                                \
  X(bool, bool, StartsHidden)                                   \
  X(bool, bool, SpawnInVehicle)                                 \
  X(XVector2f, const XVector2f&, Position)

// Per-vehicle fields other than the kind (Get/SetVehicle + name).
#define MATCHSPEC_VEHICLE_SCALARS(X)                     \
  X(XVector2f, const XVector2f&, Position)               \
  X(eFacing, eFacing, Facing)                            \
  X(uint32_t, uint32_t, Health)                          \
  X(uint32_t, uint32_t, MaxHealth)
