/*
 * Runs the level's event sequences and moves them to and from JSON text. Sequences sit in one
 * vector of owning pointers, which stepping, rewinding, drawing and writing walk from front to
 * back. Both binary and library-JSON input end in the node-based SerialiserIn, which calls
 * Initialise and so drops the previous level before it reads. The stream helpers at the top let a
 * block be checked against the bytes present and, where the stream is in memory, parsed without an
 * intermediate buffer.
 */
#include "common/eventsystem/ES_System.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_DebugTextTarget.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XUID.h"

namespace ES_SystemState {

ES_System* c_pTheInstance = nullptr;
ES_System::BoolOptionQuery g_pfnBoolOption = nullptr;
constexpr const char* kSourceFile = "ES_System";
// Bytes read from a stream at a time, so that memory grows only with bytes
// that are really there.
constexpr uint32_t kReadChunk = 64u * 1024u;

// The bytes left in the stream, when it can tell.
bool BytesLeft(IXSequentialStream* pStream, uint32_t& uLeft) {
  IXStream* pSeekable = nullptr;
  if (FAILED(pStream->QueryInterface(IID_IXStream, reinterpret_cast<void**>(&pSeekable))) || !pSeekable)
    return false;
  XStreamStats stats;
  uint32_t uPosition = 0;
  // Seeking by 0 from the current place only asks for the position. A position past the size
  // counts as unknown, since the subtraction would wrap; with size 100 and position 40, uLeft
  // becomes 60. When the answer is false, uLeft is not written.
  const bool bKnown = SUCCEEDED(pSeekable->Stat(&stats)) &&
                      SUCCEEDED(pSeekable->Seek(0, XSTREAM_SEEK_CUR, &uPosition)) && uPosition <= stats.uSize;
  if (bKnown) uLeft = stats.uSize - uPosition;
  pSeekable->Release();
  return bKnown;
}

// The next uSize bytes of a stream held in memory, read in place: the stream
// moves past them as a read would. Null, with the stream where it was, for
// other streams and when fewer bytes are left.
const char* ReadInPlace(IXSequentialStream* pStream, uint32_t uSize) {
  IXMemoryMappedStream* pMapped = nullptr;
  if (FAILED(pStream->QueryInterface(IID_IXMemoryMappedStream, reinterpret_cast<void**>(&pMapped))) || !pMapped)
    return nullptr;
  const char* pText = nullptr;
  XStreamBuffer buffer;
  XStreamStats stats;
  uint32_t uPosition = 0;
  // The order matters: uPosition is checked against the size before it is subtracted, and the Seek
  // that moves the stream comes last, so a failed check leaves the position alone for the chunked
  // read to start from. The 0x7fffffff bound is there because Seek takes a signed 32-bit offset.
  // The pointer returned lies in the stream's own buffer and is not the caller's to free.
  if (SUCCEEDED(pMapped->GetBuffer(&buffer)) && buffer.pData && SUCCEEDED(pMapped->Stat(&stats)) &&
      SUCCEEDED(pMapped->Seek(0, XSTREAM_SEEK_CUR, &uPosition)) && stats.uSize <= buffer.uCapacity &&
      uPosition <= stats.uSize && uSize <= stats.uSize - uPosition && uSize <= 0x7fffffffu &&
      SUCCEEDED(pMapped->Seek(static_cast<int32_t>(uSize), XSTREAM_SEEK_CUR, nullptr)))
    pText = reinterpret_cast<const char*>(buffer.pData) + uPosition;
  pMapped->Release();
  return pText;
}

// A short read counts as failure, though the bytes it did get are already consumed from the
// stream.
bool ReadExactly(IXSequentialStream* pStream, void* pOut, uint32_t uSize) {
  uint32_t uRead = 0;
  return SUCCEEDED(pStream->Read(pOut, uSize, &uRead)) && uRead == uSize;
}

}  // namespace ES_SystemState

ES_System* ES_System::GetInstance() {
  using ES_SystemState::c_pTheInstance;
  if (!c_pTheInstance) c_pTheInstance = new ES_System;
  if (!c_pTheInstance) QebAssertFailed(ES_SystemState::kSourceFile, __LINE__, "c_pTheInstance");
  return c_pTheInstance;
}

void ES_System::DestroyInstance() {
  // Gone before it is taken apart: the functions it deletes look for it.
  ES_System* pInstance = ES_SystemState::c_pTheInstance;
  ES_SystemState::c_pTheInstance = nullptr;
  delete pInstance;
}

ES_System* ES_System::PeekInstance() { return ES_SystemState::c_pTheInstance; }

