/*
 * Packs assets with a describing script into a zip archive, and publishes or updates items through
 * a store client. Initialise prepares the workspace folder and starts the client; after that
 * Update must be called regularly, since it pumps the client's callbacks, advances the storage
 * handler and turns the handler's state into the answer of the one waiting operation. CreateAsset
 * works at once and reports through its return value and the last-error text, while PublishContent
 * and UpdateContent answer through a callback. The handler refers to the client, so it is made
 * after it and destroyed before it.
 */
#include "editor/WE_UGCManager.h"

#include <QUuid>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "editor/UDFWriter.h"
#include "editor/WE_WorldToolsHost.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XTigerHash.h"
#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XZipManager.h"
#include "sys/base/SysProcess.h"

using Workshop::UGCStorageHandler;

namespace {

// A static inside a function is built on first use, so a factory can be set even during the
// start-up of other static objects. The GUID source below works the same way.
WE_UGCManager::ClientFactory& Factory() {
  static WE_UGCManager::ClientFactory c_Factory;
  return c_Factory;
}

WE_UGCManager::GuidSource& Guids() {
  static WE_UGCManager::GuidSource c_Source;
  return c_Source;
}

// The store as a program without a store client has it: never started.
class AbsentStoreClient final : public Workshop::UGCStoreClient {
 public:
  // Stands in so that the manager's client is never null and can be called without tests. As Init
  // fails, Update neither asks it whether it runs nor pumps it.
  bool Init() override { return false; }
  bool IsRunning() override { return false; }
  void RunCallbacks() override {}
  void Shutdown() override {}
  Workshop::UGCRemoteStorage* RemoteStorage() override { return nullptr; }
  Workshop::UGCCallResults& CallResults() override { return m_Results; }
  // CreateAsset writes this id into the script, so packing also works without a store, with 0 as
  // the user.
  uint64_t GetUserId() override { return 0; }

 private:
  Workshop::UGCCallResults m_Results;
};

// The parameter must be unsigned: as negative signed chars, the bytes of UTF-8 sequences from 0x80
// up would pass the first test and be taken for control characters.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A path below the root that names no folder above it.
bool StaysBelow(const std::string& rest) {
  if (rest.empty()) return false;
  size_t uStart = 0;
  // The <= matters for a trailing slash: for "a/" the second pass starts at 2, the size, finds an
  // empty part and refuses the path. With < it would be accepted.
  while (uStart <= rest.size()) {
    const size_t uEnd = rest.find('/', uStart);
    const std::string part =
        rest.substr(uStart, uEnd == std::string::npos ? std::string::npos : uEnd - uStart);
    if (part.empty() || part == "." || part == "..") return false;
    if (uEnd == std::string::npos) break;
    uStart = uEnd + 1;
  }
  for (unsigned char c : rest) {
    // A backslash can separate folders on the host and a colon can introduce a drive or a storage
    // alias, so either could lead out of the root despite the check by parts.
    if (IsControl(c) || c == '\\' || c == ':') return false;
  }
  return true;
}

// At most uBytes bytes of the text, not splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t uBytes) {
  if (text.size() <= uBytes) return text;
  // text[uCut] is the first byte to be dropped. While that is a continuation byte the cut would
  // split a character, so it moves back: with a limit of 16 and a two-byte character at 15 and 16,
  // the cut ends at 15.
  size_t uCut = uBytes;
  while (uCut > 0 && (static_cast<unsigned char>(text[uCut]) & 0xC0) == 0x80) --uCut;
  return text.substr(0, uCut);
}

bool WriteHostFile(const std::string& path, const uint8_t* pData, size_t uSize) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  if (uSize) file.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uSize));
  // Closed before the test, because buffered data may fail to reach the disk only at this point;
  // the stream's state then includes that error.
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

// Read in the manager's constructor, so it must be set before the manager is made; an existing
// manager keeps its client.
void WE_UGCManager::SetStoreClientFactory(ClientFactory factory) { Factory() = std::move(factory); }
bool WE_UGCManager::HasStoreClientFactory() { return static_cast<bool>(Factory()); }
void WE_UGCManager::SetGuidSource(GuidSource source) { Guids() = std::move(source); }

