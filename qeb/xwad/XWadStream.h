// A read-only stream over one packed file of a mounted WAD archive.
//
// It shares the archive's open file and seeks before every read. It holds
// a link that the archive cuts when it resets: a stream that outlives its
// mount answers E_FAIL for Read, Seek and Stat and never touches the
// archive's freed nodes.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XWadArchive;
struct XWadArchiveLink;
class XWadNode;

class XWadStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XWadStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  XWadStream() = default;
  ~XWadStream() override = default;

  // Binds the stream to a node of an open archive, at the node's first byte.
  bool Attach(XWadArchive* pArchive, XWadNode* pNode);

  // Up to uSize bytes of the packed file: S_OK when all came, 0x90000001
  // for a shorter read (the end of the file), E_FAIL when the archive's
  // file fails ("Problem Reading from Stream [path]") or is gone.
  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  // Origins 0 and 1 clamp into the packed file; origin 2 outside it answers
  // 0x90000003 and stays; other origins 0x90000002. The previous position
  // is counted from the packed file's start.
  HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) override;
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  // The packed size, the node's name and kind 2.
  HRESULT Stat(XStreamStats* pStats) override;
  // A WAD stream: its node may be read.
  bool QueryFlag() override { return true; }

  // The node while the archive is mounted, else null.
  XWadNode* GetNode() const;
  uint32_t GetNodeSize() const;
  XWadArchive* GetArchive() const;

 private:
  std::shared_ptr<XWadArchiveLink> m_pLink;
  XWadNode* m_pNode = nullptr;
  uint32_t m_uPosition = 0;  // absolute, between the node's first byte and its end
};