void ES_System::SetBoolOptionQuery(BoolOptionQuery pfnQuery) { ES_SystemState::g_pfnBoolOption = pfnQuery; }

ES_System::ES_System() : m_SequenceUIDs(std::make_unique<XUID>()) {}

// The sequences (and the functions they own) go before the object registry
// and the function registry they may still reach.
ES_System::~ES_System() { m_EventSequences.clear(); }

bool ES_System::Initialise() {
  // Clearing first makes this callable at any time, and it leaves the running flag false if the
  // pool cannot be set up below.
  Clear();
  bool bDebug = false;
  // Without a query, or when the option cannot be read, the display flag keeps its earlier value,
  // because Clear does not touch it.
  if (ES_SystemState::g_pfnBoolOption && ES_SystemState::g_pfnBoolOption("?ESDebug", bDebug))
    m_bDebugDisplay = bDebug;
  if (!m_SequenceUIDs->Initialise(kMaxSequences, false)) {
    WSRML_InternalError("Cannot initialise the World System --> SceneGraph Issue");
    return false;
  }
  WS_System::GetInstance();
  // The pools and the function families are named by registered types.
  XID_TypeIDSystem::GetInstance();
  m_EntityManager.Initialise();
  // The function catalogue survives Clear, so a second level load must not register it again.
  if (!m_AvatarRegistry.IsRegistered()) m_AvatarRegistry.Initialise();
  m_bInitialised = true;
  return true;
}

void ES_System::Clear() {
  // The debug display, its target, the update flag and the function catalogue are kept across a
  // clear.
  m_EventSequences.clear();
  m_EntityManager.ResetPools();
  m_SequenceUIDs->Free();
  m_bInitialised = false;
  m_bSuspended = false;
}

bool ES_System::Shutdown() {
  if (m_bInitialised) m_SequenceUIDs->Free();
  return true;
}

void ES_System::ResetSequences() {
  for (const auto& pSequence : m_EventSequences) pSequence->Reset();
}

bool ES_System::Update(float fLogicalTime, int32_t iEventType) {
  if (m_bSuspended) return true;
  // The loop holds iterators into the vector, so a sequence must not add or remove sequences while
  // it is being stepped.
  for (const auto& pSequence : m_EventSequences) pSequence->Update(fLogicalTime, iEventType, m_bUpdateEnabled);
  return true;
}

bool ES_System::Rewind(float fLogicalTime) {
  // Unlike Update, this also runs while the system is suspended.
  for (const auto& pSequence : m_EventSequences) pSequence->Rewind(fLogicalTime);
  return true;
}

void ES_System::RenderDebug() {
  if (m_bDebugDisplay && m_pDebugTarget) RenderDebug(*m_pDebugTarget);
}

void ES_System::RenderDebug(ES_DebugTextTarget& rTarget) {
  // Tested again here because this overload is public and can be called without the other one.
  if (!m_bDebugDisplay) return;
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float fWidth = 0.0f;
  float fHeight = 0.0f;
  rTarget.GetDisplaySize(fWidth, fHeight);
  // Coordinates are measured from the centre of the display, with rows going down as fY falls. A
  // 1920 by 1080 target puts the first row at (-910, 490) and the second at (-910, 450).
  const float fX = -fWidth / 2.0f + 50.0f;
  float fY = fHeight / 2.0f - 50.0f;
  for (const auto& pSequence : m_EventSequences) {
    XString strText = pSequence->GetName();
    strText += "     -    ";
    rTarget.ResetFont();
    rTarget.QueueText(fX, fY, kWhite, strText.c_str());
    // The status starts 20 units after the measured end of the name, so names of different lengths
    // do not run into it.
    pSequence->RenderDebug(fX + rTarget.GetTextWidth(strText.c_str()) + 20.0f, fY, rTarget);
    fY -= 40.0f;
  }
}

ES_EventSequence* ES_System::AddSequence(const XString& strName) {
  auto pSequence = std::make_unique<ES_EventSequence>(strName);
  uint16_t uIndex = 0;
  // A capacity of 0 stands for a pool that was never set up or has been released.
  const bool bPool = m_SequenceUIDs->GetCapacity() != 0;
  if (!bPool) QebAssertFailed(ES_SystemState::kSourceFile, __LINE__, "uid.IsInitialised()");
  if (bPool) {
    const int32_t iIndex = m_SequenceUIDs->AllocateUniqueID();
    if (iIndex <= 0) QebAssertFailed(ES_SystemState::kSourceFile, __LINE__, "theIndex != XIDIndexNULL");
    // Index 0 means no object, so an allocation result of 0 or below leaves the sequence without a
    // usable id.
    if (iIndex > 0) uIndex = static_cast<uint16_t>(iIndex);
  }
  pSequence->SetID(XID(ES_Types::ES_TYPE_EVENT_SEQUENCE, uIndex));
  m_EventSequences.push_back(std::move(pSequence));
  // The vector owns the sequence. The pointer survives growth of the vector, since only the owning
  // pointers move, but dies with removal, Clear or the next load.
  return m_EventSequences.back().get();
}

