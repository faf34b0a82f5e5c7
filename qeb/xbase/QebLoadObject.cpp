// Object-file loading through the root object manager's services.
#include <atomic>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XLog.h"

namespace {

// Engine object files are read with the binary object reader unless another
// reader is installed.
std::atomic<QebObjectGraphReader> s_pfnReader{&QebReadBinaryObjectGraph};

// Reads one object graph from the stream, through a buffered stream unless
// buffering is off.
HRESULT ReadGraph(IXStream* pStream, bool bBuffered, IXUnknown** ppOut, QebLoadProgressCallback pfnProgress) {
  QebObjectGraphReader pfnReader = s_pfnReader.load();
  if (pfnReader == nullptr) return E_NOTIMPL;  // no object-stream reader is installed
  QebPtr<IXStream> pSource = pStream;
  if (bBuffered) {
    QebPtr<XBufferedStream> pBuffer = XBufferedStream::Create();
    if (pBuffer == nullptr) return E_OUTOFMEMORY;
    pBuffer->SetStream(pStream);
    pSource = pBuffer.Get();
  }
  return pfnReader(pSource, ppOut, pfnProgress);
}

}  // namespace

QebObjectGraphReader QebSetObjectGraphReader(QebObjectGraphReader pfnReader) { return s_pfnReader.exchange(pfnReader); }

HRESULT QebLoadObject(const char* pszFileName, IXUnknown** ppOut, QebLoadProgressCallback pfnProgress) {
  if (ppOut == nullptr) return E_POINTER;
  *ppOut = nullptr;
  if (pszFileName == nullptr) return E_INVALIDARG;
  const bool bQuiet = QebGetQuietFileFailureDepth() > 0;

  XFile file;
  HRESULT hr = file.Open(pszFileName, kOpen_Read);
  if (FAILED(hr)) {
    if (!bQuiet) QebDebugPrintf(0, "QebLoadObject: failed to open file '%s'!\n", pszFileName);
    return hr;
  }
  if (pfnProgress != nullptr) pfnProgress();

  int iBuffering = -1;
  QebConfigGetInt("QEB.FileBuffering", &iBuffering);
  hr = ReadGraph(file.GetStream(), iBuffering != 0, ppOut, pfnProgress);
  file.Close();
  if (FAILED(hr) && !bQuiet) QebDebugPrintf(0, "QebLoadObject: ReadObject failed on file '%s'!\n", pszFileName);
  return hr;
}

HRESULT QebLoadObjectFromMemory(const void* pData, uint32_t uLength, IXUnknown** ppOut) {
  if (ppOut == nullptr) return E_POINTER;
  *ppOut = nullptr;
  if (pData == nullptr && uLength != 0) return E_INVALIDARG;
  // The reader only reads: the caller's bytes are not changed.
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateStaticStream(const_cast<void*>(pData), uLength));
  if (pMemory == nullptr) return E_OUTOFMEMORY;
  return ReadGraph(pMemory, true, ppOut, nullptr);
}
