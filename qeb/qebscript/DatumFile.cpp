// Reading and writing script data files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Lexer.h"
#include "qeb/qebscript/ScriptLock.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTextStream.h"
#include "sys/base/SysFile.h"

namespace QebScript {

namespace {

// Parses script text into a tree of Datum nodes and writes such a tree back as text. Loading
// narrows step by step: the path form opens the file, the stream form reads it into memory, Parse
// starts a Lexer on the bytes, and LoadStatement calls itself for nested statements. Any failure
// on the way yields an empty pointer, never a partial tree. Writing runs through the WriteNode
// template, which Write, and through it Dump, uses with a text stream and ToText with a string.
// Loading by path also records, per thread, the host file and the reason of the last failure.
constexpr const char* kExpectedIdent =
    "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected an identifier in '%s' (line %d)\n";
constexpr const char* kExpectedEquals = "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '=' in '%s' (line %d)\n";
constexpr const char* kExpectedBrace = "QebScript::Datum::Load : *** FAILURE ***\n\t...Expected '{' in '%s' (%d)\n";
constexpr const char* kOutOfMemory = "QebScript::Datum::Load : *** FAILURE ***\n\t...Out of memory\n";
constexpr uint32_t kReadChunk = 64 * 1024;
constexpr const char* kTooDeep =
    "QebScript::Datum::Load : *** FAILURE ***\n\t...Statements nested too deeply in '%s' (line %d)\n";

// Turns a failed allocation into null, so the parser can report it and return a result code like
// its other errors.
Datum* NewNode() {
  try {
    return new Datum();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Collects the written text in an XTextStream.
struct TextSink {
  XTextStream& out;
  void Put(const char* psz) { out << psz; }
};

}  // namespace

HRESULT Datum::Load(Lexer& lexer) { return LoadStatement(lexer, 0); }

// Expects the lexer to stand on the name and, on success, leaves it on the token after the
// statement; the recursion and the block loop rely on this. After a failure the node may be partly
// filled, so the caller has to drop it.
HRESULT Datum::LoadStatement(Lexer& lexer, int32_t nDepth) {
  ScriptLockGuard guard(GetLock());

  // 1. The name.
  lexer.GetToken(m_Name);
  if (lexer.GetKind() != kToken_Ident) {
    Spool::Report(kSpool_Failure, kExpectedIdent, lexer.GetSourceText(), lexer.GetLine());
    return E_FAIL;
  }
  // Bounds the recursion, and with it the stack that nested input can use. Depth counts from 0 and
  // dotted names count too: with a limit of 3, a.b.c would load and the d of a.b.c.d would be
  // refused.
  if (nDepth >= kMaxNesting) {
    Spool::Report(kSpool_Failure, kTooDeep, lexer.GetSourceText(), lexer.GetLine());
    return E_FAIL;
  }

  // 2. Where it came from.
  lexer.GetSource(m_Source);
  // Taken before Next moves on, so that the node records the line of its name and not that of a
  // later token.
  m_nLine = lexer.GetLine();
  HRESULT hr = lexer.Next();
  if (FAILED(hr)) return hr;

  // 3. name ;
  if (lexer.IsChar(';')) return lexer.Next();

  // 4. name . statement
  if (lexer.IsChar('.')) {
    // "a.b = 1;" makes a node a without a value and with one child b. The child's statement
    // consumes the ';', so the parent returns without looking for one.
    hr = lexer.Next();
    if (FAILED(hr)) return hr;
    Datum* child = NewNode();
    if (!child) {
      Spool::Report(kSpool_Failure, kOutOfMemory);
      return E_FAIL;
    }
    // The lock is held: the child's first reference is taken directly and
    // handed to the child list on success.
    child->m_nRefs = 1;
    hr = child->LoadStatement(lexer, nDepth + 1);
    if (FAILED(hr)) {
      child->Release();
      return hr;
    }
    // Appended only once complete, so the list never holds a child that failed to load; such a
    // child is released above instead.
    m_Children.Append(child);
    return S_OK;
  }

  // 5. name = ...
  if (!lexer.IsChar('=')) {
    Spool::Report(kSpool_Failure, kExpectedEquals, lexer.GetSourceText(), lexer.GetLine());
    return E_FAIL;
  }

  // 6. name = value ; | name = value { ... } | name = { ... }
  hr = lexer.Next();
  if (FAILED(hr)) return hr;
  if (!lexer.IsChar('{')) {
    lexer.GetToken(m_Value);
    hr = lexer.Next();
    if (FAILED(hr)) return hr;
    // "size = 4;" ends here, while "size = 4 { ... }" goes on to the block and keeps both the
    // value and the children.
    if (lexer.IsChar(';')) return lexer.Next();
    if (!lexer.IsChar('{')) {
      Spool::Report(kSpool_Failure, kExpectedBrace, lexer.GetSourceText(), lexer.GetLine());
      return E_FAIL;
    }
  }

  // 7. The block.
  hr = lexer.Next();
  if (FAILED(hr)) return hr;
  for (;;) {
    // An empty block is accepted, and no ';' is expected after the brace. Other endings come from
    // the child: if the next token is not an identifier, its LoadStatement fails and stops the
    // loop.
    if (lexer.IsChar('}')) {
      hr = lexer.Next();
      return FAILED(hr) ? hr : S_OK;
    }
    Datum* child = NewNode();
    if (!child) {
      Spool::Report(kSpool_Failure, kOutOfMemory);
      return E_FAIL;
    }
    child->m_nRefs = 1;
    hr = child->LoadStatement(lexer, nDepth + 1);
    if (FAILED(hr)) {
      child->Release();
      return hr;
    }
    m_Children.Append(child);
  }
}

QebPtr<Datum> Datum::Parse(const char* pszName, const char* pBegin, const char* pEnd) {
  Lexer lexer;
  if (FAILED(lexer.Start(pszName, pBegin, pEnd))) return QebPtr<Datum>();
  Datum* root = NewNode();
  if (!root) {
    Spool::Report(kSpool_Failure, kOutOfMemory);
    return QebPtr<Datum>();
  }
  // Takes ownership before loading starts, so the return on failure also frees the root and the
  // children read so far.
  QebPtr<Datum> result(root);
  if (FAILED(root->Load(lexer))) return QebPtr<Datum>();
  return result;
}

QebPtr<Datum> Datum::Load(const char* pszName, IXStream* pStream) {
  if (!pszName) pszName = "";
  XStreamStats stats;
  if (!pStream || FAILED(pStream->Stat(&stats))) {
    Spool::Report(kSpool_Failure, "QebScript::Datum::Load : *** FAILURE ***\n\t...couldn't stat stream '%s'\n", pszName);
    return QebPtr<Datum>();
  }
  // Read in chunks as the bytes arrive, so that the allocation follows what
  // the stream delivers and not only the size it claims. Script data is
  // hand-written text: more than the cap is refused, whatever the stream
  // claimed, before more is allocated for it.
  const uint32_t size = stats.uSize;
  std::string text;
  text.reserve(size < kReadChunk ? size : kReadChunk);
  while (text.size() < size) {
    const size_t have = text.size();
    // A size of 150000 is read as 65536, 65536 and 18928 bytes if the stream delivers in full.
    // After a short read the next turn continues from what has arrived.
    const uint32_t want = uint32_t(std::min<size_t>(kReadChunk, size - have));
    text.resize(have + want);
    uint32_t got = 0;
    const HRESULT hr = pStream->Read(&text[have], want, &got);
    if (FAILED(hr)) return QebPtr<Datum>();
    // Cuts off the part of the chunk that was not filled. The clamp to want keeps a larger
    // reported count from lengthening the text.
    text.resize(have + (got > want ? want : got));
    if (got == 0) break;  // the data ends before the size given
    // Tested after each chunk, so the buffer exceeds the cap by one chunk at most.
    if (text.size() > kMaxTextFileSize) {
      Spool::Report(kSpool_Failure,
                    "QebScript::Datum::Load : *** FAILURE ***\n\t...'%s' is too large (more than %u bytes)\n",
                    pszName, kMaxTextFileSize);
      return QebPtr<Datum>();
    }
  }
  return Parse(pszName, text.data(), text.data() + text.size());
}

namespace {
// One pair per thread, so loads on other threads do not overwrite it. Only the path form of Load
// sets and clears these strings; the stream form leaves them alone.
thread_local std::string t_strDatumLastLoadFailure;
thread_local std::string t_strDatumLastLoadHost;
}  // namespace

XString Datum::GetLastLoadFailure() { return XString(t_strDatumLastLoadFailure.c_str()); }
XString Datum::GetLastLoadHostPath() { return XString(t_strDatumLastLoadHost.c_str()); }

QebPtr<Datum> Datum::Load(const char* pszPath) {
  t_strDatumLastLoadFailure.clear();
  t_strDatumLastLoadHost.clear();
  // The reader's messages name the file as the caller gave it; the program's
  // log gets one line that adds the host file tried and why it failed.
  Spool::HoldForwarding();
  // Cleared before Open, so that a reason found afterwards belongs to this attempt and not to an
  // earlier file.
  sys::ClearLastDataFileFailure();
  XFile file;
  if (!pszPath || FAILED(file.Open(pszPath, kOpen_Read))) {
    Spool::Report(kSpool_Failure, "QebScript::Datum::Load : *** FAILURE ***\n\t...couldn't open file '%s'\n",
                  pszPath ? pszPath : "");
    const sys::DataFileFailure& rWhy = sys::GetLastDataFileFailure();
    // Ends the hold begun above and collects the held text. Both branches must do this before they
    // forward their own line.
    std::string strLine = Spool::ReleaseForwarding().c_str();
    if (!rWhy.strPath.empty())
      strLine += " (" + rWhy.strPath + ": " + sys::DescribeDataFileError(rWhy.eError) + ")";
    t_strDatumLastLoadFailure = strLine;
    Spool::Forward(kSpool_Failure, strLine.c_str());
    return QebPtr<Datum>();
  }
  XStreamStats stats;
  std::string strHost;
  // The host path only enriches the log, so a failed Stat is tolerated and leaves it empty.
  if (SUCCEEDED(file.Stat(&stats)) && stats.pszName != nullptr) strHost = sys::AbsoluteHostPath(stats.pszName);
  t_strDatumLastLoadHost = strHost;
  QebPtr<Datum> pResult = Load(pszPath, &file);
  std::string strLine = Spool::ReleaseForwarding().c_str();
  if (!pResult) {
    // Some failures, such as a failed Read, return without a report; this line makes sure the log
    // still gets one.
    if (strLine.empty()) strLine = std::string("QebScript::Datum::Load : *** FAILURE *** couldn't read '") + pszPath + "'";
    if (!strHost.empty()) strLine += " (file " + strHost + ")";
    t_strDatumLastLoadFailure = strLine;
    Spool::Forward(kSpool_Failure, strLine.c_str());
  } else if (!strLine.empty()) {
    // The load succeeded but something was reported on the way: it is passed on as a warning, and
    // the stored failure stays empty.
    Spool::Forward(kSpool_Warning, strLine.c_str());
  }
  return pResult;
}

template <typename Sink>
void Datum::WriteNode(Sink& sink, int32_t nDepth, WriteCallback pfnCallback, XTextStream* pStream) const {
  for (int32_t i = 0; i < nDepth; ++i) sink.Put("    ");
  sink.Put(m_Name.GetText());
  if (!m_Value.IsEmpty()) {
    if (m_Value.GetType() == kToken_Text) {
      sink.Put(" = \"");
      sink.Put(m_Value.GetText());
      sink.Put("\"");
    } else {
      sink.Put(" = ");
      sink.Put(m_Value.GetText());
    }
  }
  // Runs before the ';' or the block, so its output lands on the line of the name. It writes to
  // pStream directly, so pStream must be the sink's own destination for the order to hold.
  if (pfnCallback && pStream) pfnCallback(this, *pStream, nDepth);
  if (m_Children.GetCount() == 0) {
    sink.Put(";\r\n");
    return;
  }
  // The parser wants '=' before '{', so a node without a value gets it here; one with a value has
  // it already.
  if (m_Value.IsEmpty()) sink.Put(" =");
  sink.Put("\r\n");
  for (int32_t i = 0; i < nDepth; ++i) sink.Put("    ");
  sink.Put("{\r\n");
  for (Datum** c = m_Children.m_Head; c != m_Children.m_Tail; ++c) (*c)->WriteNode(sink, nDepth + 1, pfnCallback, pStream);
  for (int32_t i = 0; i < nDepth; ++i) sink.Put("    ");
  sink.Put("}\r\n");
}

void Datum::Write(XTextStream& out, WriteCallback pfnCallback) const {
  // Held for the whole walk, so the callback runs under the lock as well.
  ScriptLockGuard guard(GetLock());
  TextSink sink{out};
  WriteNode(sink, 0, pfnCallback, &out);
}

XString Datum::ToText() const {
  // Built in a growing buffer: the engine string grows to fit exactly and
  // would copy the whole text on every append.
  struct StringSink {
    std::string text;
    void Put(const char* psz) { text += psz; }
  } sink;
  {
    // The inner scope releases the lock before the text is copied into the result.
    ScriptLockGuard guard(GetLock());
    WriteNode(sink, 0, nullptr, nullptr);
  }
  return XString(sink.text.data(), uint32_t(sink.text.size()));
}

HRESULT Datum::Dump(const char* pszPath, WriteCallback pfnCallback) const {
  if (!pszPath) pszPath = "";
  // The tree is written to memory first, so that a short write to the file
  // is seen and reported instead of leaving a cut file behind as success.
  XLocalMemoryStream text;
  {
    // The scope ends the text stream before its data is used, and the lock taken in Write is
    // released before the file is opened.
    XTextStream out(&text);
    Write(out, pfnCallback);
  }
  XFile file;
  HRESULT hr = file.Open(pszPath, kOpen_Write);
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Datum::Dump : *** FAILURE ***\n\t...couldn't open file '%s'\n", pszPath);
    return hr;
  }
  uint32_t written = 0;
  const uint32_t length = text.GetDataSize();
  hr = length ? file.Write(text.GetData(), length, &written) : S_OK;
  if (SUCCEEDED(hr) && written != length) hr = E_FAIL;
  if (SUCCEEDED(hr)) {
    HRESULT flushed = file.Flush();
    // A stream that does not implement Flush is not a failure; other flush errors are.
    if (FAILED(flushed) && flushed != E_NOTIMPL) hr = flushed;
  }
  if (FAILED(hr)) {
    // The result of this Close is ignored, so that the caller gets the first error.
    file.Close();
    Spool::Report(kSpool_Failure, "QebScript::Datum::Dump : *** FAILURE ***\n\t...couldn't write file '%s'\n", pszPath);
    return hr;
  }
  // Checked as well, since an error in writing may only show when the file is closed.
  hr = file.Close();
  if (FAILED(hr)) {
    Spool::Report(kSpool_Failure, "QebScript::Datum::Dump : *** FAILURE ***\n\t...couldn't close file '%s'\n", pszPath);
    return hr;
  }
  return S_OK;
}

}  // namespace QebScript
