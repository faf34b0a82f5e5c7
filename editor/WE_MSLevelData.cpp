/*
 * Moves a mission set-up between the script tree the editor holds, JSON, text files and binary
 * files, with MatchSpec as the one shared work area. Kill, Initialise and OpenMatch come before
 * each filling of MatchSpec, so whatever it held is lost. Reads build a new tree and assign it to
 * m_root only once it exists, so a failed read leaves the current set-up in place. File access
 * goes through the aliases "load_level" and "save_level", which stand for the folder only during
 * the call, while "level" is moved after a success. List lookups hand out nodes of m_root itself,
 * so edits made through them change the held set-up.
 */
#include "editor/WE_MSLevelData.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "editor/WE_WorldToolsHost.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"

using QebScript::Datum;

namespace {

// Source tag shared by the messages for loading, saving and a text twin that could not be written.
constexpr const char* kLevelDataLogSource = "WE_MSLevelData::SerialiseOut";

constexpr GUID kMatchLogicGuid = {0x4644A97A, 0xB7C4, 0x4673, {0xAE, 0x18, 0x59, 0x72, 0x4A, 0x61, 0xF3, 0x82}};
constexpr GUID kMatchEnderGuid = {0x5E4591C7, 0xE112, 0x4991, {0x8B, 0xF8, 0x04, 0xD0, 0x1E, 0x3D, 0xBC, 0xFA}};
constexpr GUID kRoundLogicGuid = {0x5999F1E0, 0x8061, 0x4949, {0x9A, 0x46, 0x2A, 0x45, 0xDA, 0xAF, 0x45, 0x3D}};
constexpr GUID kRoundEnderGuid = {0x230F8D83, 0x7DFF, 0x42C6, {0xBD, 0xCD, 0xAD, 0xCD, 0xF4, 0xE8, 0x90, 0x09}};
constexpr GUID kTurnEnderGuid = {0x6F983133, 0x7A70, 0x4EDD, {0x8F, 0x2A, 0x55, 0x2D, 0xB2, 0x54, 0xEA, 0x19}};

// Serves both as the team count of the full default and as the cap in BuildDefault: a request for
// 9 teams gives 6.
constexpr uint32_t kMaxDefaultTeams = 6;

// A path split at its last '\' or '/'; false without a separator or with
// nothing after it (or before it).
bool SplitPath(const QString& path, std::string& strFolder, std::string& strFile) {
  // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last separator
  // of either kind. "C:/levels/a.ms" has it at 9 and splits into "C:/levels" and "a.ms"; "/a.ms"
  // has it at 0 and is refused, as its folder would be empty.
  const int iSlash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  if (iSlash <= 0 || iSlash + 1 >= path.size()) return false;
  strFolder = path.left(iSlash).toStdString();
  strFile = path.mid(iSlash + 1).toStdString();
  return true;
}

// Points an alias at a folder, replacing what it stood for.
void SetAlias(const char* pszAlias, const std::string& strFolder) {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage) return;
  pStorage->RemoveAlias(pszAlias);
  pStorage->AddAlias(pszAlias, strFolder.c_str(), nullptr);
}

void RemoveAlias(const char* pszAlias) {
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) pStorage->RemoveAlias(pszAlias);
}

// The whole file, refused when it is missing, unreadable or larger than the
// cap.
bool ReadWholeFile(const char* pszName, std::vector<uint8_t>& bytes) {
  XFile file;
  if (FAILED(file.Open(pszName, kOpen_Read))) return false;
  XStreamStats stats;
  // The size is checked before the buffer is resized, so a huge file costs no memory. A file of
  // exactly the cap, 16 << 20 = 16777216 bytes, is still accepted.
  if (FAILED(file.Stat(&stats)) || stats.uSize > WE_MSLevelData::kMaxSetupFileBytes) {
    file.Close();
    return false;
  }
  bytes.resize(stats.uSize);
  uint32_t uRead = 0;
  // An empty file skips the read and succeeds with no bytes, as uRead and the size are both 0. A
  // short read counts as a failure even when the call itself succeeds.
  const HRESULT hr = stats.uSize ? file.Read(bytes.data(), stats.uSize, &uRead) : S_OK;
  file.Close();
  return SUCCEEDED(hr) && uRead == stats.uSize;
}