// Takes the GUID from the set source, or a random one if none is set, and brings either to the
// same form: "{ab-1}" becomes "AB1". A full GUID leaves 32 digits.
std::string WE_UGCManager::MakeGuidName() {
  std::string text = Guids() ? Guids()() : QUuid::createUuid().toString().toStdString();
  std::string name;
  for (char c : text) {
    if (c == '{' || c == '-' || c == '}') continue;
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

// Hashes the name and reads the first eight digest bytes with the lowest byte first. A digest
// starting 01 02 and then six zero bytes gives 0x201 and the text "201". Leading zeros are not
// written, so the length varies up to 16 digits.
std::string WE_UGCManager::AssetIdOf(const std::string& guidName) {
  XTigerHash hash;
  hash.Update(guidName.data(), static_cast<uint32_t>(guidName.size()));
  const uint8_t* pDigest = hash.Finalise();
  uint64_t uId = 0;
  for (int i = 7; i >= 0; --i) uId = (uId << 8) | pDigest[i];
  char text[24];
  snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(uId));
  return text;
}

// Makes a title usable as a plain file name: "My: Map" becomes "MyMap", and "Map...1" becomes
// "Map.1". A title of which nothing remains becomes "Level", so the result is never empty.
std::string WE_UGCManager::SafeAssetName(const std::string& title) {
  std::string name;
  for (size_t i = 0; i < title.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(title[i]);
    if (c == ' ' || c == '/' || c == '\\' || c == ':' || IsControl(c)) continue;
    name += static_cast<char>(c);
  }
  // Dropped until none is left: removing one may join two dots.
  for (size_t uAt; (uAt = name.find("..")) != std::string::npos;) name.erase(uAt, 2);
  return name.empty() ? std::string("Level") : name;
}

std::string WE_UGCManager::WorkspaceHostFolder() {
  std::string folder;
  // An empty result means that there is no user folder; Initialise then goes on without a
  // workspace.
  if (!sys::GetUserDataFolder("zarns", folder)) return std::string();
  return folder + "/" + kWorkspaceFolder;
}

WE_UGCManager::WE_UGCManager() : WE_UGCManager(nullptr) {}

WE_UGCManager::WE_UGCManager(std::unique_ptr<Workshop::UGCStoreClient> client)
    : m_pClient(std::move(client)) {
  // A client passed in wins over the factory. The factory may itself return null, so the absent
  // client is chosen by a second test and not by an else.
  if (!m_pClient && Factory()) m_pClient = Factory()();
  if (!m_pClient) m_pClient = std::make_unique<AbsentStoreClient>();
  m_pStorage = std::make_unique<UGCStorageHandler>(*m_pClient);
}

WE_UGCManager::~WE_UGCManager() {
  // The handler's items and call results go before the client they wait on.
  m_pStorage.reset();
  Shutdown();
}

void WE_UGCManager::Initialise() {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  const std::string folder = WorkspaceHostFolder();
  if (pStorage && !folder.empty()) {
    // The error code overload keeps a failure from throwing; whether the workspace can be used is
    // recorded from the alias registration alone.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    m_bAliasRegistered = SUCCEEDED(pStorage->AddAlias(kWorkspaceAlias, folder.c_str(), nullptr));
  } else {
    WE_WorldToolsHost::Log(30, "WE_UGCManager",
                           "The user has no data folder: there is no workshop workspace");
  }
  // Initialise may be called again: a client that has started is not started twice, while one that
  // failed gets another try. A failed start returns before any listing.
  if (!m_bStoreInitialised) {
    if (!m_pClient->Init()) return;
    m_bStoreInitialised = true;
  }
  m_bStoreRunning = m_pClient->IsRunning();
  WE_WorldToolsHost::Log(20, "WE_UGCManager", IsReady() ? "The store is ready: the user's published items are listed"
                                                        : "The store is not running: nothing can be published");
  StartListing();
}

void WE_UGCManager::StartListing() {
  // Both Initialise and Update come here; the flag lets only the first call with a ready store set
  // up the handler.
  if (!IsReady() || m_bListed) return;
  m_bListed = true;
  m_pStorage->Initialise();
  m_pStorage->Enumerate(0);
}

void WE_UGCManager::Update() {
  ++m_uUpdates;
  if (m_bStoreInitialised) {
    // Asked on every pass, so a store that comes up or goes away after Initialise is noticed.
    m_bStoreRunning = m_pClient->IsRunning();
    // Callbacks run before the handler's step and the state test below, so a result that arrives
    // in this pass can also be answered in it.
    if (m_bStoreRunning) m_pClient->RunCallbacks();
    // Nothing waits on the handler before its first listing.
    if (!m_bListed && IsReady() && !m_PendingResult) {
      WE_WorldToolsHost::Log(20, "WE_UGCManager", "The store is ready: the user's published items are listed");
      StartListing();
    }
  }
  m_pStorage->RunPendingStep();
  if (!m_PendingResult) return;
  // Reached only while a callback waits. Three states end the wait as a success, four as a
  // failure, and five leave it open for a later pass.
  switch (m_pStorage->GetState()) {
    case 3:
    case 10:
    case 13:
      Complete(true);
      return;
    case 2:
    case 8:
    case 11:
    case 14:
      Complete(false);
      return;
    case 1:
    case 6:
    case 7:
    case 9:
    case 12:
      return;  // still under way
    default:
      // 0, 4 and 5 are states that nothing waits in, and anything outside
      // the table is lost: the wait ends as a failure rather than for ever.
      QEB_ASSERT(!"[WE_UGCManager::Update] Ended up in an unexpected state while waiting to publish!");
      Complete(false);
      return;
  }
}

void WE_UGCManager::Complete(bool bSucceeded) {
  // Dropped before the call: the handler may start the next operation.
  std::function<void(bool)> onResult = std::move(m_PendingResult);
  // A moved-from std::function is not guaranteed to be empty, and Update uses its emptiness to
  // tell whether something waits, so it is cleared explicitly.
  m_PendingResult = nullptr;
  onResult(bSucceeded);
}

// May be called more than once: the client is shut down only after a successful Init, and the
// destructor's call then does nothing further. Clearing the flag lets a later Initialise start the
// client again.
void WE_UGCManager::Shutdown() {
  if (m_bStoreInitialised) m_pClient->Shutdown();
  m_bStoreInitialised = false;
  m_bStoreRunning = false;
}

// Returns false so that CreateAsset can log, record and leave in one statement. The text is
// copied, as callers may pass a local buffer, and logged through "%s" so that a percent sign in a
// file extension is not read as a format.
bool WE_UGCManager::Fail(const char* pszError) {
  m_LastError = pszError;
  WE_WorldToolsHost::Log(40, "WE_UGCManager::CreateAsset", "%s", pszError);
  return false;
}

// Copies the bytes unchanged without parsing them; a source of fewer than two bytes is refused.
bool WE_UGCManager::ResaveBinaryAsset(const std::string& sourceHost, const std::string& destinationHost) {
  std::vector<uint8_t> data;
  if (!UGCStorageHandler::ReadLocalFile(sourceHost.c_str(), data) || data.size() < 2) return false;
  return WriteHostFile(destinationHost, data.data(), data.size());
}

bool WE_UGCManager::ConvertMatchSpecToBinary(const std::string& source, const std::string& destination) {
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(source.c_str());
  if (!pTree) return false;
  // The tree reaches Serialise through state shared inside MatchSpec, as no object is handed over,
  // so no other spec may be loaded between the two calls.
  MatchSpec::LoadLockedFromDatum(pTree.Get());
  // The binary form into the destination itself (MatchSpec::SaveBinary
  // would write "<name>.lef" and "<name>.bef" beside it).
  StreamWriter writer;
  HRESULT hr = writer.Open(destination.c_str(), false);
  if (SUCCEEDED(hr)) hr = MatchSpec::Serialise(writer);
  // Done on failure too; hr keeps the first error of opening or writing.
  writer.Detach();
  return SUCCEEDED(hr);
}

// Packs each file under a new unique name by way of a temporary copy, then adds the script last,
// because it names the last packed entry. The root is joined to names without a separator, so it
// must end with its own. Any failure ends the whole run.
bool WE_UGCManager::CreateAsset(const std::string& assetName, const std::string& title,
                                const std::string& description, int32_t iKind,
                                const std::vector<std::string>& files, const std::string& root) {
  m_LastError.clear();
  m_LastAssetId.clear();
  m_LastEntryName.clear();
  // The archive is a plain file of the root's folder.
  if (assetName.empty() || assetName.find("..") != std::string::npos || !StaysBelow(assetName) ||
      assetName.find('/') != std::string::npos)
    return Fail("Invalid asset name.");
  if (!UDFWriter::IsWritableText(title) || !UDFWriter::IsWritableText(description))
    return Fail("Titles and descriptions may not hold double quotes.");
  // Names and texts have been checked by now, so bad input is refused before an archive file is
  // created.
  const std::string archiveHost = QebHostPathOf((root + assetName).c_str());
  if (archiveHost.empty()) return Fail("Failed to create the archive.");
  QebPtr<IXZipMaker> pMaker;
  {
    IXZipMaker* pMade = nullptr;
    if (FAILED(XZipManager::GetInstance()->CreateZip(archiveHost.c_str(), &pMade)) || !pMade)
      return Fail("Failed to create the archive.");
    pMaker.Attach(pMade);
  }
  // The cast is unchecked and relies on CreateZip making an XZipMaker.
  auto* pArchive = static_cast<XZipMaker*>(pMaker.Get());

  for (const std::string& filePath : files) {
    // Every packed file lies below the root.
    if (filePath.compare(0, root.size(), root) != 0 || !StaysBelow(filePath.substr(root.size())))
      return Fail("Invalid asset path.");
    const size_t uSlash = filePath.rfind('/');
    if (uSlash == std::string::npos || uSlash < 1) return Fail("Invalid asset path.");
    std::string folder = filePath.substr(0, uSlash + 1);
    std::string fileName = filePath.substr(uSlash + 1);
    std::string sourcePath = filePath;
    // Splits at the last dot: "a.b.ms" has the base "a.b" and the extension ".ms". The comparisons
    // below are case-sensitive.
    const size_t uDot = fileName.rfind('.');
    std::string extension = uDot == std::string::npos ? std::string() : fileName.substr(uDot);
    enum { kBaked, kConvert, kResave } eKind;
    if (extension.size() >= 3 && extension.compare(extension.size() - 3, 3, "bkw") == 0) {
      eKind = kBaked;
    } else if (extension == ".ms") {
      eKind = kConvert;
      // The entry holds the converted form, so its name must carry the binary extension and not
      // that of the source.
      extension = ".bms";
    } else if (extension == ".bms") {
      eKind = kResave;
    } else {
      char text[300];
      // The fixed part has 19 characters and the extension is cut to 200 bytes, so the message
      // fits the buffer with its end mark.
      snprintf(text, sizeof text, "Unknown file type: %s", CutUtf8(extension, 200).c_str());
      return Fail(text);
    }
    // The cut to 16 bytes keeps entry names short: with the underscore and at most 16 hex digits
    // they reach 33, within the limit of 36 tested below. The extension is not counted.
    const std::string base = CutUtf8(uDot == std::string::npos ? fileName : fileName.substr(0, uDot), 16);
    // A new id for each file keeps two files of the same base apart in the archive, and keeps the
    // temporary copy from taking the name of its source.
    const std::string assetId = AssetIdOf(MakeGuidName());
    if (base.size() + 1 + assetId.size() > 36)
      return Fail("The asset's filename is too long. Try resaving it with a shorter filename.");
    const std::string entryName = base + "_" + assetId + extension;
    const std::string temporaryHost = QebHostPathOf((folder + entryName).c_str());
    const std::string sourceHost = QebHostPathOf(sourcePath.c_str());
    if (eKind == kConvert) {
      // The conversion takes storage paths, while the re-save below takes host paths; the two
      // kinds must not be mixed up.
      if (temporaryHost.empty() || !ConvertMatchSpecToBinary(sourcePath, folder + entryName))
        return Fail("Failed to convert to binary matchspec.");
    } else if (temporaryHost.empty() || sourceHost.empty() || !ResaveBinaryAsset(sourceHost, temporaryHost)) {
      return Fail("Failed to re-save the binary asset.");
    }
    std::error_code ec;
    IXStream* pEntry = nullptr;
    if (FAILED(pArchive->OpenStream(entryName.c_str(), kOpen_Write, &pEntry)) || !pEntry) {
      std::filesystem::remove(temporaryHost, ec);
      return Fail("Failed to open archive.");
    }
    std::vector<uint8_t> data;
    const bool bRead = UGCStorageHandler::ReadLocalFile(temporaryHost.c_str(), data);
    // Removed before the read result is tested, so the temporary copy goes in both cases; from
    // here on the bytes exist only in memory.
    std::filesystem::remove(temporaryHost, ec);
    if (!bRead) {
      pEntry->Release();
      return Fail("Can't archive. Failed to read the source asset.");
    }
    uint32_t uWritten = 0;
    // A short write counts as a failure even if the call itself succeeds. An empty file skips the
    // write and becomes an empty entry.
    if (!data.empty() && (FAILED(pEntry->Write(data.data(), static_cast<uint32_t>(data.size()), &uWritten)) ||
                          uWritten != data.size())) {
      pEntry->Release();
      return Fail("Failed to write the source asset to the archive.");
    }
    // The stream is released before its entry is closed, and the entry is closed before the next
    // one is opened; the script entry below keeps the same order.
    pEntry->Release();
    pArchive->CloseEntry();
    // Overwritten for each file, so the script describes the last one; with an empty file list
    // both stay empty.
    m_LastAssetId = assetId;
    m_LastEntryName = entryName;
  }

  {
    // The block ends the writer's life before its script is read back from the disk below.
    UDFWriter writer;
    if (FAILED(
            writer.Write(title, description, m_LastEntryName, iKind, m_LastAssetId, m_pClient->GetUserId())))
      return Fail("Failed while making the UDF file.");
  }
  std::vector<uint8_t> script;
  const std::string scriptHost = QebHostPathOf(UDFWriter::kScriptPath);
  IXStream* pEntry = nullptr;
  if (FAILED(pArchive->OpenStream(kScriptEntry, kOpen_Write, &pEntry)) || !pEntry)
    return Fail("Failed to add the UDF file the the archive.");
  uint32_t uWritten = 0;
  const bool bWritten =
      UGCStorageHandler::ReadLocalFile(scriptHost.c_str(), script) &&
      (script.empty() ||
       (SUCCEEDED(pEntry->Write(script.data(), static_cast<uint32_t>(script.size()), &uWritten)) &&
        uWritten == script.size()));
  pEntry->Release();
  if (!bWritten) return Fail("Failed to write the UDF file.");
  pArchive->CloseEntry();
  // The archive counts as made only if closing succeeds, so this result must not be ignored.
  if (FAILED(pArchive->Close())) return Fail("Failed to create the archive.");
  return true;
}

// A started operation leaves its callback for Update to answer; one that did not start is answered
// with false here, before the caller gets its return value. There is one slot, so a new start
// replaces a callback still waiting. An empty callback is allowed and means that nobody is told.
bool WE_UGCManager::StartResult(bool bStarted, std::function<void(bool)> onResult) {
  if (bStarted) {
    m_PendingResult = std::move(onResult);
  } else if (onResult) {
    onResult(false);
  }
  return bStarted;
}

bool WE_UGCManager::PublishContent(const Workshop::UGCPublishRequest& request,
                                   const std::string& /*fileName*/, const std::string& assetPath,
                                   const std::string& previewPath, std::function<void(bool)> onResult) {
  // The handler is not asked at all unless the store is ready; that case ends like a refused
  // start, with false to the callback.
  const bool bStarted = IsReady() && m_pStorage->Publish(request, assetPath.c_str(), previewPath.c_str());
  return StartResult(bStarted, std::move(onResult));
}

bool WE_UGCManager::UpdateContent(uint64_t uPublishedFileId, const Workshop::UGCPublishRequest& request,
                                  const std::vector<int>& kinds, const std::string& assetPath,
                                  const std::string& previewPath, std::function<void(bool)> onResult) {
  const bool bStarted = IsReady() && m_pStorage->Update(uPublishedFileId, request, kinds, assetPath.c_str(),
                                                        previewPath.c_str());
  return StartResult(bStarted, std::move(onResult));
}
