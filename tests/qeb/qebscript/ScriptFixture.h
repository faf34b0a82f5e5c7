// Shared helpers of the script runtime tests: readers and writers over
// memory, the spool's messages, and a fixture that starts and stops the
// script system around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/qeb/qebscript/ChunkAssembler.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"

class IXMemoryMappedStream;

namespace QebScriptTest {

// A StreamReader attached to a copy of the bytes.
class MemoryReader {
 public:
  explicit MemoryReader(const std::vector<uint8_t>& bytes);
  ~MemoryReader();
  StreamReader& Get() { return m_Reader; }
  HRESULT AttachResult() const { return m_hrAttach; }

 private:
  StreamReader m_Reader;
  HRESULT m_hrAttach;
};

// A StreamWriter over a growing memory stream.
class MemoryWriter {
 public:
  explicit MemoryWriter(bool bSwap = false);
  ~MemoryWriter();
  StreamWriter& Get() { return m_Writer; }
  std::vector<uint8_t> Bytes() const;

 private:
  IXMemoryMappedStream* m_pStream;
  StreamWriter m_Writer;
};

// The recorded spool messages.
std::vector<std::string> SpoolMessages();
bool SpoolHas(const std::string& text);
// Every message joined, for failure output.
std::string SpoolDump();
// Empties the spool (which must be started).
void ClearSpool();

// Starts the script system with the system natives registered; stops it
// again after the test.
class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a chunk built by the assembler under the name.
  HRESULT LoadChunk(const char* pszName, const ChunkAssembler& a, bool bSwap = false);
};

// Starts the spool only (for tests of values, stacks and stores).
class SpoolFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace QebScriptTest
