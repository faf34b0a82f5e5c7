// The MatchSpec record: every field of a match's set-up, in the
// one order that every walk over the record uses (defaults, marks, the text
// form and the binary form).
//
// The record types are plain aggregates. Each leaf field and each array
// count is a checked field: the owner of the record registers its address
// with the mark map when it is constructed (MatchSpec does this for g_Ms),
// and reads and writes go through the checks of MatchSpecDebug.
//
// WalkMatch describes the record to a visitor: it calls the visitor once per
// leaf, struct, array and element in field order, with the field's type
// name, width, name, default text and the first binary version that carries
// it. The walks (marking, checking, text and binary forms, registration) are
// all visitors of this one description.
#pragma once

#include <cstdint>

#include "game/matchspec/MatchSpecValueTypes.h"
#include "game/vehicles/VehicleEnum.h"

// Enumerations stored as 32-bit values. Their value lists belong to the
// subsystems that act on them; the record only stores them.
enum eMatchExec : uint32_t { kMatchExec_Default = 0 };
// Values 1 and 2 have no name here, but the fixed 32-bit underlying type lets the field hold them,
// or any other number, without undefined behaviour. A switch over a stored value therefore needs a
// default branch. The same holds for the other enumerations of this group.
enum eMatchType : uint32_t { kMatchType_Normal = 0, kMatchType_Campaign = 3, kMatchType_Bonus = 4 };
enum eCameraZoomType : uint32_t { kCameraZoom_Close = 0, kCameraZoom_Far = 1 };
// Only 0 is named, yet WalkMatch gives WaterRiseSetting the default text "value = 2;". A number
// without an enumerator is thus normal content for this field, and code must not treat the named
// list as complete.
enum eWaterRiseRate : uint32_t { kWaterRise_None = 0 };
// Random is 0, which is both the member initialiser and the default text in WalkMatch. A record
// that never had its wind set therefore asks for a random direction, not for no wind;
// IsWindEnabled is the separate switch for that.
enum eWindDirection : uint32_t { kWindDirection_Random = 0, kWindDirection_Positive = 1, kWindDirection_Negative = 2 };
enum eWindPower : uint32_t { kWindPower_Random = 0 };
// The zero value means left, not "unset". A zeroed record faces left, and kFacing_None has to be
// stored explicitly as 2.
enum eFacing : uint32_t { kFacing_Left = 0, kFacing_Right = 1, kFacing_None = 2 };
enum eZarnPlacementMode : uint32_t { kZarnPlacement_Default = 0 };

// A fixed-capacity list: a count and room for N elements; only the first
// Count are in use. Elements beyond Count keep their values and marks.
template <class T, uint32_t N>
struct MsArray {
  // The elements live inside the object and never move, so an element's address stays the same for
  // the life of the record. The mark map is keyed by address, so replacing this storage with one
  // that reallocates would leave registered addresses pointing at the wrong memory. N must be at
  // least 1, because operator[] computes N - 1.
  static constexpr uint32_t kCapacity = N;
  uint32_t Count = 0;
  T Elements[N]{};

  // Returns the stored number as it is, without limiting it to N. A loop up to this count with a
  // count above the capacity would get the last element repeatedly from operator[], so whoever
  // sets Count must keep it within kCapacity.
  uint32_t GetCount() const { return Count; }
  // Unchecked element access for callers that have checked the index; an
  // index beyond the capacity reads the last element, never past the array.
  T& operator[](uint32_t uIndex) { return Elements[uIndex < N ? uIndex : N - 1]; }
  // The index is limited by the capacity, not by Count. With N = 6 and Count = 2, index 4 returns
  // the unused slot 4 with whatever it last held, and index 9 returns slot 5. Getting a reference
  // back is therefore no proof that the element is in use; compare the index with GetCount()
  // first.
  const T& operator[](uint32_t uIndex) const { return Elements[uIndex < N ? uIndex : N - 1]; }
};

// Capacities of the record's lists.
inline constexpr uint32_t kMaxStarScores = 3;
inline constexpr uint32_t kMaxTeams = 6;
inline constexpr uint32_t kMaxTeamZarns = 48;
inline constexpr uint32_t kMaxTeamEquip = 126;
inline constexpr uint32_t kMaxAlliances = 6;
// Equal to kMaxTeams, so one alliance can list every team once. If kMaxTeams grows, this has to
// grow with it or a full alliance no longer fits.
inline constexpr uint32_t kMaxAllianceTeams = 6;
inline constexpr uint32_t kMaxVehicles = 12;
inline constexpr uint32_t kMaxMines = 16;
inline constexpr uint32_t kMaxOilBarrels = 16;
inline constexpr uint32_t kMaxCrates = 120;
inline constexpr uint32_t kMaxSentryGuns = 8;
inline constexpr uint32_t kMaxElectromagnets = 8;
// Separate from kMaxTeamEquip: the match-wide Equip list holds 35 entries and each team's own
// Equip list holds 126. The two lists share a field name but have different element types, so
// their limits must not be swapped.
inline constexpr uint32_t kMaxSchemeEquip = 35;

// The version of the record that this program writes.
inline constexpr uint32_t kMatchSpecCurrentVersion = 125;

// Used by value in both MatchTeam and MatchTeamZarn, and described by one walk, WalkTitle. A field
// added here changes the stored form of teams and zarns together.
struct Title {
  bool IsIdent = false;
  XString Content;
};

struct StarInfo {
  uint32_t RequiredScore = 0;
};

// The initialisers give only a zero state, which is not the default zarn. WalkZarn's default texts
// set Health to 100 and HasTurn, CanWalk and DropsGravestone to true, whereas a freshly
// constructed zarn has 0 and false in all four. Code that fills a new element by hand has to set
// these itself if the defaults have not been applied.
struct MatchTeamZarn {
  Title m_Title;
  int32_t ID = 0;
  uint32_t Health = 0;
  eFacing Facing = kFacing_Left;
  bool HasTurn = false;
  eZarnPlacementMode PlacementMode = kZarnPlacement_Default;
  bool IsVital = false;
  bool HideVitalHat = false;
  bool IsSleeping = false;
  bool CanWalk = false;
  bool DropsGravestone = false;
  bool StartsHidden = false;
  bool SpawnInVehicle = false;
  XVector2f Position{};
  XString UGCRestrictedName;
};