void ES_System::RemoveSequence(const XString& strName) {
  for (uint32_t i = 0; i < m_EventSequences.size(); ++i) {
    // The comparison is case-sensitive. Returning after the first match also matters because the
    // erase shifts the later positions.
    if (std::strcmp(m_EventSequences[i]->GetName(), strName.c_str()) != 0) continue;
    RemoveSequenceAt(i);
    return;
  }
}

void ES_System::RemoveSequenceAt(uint32_t uPosition) {
  if (uPosition >= m_EventSequences.size()) return;
  const auto it = m_EventSequences.begin() + uPosition;
  const bool bPool = m_SequenceUIDs->GetCapacity() != 0;
  if (!bPool) QebAssertFailed(ES_SystemState::kSourceFile, __LINE__, "uid.IsInitialised()");
  // The id is read and released before the erase, which destroys the sequence holding it. Index 0
  // is skipped because AddSequence gives it when the pool supplied nothing.
  const uint16_t uIndex = (*it)->GetID().GetIndex();
  if (bPool && uIndex != 0) m_SequenceUIDs->FreeUniqueID(uIndex);
  m_EventSequences.erase(it);
}

std::unique_ptr<ES_BaseFunction> ES_System::CreateFunction(uint16_t uFamilyType, uint16_t uIndex) {
  return m_AvatarRegistry.CreateFunction(uFamilyType, uIndex);
}

std::vector<ES_FunctionEntry> ES_System::GetFunctionEntries(uint16_t uFamilyType) const {
  std::vector<ES_FunctionEntry> entries;
  for (const ES_FunctionEntry& entry : m_AvatarRegistry.GetFunctions(uFamilyType)) {
    // The earliest entry of a repeated index wins: indexes 3, 1, 3 are collected as 3, 1 and then
    // sorted to 1, 3.
    const bool bSeen = std::any_of(entries.begin(), entries.end(),
                                   [&entry](const ES_FunctionEntry& e) { return e.m_Index == entry.m_Index; });
    if (!bSeen) entries.push_back(entry);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ES_FunctionEntry& a, const ES_FunctionEntry& b) { return a.m_Index < b.m_Index; });
  return entries;
}

ES_EventSequence* ES_System::GetSequence(uint32_t uPosition) const {
  if (uPosition >= m_EventSequences.size()) {
    QebAssertFailed(ES_SystemState::kSourceFile, __LINE__, "seqIndex < m_EventSequences.size()");
    return nullptr;
  }
  return m_EventSequences[uPosition].get();
}

bool ES_System::SerialiserOut(Json::Value& v) const {
  Json::Value r;
  r["EventSequencesCount"] = static_cast<Json::Int>(m_EventSequences.size());
  char szKey[32];
  for (size_t i = 0; i < m_EventSequences.size(); ++i) {
    Json::Value s;
    m_EventSequences[i]->SerialiserOut(s);
    // Set after the sequence has written itself, so this name replaces a "Name" the sequence may
    // have put there.
    s["Name"] = m_EventSequences[i]->GetName();
    std::snprintf(szKey, sizeof(szKey), "EventSequence[%d]", static_cast<int32_t>(i));
    r[szKey] = s;
  }
  // Replaces only this member; whatever else the caller has in v stays.
  v["ES_System"] = r;
  return true;
}

bool ES_System::SerialiserIn(const Json::Value& v) {
  ES_JsonDocument document;
  // Converting to the tree keeps one reading routine for both forms, at the price of copying all
  // of v.
  document.Assign(v);
  return SerialiserIn(document.GetRoot());
}