// Writes the bytes to "<name>.part" beside the file and renames it over the
// file only once it is complete, so that a failed write never leaves a cut
// set-up where the old one was.
bool WriteFileReplacing(const std::string& strName, const void* pBytes, uint32_t uCount) {
  const std::string strPart = strName + ".part";
  // XFile opens names with an alias such as "save_level:/", but std::filesystem knows nothing of
  // aliases, so the rename and the removal need host paths. Both are resolved before anything is
  // written; if either is empty, no partial file is created.
  const std::string strHostPart = QebHostPathOf(strPart.c_str());
  const std::string strHost = QebHostPathOf(strName.c_str());
  if (strHostPart.empty() || strHost.empty()) return false;
  XFile file;
  if (FAILED(file.Open(strPart.c_str(), kOpen_Write))) return false;
  uint32_t uWritten = 0;
  HRESULT hr = uCount ? file.Write(pBytes, uCount, &uWritten) : S_OK;
  // A write that reports success but takes fewer bytes than asked is turned into a failure, or the
  // rename would put a cut file in place of the old one.
  if (SUCCEEDED(hr) && uWritten != uCount) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    const HRESULT flushed = file.Flush();
    // A stream that does not implement flushing is accepted; another flush error fails the write.
    if (FAILED(flushed) && flushed != E_NOTIMPL) hr = flushed;
  }
  // Closing comes before the rename and its result counts too, since data may still fail to reach
  // the disk at this point. It runs whatever hr holds, so the partial file is no longer open when
  // it is removed.
  const HRESULT closed = file.Close();
  std::error_code error;
  if (FAILED(hr) || FAILED(closed)) {
    std::filesystem::remove(strHostPart, error);
    return false;
  }
  std::filesystem::rename(strHostPart, strHost, error);
  if (error) {
    std::filesystem::remove(strHostPart, error);
    return false;
  }
  return true;
}

// A set-up tree is named as the match specification's writer names it;
// another script data file (a scheme, the options) would read as a set-up
// in which nothing is set.
bool IsSetUpTree(const Datum* pTree) {
  const char* pszName = pTree ? pTree->GetNameText() : nullptr;
  return pszName && std::strcmp(pszName, "g_Ms") == 0;
}

bool WriteTextReplacing(const std::string& strName, const Datum& tree) {
  // The text is kept in a local because WriteFileReplacing reads straight from its buffer. The
  // length passed leaves out the terminating zero.
  const XString text = tree.ToText();
  return WriteFileReplacing(strName, text.c_str(), text.GetLength());
}

}  // namespace

WE_MSLevelData* WE_MSLevelData::GetInstance() {
  // Built on the first call, and the constructor fills MatchSpec twice, so that first call
  // overwrites the live match set-up.
  static WE_MSLevelData s_Instance;
  return &s_Instance;
}

// Each default is built in MatchSpec and then copied out with ToDatum before the next build wipes
// it. The full one has 6 teams of one creature and 12 vehicles, the plain one a single team, one
// creature and no vehicles. m_root stays null until a reset or a read, and until then writing and
// saving answer false.
WE_MSLevelData::WE_MSLevelData() {
  BuildDefault(kMaxDefaultTeams, 1, kMaxVehiclesPerRound);
  MatchSpec::ToDatum(m_defaultFull);
  QEB_ASSERT(m_defaultFull && "m_defaultFull");
  BuildDefault(1, 1, 0);
  MatchSpec::ToDatum(m_default);
  QEB_ASSERT(m_default && "m_default");
}

WE_MSLevelData::~WE_MSLevelData() = default;