struct MatchTeamEquip {
  XString Name;
  uint8_t Ammo = 0;
  uint8_t Delay = 0;
};

// A team carries its lists at full capacity: 48 zarns and 126 equipment entries, however few are
// in use. Match holds six teams, which makes 288 zarn and 756 equipment slots, each with string
// members. Copying a team or keeping one as a local variable is therefore expensive.
struct MatchTeam {
  Title m_Title;
  int32_t ID = 0;
  uint32_t ColourIndex = 0;
  XString SpeechBank;
  XString HeadAttachmentGID;
  XString EyesAttachmentGID;
  XString MouthAttachmentGID;
  XString GravestoneGID;
  XString VictoryDanceAnim;
  XString FanFareGID;
  MsArray<MatchTeamZarn, kMaxTeamZarns> Zarns;
  MsArray<MatchTeamEquip, kMaxTeamEquip> Equip;
  XString AICharacter;
  uint8_t BonusSauce = 0;
  uint8_t BonusPaste = 0;
  uint8_t BonusSeeds = 0;
  uint8_t BonusTears = 0;
  bool IsZarnSelectEnabled = false;
  bool IsPlayerTeam = false;
  bool UsesRewardBazooka = false;
  bool UsesRewardGrenade = false;
  XString UGCRestrictedName;
};

// Teams holds plain numbers rather than structs, so an unused slot with value 0 looks exactly like
// a reference to 0. Only Count tells the two apart.
struct MatchAlliance {
  XString TitleLabel;
  MsArray<uint32_t, kMaxAllianceTeams> Teams;
};

// The first member has the same name as its type, which is why the type is written with a leading
// "::". Inside this struct the plain name means the member.
struct MatchVehicle {
  ::VehicleID VehicleID = kVehicle_None;
  int32_t ID = 0;
  XVector2f Position{};
  eFacing Facing = kFacing_Left;
  uint32_t Health = 0;
  uint32_t MaxHealth = 0;
};

struct MatchMine {
  int32_t ID = 0;
  XVector2f Position{};
  bool IsDud = false;
  bool PlaceOnGround = false;
};

struct MatchOilBarrel {
  int32_t ID = 0;
  XVector2f Position{};
  bool PlaceOnGround = false;
};

// Contents are four index and ammo pairs, the first without a suffix. They are separate members
// rather than an MsArray, so there is no count, and each of the eight values is a leaf with its
// own name in WalkCrate.
struct MatchCrate {
  int32_t ID = 0;
  XVector2f Position{};
  bool PlaceOnGround = false;
  uint32_t TypeIndex = 0;
  bool IsVital = false;
  bool IsIndestructible = false;
  uint32_t ContentIndex = 0;
  uint32_t CustomAmmo = 0;
  uint32_t ContentIndex_2 = 0;
  uint32_t CustomAmmo_2 = 0;
  uint32_t ContentIndex_3 = 0;
  uint32_t CustomAmmo_3 = 0;
  uint32_t ContentIndex_4 = 0;
  uint32_t CustomAmmo_4 = 0;
  int32_t Alliance = 0;
};

// OwningTeam is signed because its default text is -1, while the initialiser here is 0. Before the
// defaults are applied, the value cannot be told from a deliberate 0. The same applies to Alliance
// in MatchCrate.
struct MatchSentryGun {
  int32_t OwningTeam = 0;
  XVector2f Position{};
  bool PlaceOnGround = false;
};

struct MatchElectromagnet {
  bool Attract = false;
  bool Everlasting = false;
  XVector2f Position{};
  bool PlaceOnGround = false;
};

struct MatchSchemeEquip {
  XString Name;
  bool CrateSpawn = false;
};