bool ES_System::SerialiserIn(const ES_JsonDocument::Node& v) {
  Initialise();
  // A missing block gives the null node, whose members are null too, so the count falls to 0 and
  // the result is an empty system.
  const ES_JsonDocument::Node& r = v.GetMember("ES_System");
  // No more sequences than the sequence pool can name.
  const uint32_t uCount = std::min(r.GetMember("EventSequencesCount").AsU32(0), kMaxSequences);
  const std::vector<const ES_JsonDocument::Node*> sequences = r.GetIndexedMembers("EventSequence", uCount);
  char szKey[32];
  for (uint32_t i = 0; i < uCount; ++i) {
    std::snprintf(szKey, sizeof(szKey), "EventSequence[%d]", static_cast<int32_t>(i));
    // A missing or malformed entry is the null node and still makes a sequence, so positions keep
    // matching the indexes in the text.
    const ES_JsonDocument::Node& s = *sequences[i];
    // Names are C strings: a name cut short by a NUL byte is judged as cut.
    const std::string strStored = s.GetMember("Name").AsString("");
    const char* pszName = strStored.c_str();
    // An unnamed entry takes its key as its name, such as "EventSequence[2]" for the third one.
    if (pszName[0] == '\0' || std::strcmp(pszName, XIDBase::kNotDefined) == 0) pszName = szKey;
    auto pSequence = std::make_unique<ES_EventSequence>(XString(pszName));
    pSequence->SerialiserIn(s);
    m_EventSequences.push_back(std::move(pSequence));
  }
  return true;
}

bool ES_System::SerialiseOutBinary(IXSequentialStream* pStream) const {
  if (!pStream) return false;
  Json::Value root;
  SerialiserOut(root);
  const std::string strText = Json::FastWriter().write(root);
  if (strText.size() >= 0xffffffffu) {
    QebAssertFailed(ES_SystemState::kSourceFile, __LINE__,
                    "(jsonString.size())<0xffffffff && \"number does not fit in 32 bits\"");
    return false;
  }
  const uint32_t uLength = static_cast<uint32_t>(strText.size());
  // Split by shifts so the byte order does not depend on the machine: a length of 0x1234 is stored
  // as 34 12 00 00.
  const uint8_t abLength[4] = {static_cast<uint8_t>(uLength), static_cast<uint8_t>(uLength >> 8),
                               static_cast<uint8_t>(uLength >> 16), static_cast<uint8_t>(uLength >> 24)};
  uint32_t uWritten = 0;
  if (FAILED(pStream->Write(abLength, 4, &uWritten)) || uWritten != 4) return false;
  if (FAILED(pStream->Write(strText.data(), uLength, &uWritten)) || uWritten != uLength) return false;
  return true;
}

bool ES_System::SerialiseInBinary(IXSequentialStream* pStream) {
  using namespace ES_SystemState;
  if (!pStream) return false;
  uint8_t abLength[4];
  if (!ReadExactly(pStream, abLength, 4)) return false;
  const uint32_t uLength = static_cast<uint32_t>(abLength[0]) | (static_cast<uint32_t>(abLength[1]) << 8) |
                           (static_cast<uint32_t>(abLength[2]) << 16) | (static_cast<uint32_t>(abLength[3]) << 24);
  // Never written (the text ends with a line feed): reads as no scripts.
  if (uLength == 0) return SerialiserIn(Json::Value());
  uint32_t uLeft = 0;
  // When the stream cannot tell its remaining bytes, only the fixed limit applies here and a short
  // block is caught by the chunked read.
  if (uLength > kMaxBinaryText || (BytesLeft(pStream, uLeft) && uLength > uLeft)) {
    QebPrintf("ES_System: the event-system block claims %u bytes, more than it holds; not read\n", uLength);
    return false;
  }
  // A stream held in memory is read where it lies (the document takes its
  // own copy of the text); others are read out a chunk at a time.
  std::string strText;
  const char* pText = ReadInPlace(pStream, uLength);
  // Skipped when the text was found in place. Otherwise 150000 bytes arrive as 65536, 65536 and
  // 18928.
  while (!pText && strText.size() < uLength) {
    const uint32_t uChunk = std::min<uint32_t>(kReadChunk, uLength - static_cast<uint32_t>(strText.size()));
    const size_t uOld = strText.size();
    strText.resize(uOld + uChunk);
    if (!ReadExactly(pStream, &strText[uOld], uChunk)) {
      QebPrintf("ES_System: the event-system block ends after %u of its %u bytes; not read\n",
                static_cast<uint32_t>(uOld), uLength);
      return false;
    }
  }
  // Taken only after the loop, because each resize may move the string's storage.
  if (!pText) pText = strText.data();
  // The final byte, the line feed, is left out.
  ES_JsonDocument document;
  try {
    std::string strErrors;
    // The length is at least 1 here, zero having returned earlier, so leaving out the last byte
    // cannot go below the start. A failed parse leaves a null root, and the read below then clears
    // the old level and adds nothing.
    if (!document.Parse(pText, pText + uLength - 1, strErrors))
      QebPrintf("ES_System: the event-system text does not parse, the level has no scripts: %s\n",
                strErrors.c_str());
  } catch (const std::exception&) {
    // Nesting beyond the reader's limit: as unparsable text.
    document.Assign(Json::Value());
  }
  return SerialiserIn(document.GetRoot());
}