// Counts above the caps are lowered without a message, but zarnsPerTeam is passed on as it is. The
// result exists only in MatchSpec; a caller that wants a tree must call ToDatum before something
// else refills it.
void WE_MSLevelData::BuildDefault(uint32_t numTeams, uint32_t zarnsPerTeam, uint32_t numVehicles) {
  numTeams = std::min(numTeams, kMaxDefaultTeams);
  numVehicles = std::min(numVehicles, kMaxVehiclesPerRound);
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetMatchSpecVersion(125);
  MatchSpec::SetAmbientColour(XColor4ub{255, 255, 255, 255});
  MatchSpec::SetType(kMatchType_Normal);
  MatchSpec::SetExec(kMatchExec_Default);
  MatchSpec::SetMatchLogicGuid(kMatchLogicGuid);
  MatchSpec::SetMatchEnderGuid(kMatchEnderGuid);
  MatchSpec::SetObjectiveToUnlock(XString(""));
  MatchSpec::SetPerfectObjective(XString(""));
  MatchSpec::SetMissionName(XString("Test Mission 1"));
  MatchSpec::SetMissionID(1);
  MatchSpec::SetIsUserMission(false);
  MatchSpec::SetIsVerifiedCompletable(false);
  MatchSpec::SetIsBossLevel(false);
  MatchSpec::SetIsBonusLevel(false);
  MatchSpec::SetBackgroundIndex(0);
  MatchSpec::SetStarScore(0, 1000);
  MatchSpec::SetStarScore(1, 2000);
  MatchSpec::SetStarScore(2, 3000);
  MatchSpec::SetRoundLogicGuid(kRoundLogicGuid);
  MatchSpec::SetRoundEnderGuid(kRoundEnderGuid);
  MatchSpec::SetTurnEnderGuid(kTurnEnderGuid);
  MatchSpec::SetLogicalRandomSeed(0);
  MatchSpec::SetInitialCommentary(XString(""));
  MatchSpec::SetInitialCameraPosition(XVector2f{0.0f, -50.0f});
  MatchSpec::SetInitialCameraZoom(static_cast<eCameraZoomType>(1));
  MatchSpec::SetInitialCameraAnimationPosition(XVector2f{0.0f, 0.0f});
  MatchSpec::SetInitialCameraAnimationZoom(static_cast<eCameraZoomType>(3));
  MatchSpec::SetInitialCameraAnimationCustomZoom(210.0f);
  MatchSpec::SetInitialCameraAnimationTime(5.0f);
  MatchSpec::SetCameraBufferTR(XVector2f{20.0f, 20.0f});
  MatchSpec::SetCameraBufferBL(XVector2f{20.0f, 20.0f});
  MatchSpec::SetBackgroundScale(XVector2f{1.0f, 1.0f});
  MatchSpec::SetBackgroundOffset(XVector2f{0.0f, 0.0f});
  MatchSpec::SetPlayerName(XString("Debug Player"));
  MatchSpec::SetRoundTimeMins(20);
  MatchSpec::SetHotSeatTimeSecs(5);
  MatchSpec::SetTurnTimeSecs(45);
  MatchSpec::SetNumCratesPerTurn(1);
  MatchSpec::SetCrateHealthValue(25);
  MatchSpec::SetCrateWeaponChance(25);
  MatchSpec::SetCrateUtilityChance(25);
  MatchSpec::SetCrateHealthChance(25);
  MatchSpec::SetCrateCogChance(25);
  MatchSpec::SetCrateVehicleChance(25);
  // The crate list names the first 35 kinds; every kind it names may drop.
  MatchSpec::ResetSchemeEquip();
  for (int32_t nEquip = 0; nEquip < EquipEnum::kEquip_Max; ++nEquip) MatchSpec::SetEquipCrateSpawn(nEquip, true);
  // As many alliances as teams are asked for, because SetUpDefaultTeam puts each team alone into
  // the alliance of its own index.
  MatchSpec::SetNumTeams(numTeams);
  MatchSpec::SetNumAlliances(numTeams);
  for (uint32_t t = 0; t < numTeams; ++t) SetUpDefaultTeam(t, zarnsPerTeam, false);
  MatchSpec::SetNumVehicles(numVehicles);
  for (uint32_t v = 0; v < numVehicles; ++v) {
    MatchSpec::SetVehicleID(v, kVehicle_Tank);
    MatchSpec::SetVehicleFacing(v, kFacing_Right);
    MatchSpec::SetVehicleHealth(v, 0);
    MatchSpec::SetVehicleMaxHealth(v, 0);
  }
  MatchSpec::SetIsNetworkGame(false);
  // Every field not named keeps the match specification's own default, and
  // the tree says so: a default set-up holds every value an editor row or a
  // tree item reads, as a set-up that was read does.
  QebPtr<Datum> pRepairs;
  MatchSpec::DebugRepair(pRepairs);
}