// Declaring a member here is not enough. The visitors see only what WalkMatch passes to them, so a
// member without a line there gets no default text, no registration and no place in the text or
// binary form. The member order here follows the walk, but nothing enforces that; the walk decides
// the stored order.
struct Match {
  int32_t MatchSpecVersion = 0;
  XColor4ub AmbientColour{};
  eMatchExec Exec = kMatchExec_Default;
  eMatchType Type = kMatchType_Normal;
  uint32_t NumRounds = 0;
  uint32_t RoundsToWin = 0;
  XString PlayerName;
  GUID MatchLogicGuid{};
  GUID MatchEnderGuid{};
  XString ObjectiveToUnlock;
  XString PerfectObjective;
  XString MissionName;
  uint32_t MissionID = 0;
  bool IsUserMission = false;
  bool IsVerifiedCompletable = false;
  bool IsBossLevel = false;
  bool IsBonusLevel = false;
  uint32_t BackgroundIndex = 0;
  bool CrateStartOffScreenInterest = false;
  GUID RoundLogicGuid{};
  GUID RoundEnderGuid{};
  GUID TurnEnderGuid{};
  GUID ZarnPlacerGuid{};
  uint32_t LogicalRandomSeed = 0;
  uint32_t PlacementSeed = 0;
  XString InitialCommentary;
  XVector2f InitialCameraPosition{};
  XString InitialCameraZoomText;  // obsolete: the text form used before version 102
  eCameraZoomType InitialCameraZoom = kCameraZoom_Close;
  XVector2f InitialCameraAnimationPosition{};
  XString InitialCameraAnimationZoomText;  // obsolete: as above
  eCameraZoomType InitialCameraAnimationZoom = kCameraZoom_Close;
  float InitialCameraAnimationCustomZoom = 0.0f;
  float InitialCameraAnimationTime = 0.0f;
  float InitialCameraAnimationHold = 0.0f;
  XVector2f CameraBufferTR{};
  XVector2f CameraBufferBL{};
  XVector2f BackgroundScale{};
  XVector2f BackgroundOffset{};
  MsArray<StarInfo, kMaxStarScores> StarScores;
  // The largest part of the record by far in number of fields. A visitor that covers the whole
  // capacity instead of Count makes 6 x 48 = 288 zarn visits with 16 leaves each, 4608 leaf calls
  // for the zarns alone. Keep that in mind before running such a walk often.
  MsArray<MatchTeam, kMaxTeams> Teams;
  MsArray<MatchAlliance, kMaxAlliances> Alliances;
  MsArray<MatchVehicle, kMaxVehicles> Vehicles;
  MsArray<MatchMine, kMaxMines> Mines;
  MsArray<MatchOilBarrel, kMaxOilBarrels> OilBarrels;
  MsArray<MatchCrate, kMaxCrates> Crates;
  MsArray<MatchSentryGun, kMaxSentryGuns> SentryGuns;
  MsArray<MatchElectromagnet, kMaxElectromagnets> Electromagnets;
  uint32_t RandomMineCount = 0;
  uint32_t RandomBarrelCount = 0;
  uint32_t RandomSentryGunCount = 0;
  uint32_t RandomElectromagnetCount = 0;
  uint32_t RandomVehicleCount = 0;
  uint32_t RandomStaticGunCount = 0;
  uint32_t RandomTankMineCount = 0;
  bool IsRoundTimerVisible = false;
  // The times and amounts of type uint8_t hold 0 to 255. Assigning a larger number wraps silently:
  // 300 seconds would be stored as 44. Limit a value before storing it, or widen the field
  // together with its type name and width in WalkMatch.
  uint8_t RoundTimeMins = 0;
  uint8_t HotSeatTimeSecs = 0;
  uint8_t TurnTimeSecs = 0;
  uint8_t DefaultRetreatTimeSecs = 0;
  uint8_t RopeRetreatTimeSecs = 0;
  uint8_t MineFuseSecs = 0;
  eWaterRiseRate WaterRiseSetting = kWaterRise_None;
  bool AreDudMinesEnabled = false;
  bool DisableWeaponsEndTurn = false;
  bool LandIndestructible = false;
  bool FallDamage = false;
  bool GirderRestriction = false;
  bool IsWindEnabled = false;
  eWindDirection WindDirection = kWindDirection_Random;
  eWindPower WindPower = kWindPower_Random;
  uint8_t NumCratesPerTurn = 0;
  uint8_t CrateHealthValue = 0;
  uint8_t CrateWeaponChance = 0;
  uint8_t CrateHealthChance = 0;
  uint8_t CrateUtilityChance = 0;
  uint8_t CrateCogChance = 0;
  uint8_t CrateVehicleChance = 0;
  MsArray<MatchSchemeEquip, kMaxSchemeEquip> Equip;
  uint8_t JetPackFuel = 0;
  bool JetPackInfiniteFuel = false;
  uint8_t NumRopeSwings = 0;
  bool AIGangUpMode = false;
  bool IsNetworkGame = false;
  bool AllowReplays = false;
  uint8_t SpecialSauce = 0;
  uint8_t DonkeyPaste = 0;
  uint8_t BananaBombSeeds = 0;
  uint8_t TearsOfAZarn = 0;
  XString WorldTheme;
  XString WorldThemeTemplate;
  uint32_t WorldSeed = 0;
  uint32_t WorldSize = 0;
  bool WorldBuildings = false;
  uint32_t CraftValue = 0;
  bool CraftingEnabled = false;
  bool PreOrderWeapons = false;
  bool PreOrderVehicles = false;
};

// The part of the MatchSpec that belongs to the end of the match. It
// has no fields; it is a chunk of its own for the state machine.
struct Final {};

// What a walk is told about one field.
struct MsFieldInfo {
  // Compare this by content, not by pointer: equal string literals need not share an address. The
  // name is not always the C++ type's name, as with "float32" for float or "VehicleEnum" for the
  // VehicleID field, so a conversion table has to use the spellings found in the walks.
  const char* pszType;     // type name: decides the text conversion and the binary width
  // For an array this is the size of one element, and for structs and strings it is a sizeof,
  // which depends on padding and on the layout of XString. Such numbers are no measure of the
  // binary form and must not be stored.
  uint32_t uSize;          // width in bytes of the value in the text conversions
  const char* pszName;     // field (frame) name
  // Scalar defaults end in a semicolon, as in "value = 0;", while braced ones such as "value = { X
  // = 0.0; Y = 0.0; }" end with the brace. A parser of these texts has to accept both endings.
  // Structs and arrays of structs pass null, because their inner leaves carry the defaults.
  const char* pszDefault;  // default text "value = ...;", or null for none
  // Gates do not rise along the walk. Fields of gate 125 stand between fields of gate 100, so a
  // binary walk has to test every field by itself and carry on; stopping at the first gate above
  // the record's version would lose later fields that are present. The gates in use run from 100
  // to 125.
  uint32_t uGate;          // first binary version that carries the field
};

