/*
 * Builds a resource-description script as a tree of Datum nodes and dumps it to a file. WriteTo
 * empties the shared root, adds the header, the info block and, for a level, the level block, then
 * dumps the result. The block writers all append to that same root and write no file themselves.
 * The asset id ties the blocks together, as it forms both their names and the path alias.
 */
#include "editor/UDFWriter.h"

#include "qeb/qebscript/DatumAccess.h"

using QebScript::Datum;

namespace {

// The cast picks the text overload of Insert; a bare nullptr would not say which pointer type is
// meant. The node carries no value of its own and serves as a parent for others.
Datum* Block(Datum* pParent, const char* pszName) {
  return pParent->Insert(pszName, static_cast<const char*>(nullptr));
}

Datum* Text(Datum* pParent, const char* pszName, const std::string& text) {
  return QebScript::InsertText(pParent, pszName, text.c_str());
}

// Ids are 64-bit, so they are stored as decimal text, which keeps every digit:
// 18446744073709551615 comes out whole.
std::string Decimal(uint64_t uValue) { return std::to_string(uValue); }

std::string ArchiveAlias(const std::string& assetId) { return "UGCPath_" + assetId; }

}  // namespace

UDFWriter::UDFWriter() {
  // The Datum system has to be up before the first node is created.
  Datum::InitSystem();
  m_pUDFScriptWriter = new Datum();
}

UDFWriter::~UDFWriter() {
  // The tree is released before the Datum system shuts down, the reverse of the constructor's
  // order.
  m_pUDFScriptWriter = nullptr;
  Datum::ShutdownSystem();
}

// Only the double quote is refused; empty text and line breaks pass.
bool UDFWriter::IsWritableText(const std::string& text) { return text.find('"') == std::string::npos; }

HRESULT UDFWriter::Write(const std::string& title, const std::string& description,
                         const std::string& entryName, int32_t iKind, const std::string& assetId,
                         uint64_t uOwnerId) {
  return WriteTo(kScriptPath, title, description, entryName, iKind, assetId, uOwnerId);
}

HRESULT UDFWriter::WriteTo(const char* pszPath, const std::string& title, const std::string& description,
                           const std::string& entryName, int32_t iKind, const std::string& assetId,
                           uint64_t uOwnerId) {
  if (!m_pUDFScriptWriter) return E_FAIL;
  // All four texts are checked before the tree is touched, so a refused call leaves both the
  // previous tree and the file as they were.
  if (!IsWritableText(title) || !IsWritableText(description) || !IsWritableText(entryName) ||
      !IsWritableText(assetId))
    return E_INVALIDARG;
  Datum* pRoot = m_pUDFScriptWriter.Get();
  // The root is reused between calls. Without this, a second write would carry the first one's
  // blocks too; it also drops any gravestone, speech or store block added before.
  pRoot->RemoveAllChildren();
  pRoot->SetName("UGCResourceGroup");
  Datum* pHeader = Block(pRoot, "Header");
  Datum* pPaths = Block(pHeader, "Paths");
  Text(pPaths, "RootMappedPath", ArchiveAlias(assetId));
  Text(pPaths, "DataZip", "");
  Text(pPaths, "ZipMappedPath", "");
  Text(pHeader, "Translations", "");
  QebScript::InsertNumber(pHeader, "Version", 0u);
  WriteInfoBlock(title, description, assetId, uOwnerId);
  // Other kinds get the header and info block only, and their entry name is checked but not
  // written.
  if (iKind == kKind_Level) WriteLevelBlock(entryName, assetId);
  return pRoot->Dump(pszPath);
}