// The team index also serves as colour index and alliance index, so team 2 gets colour 2 and is
// the sole member of alliance 2, labelled "Alliance_2". MatchSpec must be open, and the team must
// lie below the count given to SetNumTeams, as in BuildDefault's loop.
void WE_MSLevelData::SetUpDefaultTeam(uint32_t team, uint32_t zarnsPerTeam, bool computerControlled) {
  MatchSpec::SetTeamZarnCount(team, zarnsPerTeam);
  MatchSpec::SetTeamTitle(team, false, XString("New Team"));
  MatchSpec::SetTeamColourIndex(team, team);
  MatchSpec::SetTeamSpeechBank(team, XString("ClassicMale"));
  MatchSpec::SetTeamGravestoneGID(team, XString(""));
  MatchSpec::SetTeamHeadAttachmentGID(team, XString(""));
  MatchSpec::SetTeamEyesAttachmentGID(team, XString(""));
  MatchSpec::SetTeamMouthAttachmentGID(team, XString(""));
  MatchSpec::SetTeamVictoryDanceAnim(team, XString(""));
  MatchSpec::SetTeamAICharacter(team, XString(computerControlled ? "Earthzarn" : ""));
  for (uint32_t c = 0; c < zarnsPerTeam; ++c) {
    char szTitle[32];
    // Titles count from 1 while the index counts from 0: creature 0 becomes "Zarn_1".
    std::snprintf(szTitle, sizeof(szTitle), "Zarn_%u", c + 1);
    MatchSpec::SetZarnTitle(team, c, false, XString(szTitle));
    MatchSpec::SetZarnPosition(team, c, XVector2f{1988.0f, 1637.0f});
    MatchSpec::SetZarnPlacementMode(team, c, kZarnPlacement_Default);
  }
  for (int32_t nEquip = 0; nEquip < EquipEnum::kEquip_Max; ++nEquip) MatchSpec::SetTeamEquip(team, nEquip, 10, 0);
  MatchSpec::SetNumAllianceTeams(team, 1);
  MatchSpec::SetAllianceTeam(team, 0, team);
  char szLabel[32];
  std::snprintf(szLabel, sizeof(szLabel), "Alliance_%u", team);
  MatchSpec::SetAllianceTitleLabel(team, XString(szLabel));
}

bool WE_MSLevelData::ResetToDefault() {
  if (!m_default) return false;
  // A deep copy keeps the default intact: edits to m_root would otherwise change m_default, and
  // the next reset would bring them back.
  m_root = m_default->Clone(true);
  return true;
}

// The tree goes into MatchSpec and a new one comes out, so the result has the shape ToDatum writes
// whatever pRead left out. The repair comes before the lock, while the match is still open for
// writing. The repair's report is not used, and a null result is left to the callers to check.
QebPtr<Datum> WE_MSLevelData::Normalise(Datum* pRead) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(pRead);
  QebPtr<Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
  QebPtr<Datum> pTree;
  MatchSpec::ToDatum(pTree);
  return pTree;
}

bool WE_MSLevelData::ReadFromJson(const Json::Value& value) {
  if (!value.isString()) return false;
  const std::string strText = value.asString();
  if (strText.empty()) return ResetToDefault();
  QebPtr<Datum> pRead = Datum::Parse("", strText.data(), strText.data() + strText.size());
  // Checked before Normalise, which would fill a foreign tree with defaults and make it look like
  // a valid set-up. A null tree from a failed parse is refused here as well.
  if (!IsSetUpTree(pRead.Get())) return false;
  QebPtr<Datum> pTree = Normalise(pRead.Get());
  if (!pTree) return false;
  m_root = pTree;
  return true;
}

bool WE_MSLevelData::WriteToJson(Json::Value& value) const {
  if (!m_root) return false;
  const XString text = m_root->ToText();
  value = Json::Value(std::string(text.c_str(), text.GetLength()));
  return true;
}

bool WE_MSLevelData::WriteText(XTextStream& out) const {
  if (!m_root) return false;
  m_root->Write(out);
  return true;
}

bool WE_MSLevelData::IsBinaryPath(const QString& path) {
  return path.endsWith(QStringLiteral(".bms"), Qt::CaseInsensitive);
}

QString WE_MSLevelData::TextTwinPath(const QString& path) {
  // Four characters, the length of ".bms", are cut in whatever case they were written: "Foo.BMS"
  // becomes "Foo.ms". Another name keeps its ending, so "Foo.dat" becomes "Foo.dat.ms".
  if (IsBinaryPath(path)) return path.left(path.size() - 4) + QStringLiteral(".ms");
  return path + QStringLiteral(".ms");
}