// Walks of the record. A visitor V provides:
//   template <class T> void Leaf(const MsFieldInfo&, T& value);
//   template <class S, class F> void Struct(const MsFieldInfo&, S& s, F walkInner);
//   template <class E, uint32_t N, class F>
//     void Array(const MsFieldInfo& array, const MsFieldInfo& count, MsArray<E, N>&, F walkElement);
//   template <class T> void ElementLeaf(const MsFieldInfo& array, T& value);  // an element that is a plain value
//   void Zoom(const MsFieldInfo& slot, XString& text, const MsFieldInfo& field, eCameraZoomType& value);
// walkInner(V&, S&) and walkElement(V&, E&) describe the inner fields.
namespace MatchSpecWalk {

inline constexpr const char* kSizeType = "Size";

template <class V>
void WalkTitle(V& v, Title& t, uint32_t uGate) {
  // The inner lambda works on the visitor it is handed, w, and not on v, so Struct may pass on a
  // different visitor. The gate is captured by value and repeated on each inner leaf, so a leaf
  // can be judged without knowing its parent. The MsFieldInfo objects are temporaries that end
  // with the call: a visitor that wants one later must copy it, though the literals it points to
  // stay valid.
  v.Struct(MsFieldInfo{"Title", sizeof(Title), "m_Title", nullptr, uGate}, t, [uGate](auto& w, Title& x) {
    w.Leaf(MsFieldInfo{"bool", 1, "IsIdent", "value = false;", uGate}, x.IsIdent);
    w.Leaf(MsFieldInfo{"XString", sizeof(XString), "Content", "value = \"blankkkkk\";", uGate}, x.Content);
  });
}

template <class V>
void WalkStarInfo(V& v, StarInfo& s) {
  // Gate 100 matches the StarScores array in WalkMatch. It is the only list carried before version
  // 121.
  v.Leaf(MsFieldInfo{"uint32", 4, "RequiredScore", "value = 0;", 100}, s.RequiredScore);
}

template <class V>
void WalkZarn(V& v, MatchTeamZarn& z) {
  constexpr uint32_t g = 121;
  // Struct is called for the title first, then the zarn's own leaves follow. There is no Struct
  // call for the zarn itself: the element is introduced by the visitor's Array, which runs this
  // function once per element it visits.
  WalkTitle(v, z.m_Title, g);
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, z.ID);
  v.Leaf(MsFieldInfo{"uint32", 4, "Health", "value = 100;", g}, z.Health);
  v.Leaf(MsFieldInfo{"eFacing", 4, "Facing", "value = 0;", g}, z.Facing);
  v.Leaf(MsFieldInfo{"bool", 1, "HasTurn", "value = true;", g}, z.HasTurn);
  v.Leaf(MsFieldInfo{"eZarnPlacementMode", 4, "PlacementMode", "value = 0;", g}, z.PlacementMode);
  v.Leaf(MsFieldInfo{"bool", 1, "IsVital", "value = false;", g}, z.IsVital);
  v.Leaf(MsFieldInfo{"bool", 1, "HideVitalHat", "value = false;", g}, z.HideVitalHat);
  v.Leaf(MsFieldInfo{"bool", 1, "IsSleeping", "value = false;", g}, z.IsSleeping);
  v.Leaf(MsFieldInfo{"bool", 1, "CanWalk", "value = true;", g}, z.CanWalk);
  v.Leaf(MsFieldInfo{"bool", 1, "DropsGravestone", "value = true;", g}, z.DropsGravestone);
  v.Leaf(MsFieldInfo{"bool", 1, "StartsHidden", "value = false;", g}, z.StartsHidden);
  v.Leaf(MsFieldInfo{"bool", 1, "SpawnInVehicle", "value = false;", g}, z.SpawnInVehicle);
  // The width 8 is written by hand for two 4-byte floats, X and Y. Like the other literal widths
  // here, it is not checked against the member's type, so a change of type must be repeated on
  // this line.
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, z.Position);
  v.Leaf(MsFieldInfo{"XString", sizeof(XString), "UGCRestrictedName", "value = \"UGC_ZARN\";", g}, z.UGCRestrictedName);
}

template <class V>
void WalkTeamEquip(V& v, MatchTeamEquip& e) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"XString", sizeof(XString), "Name", "value = \"blankkkkk equipname\";", g}, e.Name);
  v.Leaf(MsFieldInfo{"uint8", 1, "Ammo", "value = 0;", g}, e.Ammo);
  v.Leaf(MsFieldInfo{"uint8", 1, "Delay", "value = 0;", g}, e.Delay);
}

template <class V>
void WalkTeam(V& v, MatchTeam& t) {
  constexpr uint32_t g = 121;
  constexpr uint32_t s = sizeof(XString);
  WalkTitle(v, t.m_Title, g);
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, t.ID);
  v.Leaf(MsFieldInfo{"uint32", 4, "ColourIndex", "value = 0;", g}, t.ColourIndex);
  v.Leaf(MsFieldInfo{"XString", s, "SpeechBank", "value = \"\";", g}, t.SpeechBank);
  v.Leaf(MsFieldInfo{"XString", s, "HeadAttachmentGID", "value = \"\";", g}, t.HeadAttachmentGID);
  v.Leaf(MsFieldInfo{"XString", s, "EyesAttachmentGID", "value = \"\";", g}, t.EyesAttachmentGID);
  v.Leaf(MsFieldInfo{"XString", s, "MouthAttachmentGID", "value = \"\";", g}, t.MouthAttachmentGID);
  v.Leaf(MsFieldInfo{"XString", s, "GravestoneGID", "value = \"\";", g}, t.GravestoneGID);
  v.Leaf(MsFieldInfo{"XString", s, "VictoryDanceAnim", "value = \"\";", g}, t.VictoryDanceAnim);
  v.Leaf(MsFieldInfo{"XString", s, "FanFareGID", "value = \"\";", g}, t.FanFareGID);
  // The lambda captures nothing and forwards w, which lets the same description serve every
  // visitor type. This is where the walk nests: Array for Teams calls WalkTeam, which calls Array
  // for Zarns, then WalkZarn and WalkTitle. A visitor that builds paths or indents its output must
  // therefore handle an Array call inside an Array call.
  v.Array(MsFieldInfo{"MatchTeamZarn", sizeof(MatchTeamZarn), "Zarns", nullptr, g},
          MsFieldInfo{kSizeType, 4, "Count", "value = 0;", g}, t.Zarns,
          [](auto& w, MatchTeamZarn& z) { WalkZarn(w, z); });
  v.Array(MsFieldInfo{"MatchTeamEquip", sizeof(MatchTeamEquip), "Equip", nullptr, g},
          MsFieldInfo{kSizeType, 4, "Count", "value = 0;", g}, t.Equip,
          [](auto& w, MatchTeamEquip& e) { WalkTeamEquip(w, e); });
  // From here on the gates are mixed within one team. A version 123 team goes from Equip straight
  // to IsZarnSelectEnabled and then UGCRestrictedName; version 124 adds AICharacter in between;
  // version 125 carries all of them. Changing one of these gates, or moving a line, shifts every
  // byte that follows in records of the affected versions.
  v.Leaf(MsFieldInfo{"XString", s, "AICharacter", "value = \"\";", 124}, t.AICharacter);
  v.Leaf(MsFieldInfo{"uint8", 1, "BonusSauce", "value = 0;", 125}, t.BonusSauce);
  v.Leaf(MsFieldInfo{"uint8", 1, "BonusPaste", "value = 0;", 125}, t.BonusPaste);
  v.Leaf(MsFieldInfo{"uint8", 1, "BonusSeeds", "value = 0;", 125}, t.BonusSeeds);
  v.Leaf(MsFieldInfo{"uint8", 1, "BonusTears", "value = 0;", 125}, t.BonusTears);
  v.Leaf(MsFieldInfo{"bool", 1, "IsZarnSelectEnabled", "value = false;", g}, t.IsZarnSelectEnabled);
  v.Leaf(MsFieldInfo{"bool", 1, "IsPlayerTeam", "value = false;", 125}, t.IsPlayerTeam);
  v.Leaf(MsFieldInfo{"bool", 1, "UsesRewardBazooka", "value = false;", 125}, t.UsesRewardBazooka);
  v.Leaf(MsFieldInfo{"bool", 1, "UsesRewardGrenade", "value = false;", 125}, t.UsesRewardGrenade);
  v.Leaf(MsFieldInfo{"XString", s, "UGCRestrictedName", "value = \"UGC_TEAM\";", g}, t.UGCRestrictedName);
}