void UDFWriter::WriteInfoBlock(const std::string& title, const std::string& description,
                               const std::string& assetId, uint64_t uOwnerId) {
  Datum* pInfo = Block(m_pUDFScriptWriter.Get(), ("UGCInfo_" + assetId).c_str());
  Text(pInfo, "Type", "UGC");
  Text(pInfo, "AssetGID", assetId);
  Text(pInfo, "PFileID_t", "");
  QebScript::InsertNumber(pInfo, "PFileVer_t", 1u);
  Text(pInfo, "Title", title);
  Text(pInfo, "Description", description);
  Text(pInfo, "OwnerID", Decimal(uOwnerId));
}

// For asset id 42 the block is "Level_42" and its path is "UGCPath_42:/", which uses the alias
// that the header declares as RootMappedPath.
void UDFWriter::WriteLevelBlock(const std::string& entryName, const std::string& assetId) {
  Datum* pLevel = Block(m_pUDFScriptWriter.Get(), ("Level_" + assetId).c_str());
  Text(pLevel, "Type", "UGCMission");
  Datum* pMission = Block(pLevel, "Mission");
  Text(pMission, "Name", entryName);
  Text(pMission, "MappedPath", ArchiveAlias(assetId) + ":/");
}

// Appends to the root in memory and dumps nothing. The outer block carries the type, while the
// nested one holds the stone's own data, with the offset one level deeper.
void UDFWriter::WriteGravestoneBlock(const std::string& id, const std::string& resource,
                                     const std::string& mappedPath, float fScale, float fX, float fY,
                                     float fZ) {
  Datum* pBlock = Block(m_pUDFScriptWriter.Get(), ("Gravestone_" + id).c_str());
  Text(pBlock, "Type", "GraveStone");
  Datum* pStone = Block(pBlock, "Gravestone");
  Text(pStone, "Name", "FEText.G01.Name");
  Text(pStone, "Desc", "FEText.G01.Desc");
  Text(pStone, "Resource", resource);
  Text(pStone, "MappedPath", mappedPath);
  QebScript::InsertFloat(pStone, "FEScaleMultiplier", fScale);
  Datum* pOffset = Block(pStone, "FEOffset");
  QebScript::InsertFloat(pOffset, "x", fX);
  QebScript::InsertFloat(pOffset, "y", fY);
  QebScript::InsertFloat(pOffset, "z", fZ);
}

void UDFWriter::WriteSpeechBlock(const std::string& id) {
  Datum* pBlock = Block(m_pUDFScriptWriter.Get(), ("Speech_" + id).c_str());
  Text(pBlock, "Type", "Speech");
  Datum* pSpeech = Block(pBlock, "Speech");
  for (const char* pszName : {"Name", "Desc", "SpeechBankName", "SoundGroup"}) Text(pSpeech, pszName, "TEST");
}

// The block is named by the record's title, not its id. The file, handle and owner ids go in as
// decimal text, while times, visibility and sizes go in as numbers.
void UDFWriter::WriteStoreRecordBlock(const StoreRecord& record) {
  Datum* pBlock = Block(m_pUDFScriptWriter.Get(), ("UGCSteam_" + record.Title).c_str());
  Text(pBlock, "Type", "UGC");
  Text(pBlock, "PFileID_t", Decimal(record.uPublishedFileId));
  QebScript::InsertNumber(pBlock, "PFileVer_t", 1u);
  Text(pBlock, "UGCHandle_t", Decimal(record.uFile));
  Text(pBlock, "UGCPreviewHandle_t", Decimal(record.uPreviewFile));
  Text(pBlock, "Title", record.Title);
  Text(pBlock, "Description", record.Description);
  Text(pBlock, "OwnerID", Decimal(record.uOwner));
  QebScript::InsertNumber(pBlock, "Created", record.uCreated);
  QebScript::InsertNumber(pBlock, "Updated", record.uUpdated);
  QebScript::InsertNumber(pBlock, "Visibility", record.uVisibility);
  QebScript::InsertNumber(pBlock, "FileSize", record.uFileSize);
  QebScript::InsertNumber(pBlock, "PreviewFileSize", record.uPreviewFileSize);
  Text(pBlock, "URL", record.URL);
}