// Needs an alias in pszName that is already set, as LoadFromFile does. The bytes go through
// MatchSpec rather than Datum, and a null pointer stands for each kind of failure.
QebPtr<Datum> WE_MSLevelData::ReadBinaryFile(const char* pszName) const {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(pszName, bytes)) return QebPtr<Datum>();
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!pStream) return QebPtr<Datum>();
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  StreamReader reader;
  HRESULT hr = reader.Attach(pStream);
  if (SUCCEEDED(hr)) hr = MatchSpec::Deserialise(reader);
  // Reader and stream are let go before the result is tested, so a failed read takes the same way
  // out and releases the stream too.
  reader.Detach();
  pStream->Release();
  if (FAILED(hr)) return QebPtr<Datum>();
  QebPtr<Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  // Binary set-ups are the player's own missions; anything else is refused.
  if (!MatchSpec::GetIsUserMission()) return QebPtr<Datum>();
  QebPtr<Datum> pTree;
  MatchSpec::ToDatum(pTree);
  return pTree;
}

bool WE_MSLevelData::LoadFromFile(const QString& path) {
  std::string strFolder, strFile;
  if (!SplitPath(path, strFolder, strFile)) return false;
  const bool bBinary = IsBinaryPath(path);
  SetAlias("load_level", strFolder);
  const std::string strName = "load_level:/" + strFile;
  QebPtr<Datum> pTree;
  if (bBinary) {
    pTree = ReadBinaryFile(strName.c_str());
  } else if (QebPtr<Datum> pRead = Datum::Load(strName.c_str()); IsSetUpTree(pRead.Get())) {
    pTree = Normalise(pRead.Get());
  }
  // Removed before the result is looked at, so that neither outcome leaves the alias behind. The
  // state below, including the binary flag and "level", changes only after a successful read.
  RemoveAlias("load_level");
  if (!pTree) return false;
  m_binary = bBinary;
  SetAlias("level", strFolder);
  m_root = pTree;
  WE_WorldToolsHost::Log(20, kLevelDataLogSource, "Loaded match spec from file: %s", path.toUtf8().constData());
  return true;
}

// Overwrites MatchSpec with pTree and leaves it so. bytes is cleared at the start and filled only
// on success, so a caller never sees the content of an earlier call.
bool WE_MSLevelData::SerialiseSetUp(QebScript::Datum* pTree, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!pTree) return false;
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(pTree);
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  if (!pStream) return false;
  StreamWriter writer;
  HRESULT hr = writer.Attach(pStream, false);
  if (SUCCEEDED(hr)) hr = MatchSpec::Serialise(writer);
  writer.Detach();
  // The bytes are copied out after the writer has let go of the stream and before the stream is
  // released.
  if (SUCCEEDED(hr)) bytes = QebMemoryStreamBytes(pStream);
  pStream->Release();
  return SUCCEEDED(hr);
}

// Expects SaveToFile to have checked m_root and pointed "save_level" at the path's folder. The
// answer tells only whether the main file was written.
bool WE_MSLevelData::WriteFiles(const QString& path, bool bBinary) {
  std::string strFolder, strFile;
  if (!SplitPath(path, strFolder, strFile)) return false;
  const std::string strName = "save_level:/" + strFile;
  if (!bBinary) return WriteTextReplacing(strName, *m_root);
  // Must come before serialising, because ReadBinaryFile refuses a binary file that is not a user
  // mission. It changes the held tree itself, so the text twin and later text saves carry the mark
  // as well.
  MarkUserMission(m_root);
  std::vector<uint8_t> bytes;
  if (!SerialiseSetUp(m_root, bytes) ||
      !WriteFileReplacing(strName, bytes.data(), static_cast<uint32_t>(bytes.size())))
    return false;
  // The text twin beside it; the binary file stands whatever happens to it.
  std::string strTwinFolder, strTwinFile;
  const QString twin = TextTwinPath(path);
  if (!SplitPath(twin, strTwinFolder, strTwinFile) ||
      !WriteTextReplacing("save_level:/" + strTwinFile, *m_root))
    WE_WorldToolsHost::Log(30, kLevelDataLogSource, "Could not write the text twin of the match spec file: %s",
                           twin.toUtf8().constData());
  return true;
}

