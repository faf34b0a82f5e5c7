/*
 * Implements the helpers over two pieces of shared state, the spool and the script system's start
 * count. The fixtures pair each start with a stop, and the reader and writer classes tie a memory
 * stream's references to their own lifetime.
 */
#include "tests/qeb/qebscript/ScriptFixture.h"

#include "qeb/qebscript/Spool.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/XString.h"

namespace QebScriptTest {

MemoryReader::MemoryReader(const std::vector<uint8_t>& bytes) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), uint32_t(bytes.size()));
  m_hrAttach = m_Reader.Attach(pStream);
  // The creating reference is given up here, so the reader's hold keeps the stream until the
  // destructor detaches it.
  pStream->Release();
}

MemoryReader::~MemoryReader() { m_Reader.Detach(); }

MemoryWriter::MemoryWriter(bool bSwap) : m_pStream(QebCreateMemoryStream(false)) { m_Writer.Attach(m_pStream, bSwap); }

MemoryWriter::~MemoryWriter() {
  // The writer lets go first, while the stream is still there.
  m_Writer.Detach();
  m_pStream->Release();
}

std::vector<uint8_t> MemoryWriter::Bytes() const {
  XStreamBuffer buffer{};
  m_pStream->GetBuffer(&buffer);
  XStreamStats stats;
  m_pStream->Stat(&stats);
  const auto* p = static_cast<const uint8_t*>(buffer.pData);
  // The result is a copy, so it outlives the writer and its stream.
  return std::vector<uint8_t>(p, p + stats.uSize);
}

std::vector<std::string> SpoolMessages() {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < QebScript::Spool::GetCount(); ++i) out.emplace_back(QebScript::Spool::Get(i).c_str());
  return out;
}

bool SpoolHas(const std::string& text) {
  for (const std::string& m : SpoolMessages())
    if (m.find(text) != std::string::npos) return true;
  return false;
}

std::string SpoolDump() {
  std::string all;
  for (const std::string& m : SpoolMessages()) all += m;
  return all;
}

void ClearSpool() {
  // Messages go only when the last open start is stopped, so this empties the spool only if
  // exactly one start is open.
  QebScript::Spool::Stop();
  QebScript::Spool::Start();
}

void ScriptFixture::SetUp() {
  // Another count means that an earlier test left the system up, and its state would leak into
  // this one.
  ASSERT_EQ(QebScript::GetStartCount(), 0u);
  ASSERT_EQ(QebScript::Initialise(&QebScript::RegisterSystemNatives), S_OK);
}

void ScriptFixture::TearDown() {
  QebScript::Shutdown(&QebScript::UnregisterSystemNatives);
  EXPECT_EQ(QebScript::GetStartCount(), 0u);
}

HRESULT ScriptFixture::LoadChunk(const char* pszName, const ChunkAssembler& a, bool bSwap) {
  MemoryReader reader(a.Build(bSwap));
  return QebScript::Load(pszName, reader.Get());
}

void SpoolFixture::SetUp() { QebScript::Spool::Start(); }

void SpoolFixture::TearDown() { QebScript::Spool::Stop(); }

}  // namespace QebScriptTest