// The alliance's list of team indices: its elements are plain values.
inline constexpr const char* kAllianceTeamsName = "Teams";

template <class V>
void WalkAlliance(V& v, MatchAlliance& a) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"XString", sizeof(XString), "TitleLabel", "value = \"blankkkkk alliance name\";", g},
         a.TitleLabel);
  // Unlike the other arrays, this one has a default text, because its elements are bare values
  // without inner fields. The lambda calls ElementLeaf with the same name and default, so the
  // element is reported under the array's name. Its gate is a literal 121 that has to stay equal
  // to g.
  v.Array(MsFieldInfo{"uint32", 4, kAllianceTeamsName, "value = 0;", g},
          MsFieldInfo{kSizeType, 4, "Count", "value = 0;", g}, a.Teams,
          [](auto& w, uint32_t& x) { w.ElementLeaf(MsFieldInfo{"uint32", 4, kAllianceTeamsName, "value = 0;", 121}, x); });
}

template <class V>
void WalkVehicle(V& v, MatchVehicle& x) {
  constexpr uint32_t g = 121;
  // The default is given as a number, so it does not follow a renumbering of the vehicle
  // enumeration. The width 4 relies on that enumeration being stored in 32 bits.
  v.Leaf(MsFieldInfo{"VehicleEnum", 4, "VehicleID", "value = 0;", g}, x.VehicleID);
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, x.ID);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"eFacing", 4, "Facing", "value = 0;", g}, x.Facing);
  v.Leaf(MsFieldInfo{"uint32", 4, "Health", "value = 0;", g}, x.Health);
  v.Leaf(MsFieldInfo{"uint32", 4, "MaxHealth", "value = 0;", g}, x.MaxHealth);
}

template <class V>
void WalkMine(V& v, MatchMine& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, x.ID);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"bool", 1, "IsDud", "value = false;", g}, x.IsDud);
  v.Leaf(MsFieldInfo{"bool", 1, "PlaceOnGround", "value = true;", g}, x.PlaceOnGround);
}

template <class V>
void WalkOilBarrel(V& v, MatchOilBarrel& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, x.ID);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"bool", 1, "PlaceOnGround", "value = true;", g}, x.PlaceOnGround);
}

template <class V>
void WalkCrate(V& v, MatchCrate& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"int32", 4, "ID", "value = 0;", g}, x.ID);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"bool", 1, "PlaceOnGround", "value = true;", g}, x.PlaceOnGround);
  // The default is 1, while the member initialiser is 0. A crate built in code without the
  // defaults therefore has a different type from one whose TypeIndex came from the default text.
  v.Leaf(MsFieldInfo{"uint32", 4, "TypeIndex", "value = 1;", g}, x.TypeIndex);
  v.Leaf(MsFieldInfo{"bool", 1, "IsVital", "value = false;", g}, x.IsVital);
  v.Leaf(MsFieldInfo{"bool", 1, "IsIndestructible", "value = false;", g}, x.IsIndestructible);
  v.Leaf(MsFieldInfo{"uint32", 4, "ContentIndex", "value = 0;", g}, x.ContentIndex);
  v.Leaf(MsFieldInfo{"uint32", 4, "CustomAmmo", "value = 0;", g}, x.CustomAmmo);
  v.Leaf(MsFieldInfo{"uint32", 4, "ContentIndex_2", "value = 0;", g}, x.ContentIndex_2);
  v.Leaf(MsFieldInfo{"uint32", 4, "CustomAmmo_2", "value = 0;", g}, x.CustomAmmo_2);
  v.Leaf(MsFieldInfo{"uint32", 4, "ContentIndex_3", "value = 0;", g}, x.ContentIndex_3);
  v.Leaf(MsFieldInfo{"uint32", 4, "CustomAmmo_3", "value = 0;", g}, x.CustomAmmo_3);
  v.Leaf(MsFieldInfo{"uint32", 4, "ContentIndex_4", "value = 0;", g}, x.ContentIndex_4);
  v.Leaf(MsFieldInfo{"uint32", 4, "CustomAmmo_4", "value = 0;", g}, x.CustomAmmo_4);
  v.Leaf(MsFieldInfo{"int32", 4, "Alliance", "value = -1;", g}, x.Alliance);
}

template <class V>
void WalkSentryGun(V& v, MatchSentryGun& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"int32", 4, "OwningTeam", "value = -1;", g}, x.OwningTeam);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"bool", 1, "PlaceOnGround", "value = true;", g}, x.PlaceOnGround);
}

template <class V>
void WalkElectromagnet(V& v, MatchElectromagnet& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"bool", 1, "Attract", "value = true;", g}, x.Attract);
  v.Leaf(MsFieldInfo{"bool", 1, "Everlasting", "value = false;", g}, x.Everlasting);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "Position", "value = { X = 0.0; Y = 0.0; }", g}, x.Position);
  v.Leaf(MsFieldInfo{"bool", 1, "PlaceOnGround", "value = true;", g}, x.PlaceOnGround);
}