bool WE_MSLevelData::SaveToFile(const QString& path) {
  std::string strFolder, strFile;
  if (!m_root || !SplitPath(path, strFolder, strFile)) return false;
  const bool bBinary = IsBinaryPath(path);
  SetAlias("save_level", strFolder);
  const bool bWritten = WriteFiles(path, bBinary);
  RemoveAlias("save_level");
  if (!bWritten) return false;
  m_binary = bBinary;
  SetAlias("level", strFolder);
  WE_WorldToolsHost::Log(20, kLevelDataLogSource, "Saved match spec to file: %s", path.toUtf8().constData());
  return true;
}

// Without checkIndex, a slot beyond the count can be reached as long as the tree has it. The
// pointer refers to the node inside m_root, so changes made through it need no writing back.
QebPtr<Datum> WE_MSLevelData::GetListEntry(int index, const QString& listPath, bool checkIndex) const {
  if (listPath.isEmpty() || !m_root) return QebPtr<Datum>();
  const QByteArray path = listPath.toUtf8();
  Datum* pList = m_root->Find(path.constData());
  if (!pList || !pList->GetValueText() || std::string(pList->GetValueText()) != "List") return QebPtr<Datum>();
  if (checkIndex) {
    const Datum* pCount = pList->Find("Count.Value");
    uint32_t uCount = 0;
    if (!pCount || FAILED(pCount->GetValue().ToNumber(uCount))) return QebPtr<Datum>();
    // With a count of 3, indices 0 to 2 pass. The negative test comes first, since the cast would
    // turn -1 into a very large number.
    if (index < 0 || static_cast<uint32_t>(index) >= uCount) return QebPtr<Datum>();
  }
  char szSlot[24];
  std::snprintf(szSlot, sizeof(szSlot), "[%d]", index);
  return QebPtr<Datum>(pList->FindChild(szSlot));
}

QebPtr<Datum> WE_MSLevelData::FindListEntryByNameId(const QString& nameId, const QString& listPath) const {
  if (nameId.isEmpty() || listPath.isEmpty() || !m_root) return QebPtr<Datum>();
  const QByteArray path = listPath.toUtf8();
  Datum* pList = m_root->Find(path.constData());
  if (!pList || !pList->GetValueText() || std::string(pList->GetValueText()) != "List") return QebPtr<Datum>();
  const QByteArray wanted = nameId.toUtf8();
  // Walks the children in order rather than by "Count", so slots past the count are looked at too.
  // Names are compared exactly, with case.
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    Datum* pEntry = pList->GetChild(i);
    const char* pszKind = pEntry->GetValueText();
    if (pszKind && std::string(pszKind) == "Size") continue;
    const Datum* pName = pEntry->Find("NameId.Value");
    if (pName && pName->GetValueText() && wanted == pName->GetValueText()) return QebPtr<Datum>(pEntry);
  }
  return QebPtr<Datum>();
}

void WE_MSLevelData::MarkUserMission(Datum* pDatum) {
  if (!pDatum) return;
  Datum* pFlag = pDatum->Find("m_Match.IsUserMission.Value");
  if (!pFlag) return;
  QebScript::Token token;
  token.Set(QebScript::kToken_Ident, "true");
  pFlag->SetValue(token);
}

std::string WE_MSLevelData::FixedText(float f) {
  char sz[64];
  // to_chars ignores the process locale, so the decimal sign is a point: 1.5 gives "1.500000". The
  // buffer is large enough for the biggest float, which takes 39 digits, a sign, the point and 6
  // decimals, 47 characters.
  const auto result = std::to_chars(sz, sz + sizeof(sz), static_cast<double>(f), std::chars_format::fixed, 6);
  return result.ec == std::errc() ? std::string(sz, result.ptr) : std::string("0.000000");
}

bool WE_MSLevelData::SetPosition(Datum* pDatum, float x, float y) {
  if (!pDatum) return false;
  Datum* pX = pDatum->Find("Position.Value.X");
  Datum* pY = pDatum->Find("Position.Value.Y");
  // Both nodes are found before either is written, so an entry never ends up with a new X and an
  // old Y.
  if (!pX || !pY) return false;
  QebScript::Token token;
  const std::string strX = FixedText(x);
  token.Set(QebScript::kToken_Real, strX.c_str());
  pX->SetValue(token);
  const std::string strY = FixedText(y);
  token.Set(QebScript::kToken_Real, strY.c_str());
  pY->SetValue(token);
  MarkModified();
  return true;
}

void WE_MSLevelData::MarkModified() { WE_WorldToolsHost::MarkWorldChanged(); }