template <class V>
void WalkSchemeEquip(V& v, MatchSchemeEquip& x) {
  constexpr uint32_t g = 121;
  v.Leaf(MsFieldInfo{"XString", sizeof(XString), "Name", "value = \"blankkkkk equipname\";", g}, x.Name);
  v.Leaf(MsFieldInfo{"bool", 1, "CrateSpawn", "value = true;", g}, x.CrateSpawn);
}

// Builds the description of an array's Count. Pass the same gate as the array's: with an array at
// 121 and its count at 100, a walk over a version 110 record would expect a count that belongs to
// no list. The macro is undefined after WalkMatch so that it does not reach files that include
// this header.
#define MS_COUNT(gate) MsFieldInfo{kSizeType, 4, "Count", "value = 0;", gate}

// Every field of Match, in order.
template <class V>
void WalkMatch(V& v, Match& m) {
  constexpr uint32_t s = sizeof(XString);
  // These shorthands point to string literals, which live as long as the program, so the pointers
  // a visitor receives remain usable after WalkMatch has returned.
  const char* zero = "value = 0;";
  const char* no = "value = false;";
  const char* yes = "value = true;";
  const char* empty = "value = \"\";";
  const char* vec0 = "value = { X = 0.0; Y = 0.0; }";
  // The first leaf, with the lowest gate, so it is present in every version the gates describe and
  // is met before any field that depends on it. Its default is 0, not kMatchSpecCurrentVersion: a
  // record filled only from the defaults does not claim the current version, and whoever writes it
  // has to set the number.
  v.Leaf(MsFieldInfo{"int32", 4, "MatchSpecVersion", zero, 100}, m.MatchSpecVersion);
  v.Leaf(MsFieldInfo{"XColor4ub", 4, "AmbientColour", "value = { Red = 5; Green = 5; Blue = 5; Alpha = 255; }", 100},
         m.AmbientColour);
  v.Leaf(MsFieldInfo{"eMatchExec", 4, "Exec", zero, 100}, m.Exec);
  // A field of gate 125 between two of gate 100. In a version 124 record, NumRounds follows Exec
  // directly, and Type keeps whatever value it had before the read. The defaults therefore have to
  // be in place before an older record is read over them.
  v.Leaf(MsFieldInfo{"eMatchType", 4, "Type", zero, 125}, m.Type);
  v.Leaf(MsFieldInfo{"uint32", 4, "NumRounds", "value = 1;", 100}, m.NumRounds);
  v.Leaf(MsFieldInfo{"uint32", 4, "RoundsToWin", "value = 1;", 100}, m.RoundsToWin);
  v.Leaf(MsFieldInfo{"XString", s, "PlayerName", "value = \"Script Editor\";", 100}, m.PlayerName);
  // The GUID texts group their digits as 8-4-4-16, without the hyphen that the usual 8-4-4-4-12
  // form has inside the last part. A standard GUID parser would reject them, so the text
  // conversion has to read and write this form.
  v.Leaf(MsFieldInfo{"GUID", 16, "MatchLogicGuid", "value = \"{4644A97A-B7C4-4673-AE1859724A61F382}\";", 100},
         m.MatchLogicGuid);
  v.Leaf(MsFieldInfo{"GUID", 16, "MatchEnderGuid", "value = \"{5E4591C7-E112-4991-8BF804D01E3DBCFA}\";", 100},
         m.MatchEnderGuid);
  v.Leaf(MsFieldInfo{"XString", s, "ObjectiveToUnlock", empty, 100}, m.ObjectiveToUnlock);
  v.Leaf(MsFieldInfo{"XString", s, "PerfectObjective", empty, 100}, m.PerfectObjective);
  v.Leaf(MsFieldInfo{"XString", s, "MissionName", empty, 100}, m.MissionName);
  v.Leaf(MsFieldInfo{"uint32", 4, "MissionID", zero, 100}, m.MissionID);
  v.Leaf(MsFieldInfo{"bool", 1, "IsUserMission", no, 104}, m.IsUserMission);
  v.Leaf(MsFieldInfo{"bool", 1, "IsVerifiedCompletable", no, 105}, m.IsVerifiedCompletable);
  v.Leaf(MsFieldInfo{"bool", 1, "IsBossLevel", no, 109}, m.IsBossLevel);
  v.Leaf(MsFieldInfo{"bool", 1, "IsBonusLevel", no, 113}, m.IsBonusLevel);
  v.Leaf(MsFieldInfo{"uint32", 4, "BackgroundIndex", "value = 1;", 114}, m.BackgroundIndex);
  v.Leaf(MsFieldInfo{"bool", 1, "CrateStartOffScreenInterest", no, 113}, m.CrateStartOffScreenInterest);
  v.Leaf(MsFieldInfo{"GUID", 16, "RoundLogicGuid", "value = \"{5999F1E0-8061-4949-9A462A45DAAF453D}\";", 100},
         m.RoundLogicGuid);
  v.Leaf(MsFieldInfo{"GUID", 16, "RoundEnderGuid", "value = \"{230F8D83-7DFF-42C6-BDCDADCDF4E89009}\";", 100},
         m.RoundEnderGuid);
  v.Leaf(MsFieldInfo{"GUID", 16, "TurnEnderGuid", "value = \"{6F983133-7A70-4EDD-8F2A552DB254EA19}\";", 100},
         m.TurnEnderGuid);
  v.Leaf(MsFieldInfo{"GUID", 16, "ZarnPlacerGuid", "value = \"{20591F87-2543-4B87-95FD35FE481436F1}\";", 100},
         m.ZarnPlacerGuid);
  v.Leaf(MsFieldInfo{"uint32", 4, "LogicalRandomSeed", zero, 100}, m.LogicalRandomSeed);
  v.Leaf(MsFieldInfo{"uint32", 4, "PlacementSeed", zero, 121}, m.PlacementSeed);
  v.Leaf(MsFieldInfo{"XString", s, "InitialCommentary", empty, 100}, m.InitialCommentary);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "InitialCameraPosition", vec0, 100}, m.InitialCameraPosition);
  // One stored field with two homes in the record: the old text and the enumeration. Both
  // descriptions carry the same name and gate 100, so the gate cannot tell them apart; the
  // visitor's Zoom has to choose by the record's version, with the text before 102 and the
  // enumeration from 102 on. Visiting both as separate leaves would produce the name twice.
  v.Zoom(MsFieldInfo{"XString", s, "InitialCameraZoom", nullptr, 100}, m.InitialCameraZoomText,
         MsFieldInfo{"eCameraZoomType", 4, "InitialCameraZoom", zero, 100}, m.InitialCameraZoom);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "InitialCameraAnimationPosition", vec0, 100}, m.InitialCameraAnimationPosition);
  v.Zoom(MsFieldInfo{"XString", s, "InitialCameraAnimationZoom", nullptr, 100}, m.InitialCameraAnimationZoomText,
         MsFieldInfo{"eCameraZoomType", 4, "InitialCameraAnimationZoom", zero, 100}, m.InitialCameraAnimationZoom);
  // Present from version 103. A version 102 record has the zoom as an enumeration but goes on
  // directly with InitialCameraAnimationTime, so the custom zoom then stays at its earlier value,
  // 50.0 if the defaults were applied.
  v.Leaf(MsFieldInfo{"float32", 4, "InitialCameraAnimationCustomZoom", "value = 50.0;", 103},
         m.InitialCameraAnimationCustomZoom);
  v.Leaf(MsFieldInfo{"float32", 4, "InitialCameraAnimationTime", "value = 0.0;", 100}, m.InitialCameraAnimationTime);
  v.Leaf(MsFieldInfo{"float32", 4, "InitialCameraAnimationHold", "value = 0.0;", 100}, m.InitialCameraAnimationHold);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "CameraBufferTR", "value = { X = 20.0; Y = 20.0; }", 100}, m.CameraBufferTR);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "CameraBufferBL", "value = { X = 20.0; Y = 20.0; }", 100}, m.CameraBufferBL);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "BackgroundScale", "value = { X = 1.0; Y = 1.0; }", 108}, m.BackgroundScale);
  v.Leaf(MsFieldInfo{"XVector2f", 8, "BackgroundOffset", vec0, 108}, m.BackgroundOffset);
  v.Array(MsFieldInfo{"StarInfo", sizeof(StarInfo), "StarScores", nullptr, 100}, MS_COUNT(100), m.StarScores,
          [](auto& w, StarInfo& x) { WalkStarInfo(w, x); });
  // The object lists from here to Electromagnets all start at version 121. For an older record the
  // walk goes from StarScores straight to the random counts, and the Count of each of these lists
  // is not supplied by the record.
  v.Array(MsFieldInfo{"MatchTeam", sizeof(MatchTeam), "Teams", nullptr, 121}, MS_COUNT(121), m.Teams,
          [](auto& w, MatchTeam& x) { WalkTeam(w, x); });
  v.Array(MsFieldInfo{"MatchAlliance", sizeof(MatchAlliance), "Alliances", nullptr, 121}, MS_COUNT(121), m.Alliances,
          [](auto& w, MatchAlliance& x) { WalkAlliance(w, x); });
  v.Array(MsFieldInfo{"MatchVehicle", sizeof(MatchVehicle), "Vehicles", nullptr, 121}, MS_COUNT(121), m.Vehicles,
          [](auto& w, MatchVehicle& x) { WalkVehicle(w, x); });
  v.Array(MsFieldInfo{"MatchMine", sizeof(MatchMine), "Mines", nullptr, 121}, MS_COUNT(121), m.Mines,
          [](auto& w, MatchMine& x) { WalkMine(w, x); });
  v.Array(MsFieldInfo{"MatchOilBarrel", sizeof(MatchOilBarrel), "OilBarrels", nullptr, 121}, MS_COUNT(121),
          m.OilBarrels, [](auto& w, MatchOilBarrel& x) { WalkOilBarrel(w, x); });
  v.Array(MsFieldInfo{"MatchCrate", sizeof(MatchCrate), "Crates", nullptr, 121}, MS_COUNT(121), m.Crates,
          [](auto& w, MatchCrate& x) { WalkCrate(w, x); });
  v.Array(MsFieldInfo{"MatchSentryGun", sizeof(MatchSentryGun), "SentryGuns", nullptr, 121}, MS_COUNT(121),
          m.SentryGuns, [](auto& w, MatchSentryGun& x) { WalkSentryGun(w, x); });
  v.Array(MsFieldInfo{"MatchElectromagnet", sizeof(MatchElectromagnet), "Electromagnets", nullptr, 121},
          MS_COUNT(121), m.Electromagnets, [](auto& w, MatchElectromagnet& x) { WalkElectromagnet(w, x); });
  // The random counts came in at 109, before the placed object lists above them. A version 110
  // record therefore has RandomMineCount right after StarScores and ends with RandomTankMineCount,
  // since every later field has gate 121 or higher.
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomMineCount", zero, 109}, m.RandomMineCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomBarrelCount", zero, 109}, m.RandomBarrelCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomSentryGunCount", zero, 109}, m.RandomSentryGunCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomElectromagnetCount", zero, 109}, m.RandomElectromagnetCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomVehicleCount", zero, 109}, m.RandomVehicleCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomStaticGunCount", zero, 109}, m.RandomStaticGunCount);
  v.Leaf(MsFieldInfo{"uint32", 4, "RandomTankMineCount", zero, 109}, m.RandomTankMineCount);
  v.Leaf(MsFieldInfo{"bool", 1, "IsRoundTimerVisible", yes, 121}, m.IsRoundTimerVisible);
  v.Leaf(MsFieldInfo{"uint8", 1, "RoundTimeMins", "value = 20;", 121}, m.RoundTimeMins);
  v.Leaf(MsFieldInfo{"uint8", 1, "HotSeatTimeSecs", "value = 5;", 121}, m.HotSeatTimeSecs);
  v.Leaf(MsFieldInfo{"uint8", 1, "TurnTimeSecs", "value = 45;", 121}, m.TurnTimeSecs);
  v.Leaf(MsFieldInfo{"uint8", 1, "DefaultRetreatTimeSecs", "value = 5;", 121}, m.DefaultRetreatTimeSecs);
  v.Leaf(MsFieldInfo{"uint8", 1, "RopeRetreatTimeSecs", "value = 5;", 121}, m.RopeRetreatTimeSecs);
  v.Leaf(MsFieldInfo{"uint8", 1, "MineFuseSecs", zero, 121}, m.MineFuseSecs);
  v.Leaf(MsFieldInfo{"eWaterRiseRate", 4, "WaterRiseSetting", "value = 2;", 121}, m.WaterRiseSetting);
  v.Leaf(MsFieldInfo{"bool", 1, "AreDudMinesEnabled", no, 121}, m.AreDudMinesEnabled);
  v.Leaf(MsFieldInfo{"bool", 1, "DisableWeaponsEndTurn", no, 121}, m.DisableWeaponsEndTurn);
  v.Leaf(MsFieldInfo{"bool", 1, "LandIndestructible", no, 121}, m.LandIndestructible);
  v.Leaf(MsFieldInfo{"bool", 1, "FallDamage", yes, 121}, m.FallDamage);
  v.Leaf(MsFieldInfo{"bool", 1, "GirderRestriction", no, 121}, m.GirderRestriction);
  v.Leaf(MsFieldInfo{"bool", 1, "IsWindEnabled", yes, 121}, m.IsWindEnabled);
  v.Leaf(MsFieldInfo{"eWindDirection", 4, "WindDirection", zero, 121}, m.WindDirection);
  v.Leaf(MsFieldInfo{"eWindPower", 4, "WindPower", zero, 121}, m.WindPower);
  // The crate settings start at 122. In a version 121 record, the Equip list follows WindPower
  // directly.
  v.Leaf(MsFieldInfo{"uint8", 1, "NumCratesPerTurn", "value = 1;", 122}, m.NumCratesPerTurn);
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateHealthValue", "value = 25;", 122}, m.CrateHealthValue);
  // The five chances default to 25 each, 125 in total, so they cannot be read as shares that add
  // up to 100. Code that picks a kind of crate must not assume a fixed sum.
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateWeaponChance", "value = 25;", 122}, m.CrateWeaponChance);
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateHealthChance", "value = 25;", 122}, m.CrateHealthChance);
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateUtilityChance", "value = 25;", 122}, m.CrateUtilityChance);
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateCogChance", "value = 25;", 122}, m.CrateCogChance);
  v.Leaf(MsFieldInfo{"uint8", 1, "CrateVehicleChance", "value = 25;", 122}, m.CrateVehicleChance);
  // The match-wide Equip, with MatchSchemeEquip elements. A team's list is also called "Equip", so
  // a visitor that looks fields up by name needs the enclosing path to tell them apart.
  v.Array(MsFieldInfo{"MatchSchemeEquip", sizeof(MatchSchemeEquip), "Equip", nullptr, 121}, MS_COUNT(121), m.Equip,
          [](auto& w, MatchSchemeEquip& x) { WalkSchemeEquip(w, x); });
  v.Leaf(MsFieldInfo{"uint8", 1, "JetPackFuel", "value = 100;", 121}, m.JetPackFuel);
  v.Leaf(MsFieldInfo{"bool", 1, "JetPackInfiniteFuel", no, 121}, m.JetPackInfiniteFuel);
  v.Leaf(MsFieldInfo{"uint8", 1, "NumRopeSwings", "value = 1;", 121}, m.NumRopeSwings);
  v.Leaf(MsFieldInfo{"bool", 1, "AIGangUpMode", no, 125}, m.AIGangUpMode);
  // Older than the field before it: 123 against 125. A version 123 record goes from NumRopeSwings
  // to IsNetworkGame and AllowReplays without AIGangUpMode.
  v.Leaf(MsFieldInfo{"bool", 1, "IsNetworkGame", no, 123}, m.IsNetworkGame);
  v.Leaf(MsFieldInfo{"bool", 1, "AllowReplays", yes, 123}, m.AllowReplays);
  v.Leaf(MsFieldInfo{"uint8", 1, "SpecialSauce", zero, 125}, m.SpecialSauce);
  v.Leaf(MsFieldInfo{"uint8", 1, "DonkeyPaste", zero, 125}, m.DonkeyPaste);
  v.Leaf(MsFieldInfo{"uint8", 1, "BananaBombSeeds", zero, 125}, m.BananaBombSeeds);
  v.Leaf(MsFieldInfo{"uint8", 1, "TearsOfAZarn", zero, 125}, m.TearsOfAZarn);
  v.Leaf(MsFieldInfo{"XString", s, "WorldTheme", empty, 125}, m.WorldTheme);
  v.Leaf(MsFieldInfo{"XString", s, "WorldThemeTemplate", empty, 125}, m.WorldThemeTemplate);
  v.Leaf(MsFieldInfo{"uint32", 4, "WorldSeed", zero, 125}, m.WorldSeed);
  v.Leaf(MsFieldInfo{"uint32", 4, "WorldSize", "value = 2;", 125}, m.WorldSize);
  v.Leaf(MsFieldInfo{"bool", 1, "WorldBuildings", yes, 125}, m.WorldBuildings);
  v.Leaf(MsFieldInfo{"uint32", 4, "CraftValue", "value = 1;", 125}, m.CraftValue);
  // Gate 121 among fields of gate 125, so this is the last field of every record from version 121
  // to 124. It follows NumRopeSwings directly in versions 121 and 122, and AllowReplays in 123 and
  // 124. Raising its gate to match its neighbours would leave one byte unread at the end of those
  // records.
  v.Leaf(MsFieldInfo{"bool", 1, "CraftingEnabled", yes, 121}, m.CraftingEnabled);
  v.Leaf(MsFieldInfo{"bool", 1, "PreOrderWeapons", no, 125}, m.PreOrderWeapons);
  // The end of the stored order. A new field may go anywhere in the walk, provided it has a gate
  // above 125 and kMatchSpecCurrentVersion is raised to that gate; reusing 125 would make existing
  // version 125 records look as if they contained it.
  v.Leaf(MsFieldInfo{"bool", 1, "PreOrderVehicles", no, 125}, m.PreOrderVehicles);
}

#undef MS_COUNT

}  // namespace MatchSpecWalk
