/*
 * Exercises the ring buffer through its IXDataBuffer interface: capacity limits, resizing,
 * contents that wrap round the end of the array, and short transfers. Writes and reads report both
 * a status and a byte count, and the tests check the two together because a partial transfer still
 * moves data. The last test creates the buffer by class id through Qebmo and follows the class's
 * instance count.
 */
#include "qeb/xbase/XCircularBuffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace {

// Yields a null pointer if either the creation or the interface query fails. On success the
// reference gained by QueryInterface belongs to the returned pointer.
QebPtr<IXDataBuffer> NewBuffer() {
  QebPtr<IXDataBuffer> p;
  IXUnknown* pObject = XCircularBuffer::c_class.CreateInstance();
  if (pObject != nullptr) pObject->QueryInterface(IID_IXDataBuffer, p.GetVoidAddressOf());
  return p;
}

// Values count up from uFirst and wrap after 255, so 8192 bytes from 0 repeat 0 to 255 thirty-two
// times.
std::vector<uint8_t> Bytes(uint32_t uCount, uint8_t uFirst) {
  std::vector<uint8_t> bytes(uCount);
  std::iota(bytes.begin(), bytes.end(), uFirst);
  return bytes;
}

}  // namespace

TEST(XCircularBufferTest, ANewBufferHoldsOneByteLessThanItsSize) {
  QebPtr<IXDataBuffer> pBuffer = NewBuffer();
  ASSERT_NE(pBuffer, nullptr);
  EXPECT_EQ(pBuffer->GetClass(), &XCircularBuffer::c_class);
  // The array is one byte larger than what it can hold. Keeping one byte unused is the usual way
  // for a ring to tell full from empty.
  EXPECT_EQ(pBuffer->GetBufferSize(), 8193u);
  EXPECT_EQ(pBuffer->GetUsedSize(), 0u);
  EXPECT_EQ(pBuffer->GetFreeSize(), 8192u);

  const std::vector<uint8_t> data = Bytes(8192, 0);
  uint32_t uWritten = 0;
  EXPECT_EQ(pBuffer->Write(data.data(), 8192, &uWritten), S_OK);
  EXPECT_EQ(uWritten, 8192u);
  EXPECT_EQ(pBuffer->GetFreeSize(), 0u);
  uint8_t uOne = 1;
  // The same code as E_OUTOFMEMORY, written out in hex.
  EXPECT_EQ(pBuffer->Write(&uOne, 1, &uWritten), static_cast<HRESULT>(0x8007000Eu));
  EXPECT_EQ(uWritten, 0u);

  // A partial write stores what fits.
  pBuffer->Consume(10, nullptr);
  const std::vector<uint8_t> more = Bytes(20, 100);
  // Ten of the twenty bytes fit and are stored although the call returns an error. A caller must
  // go by the count, not the status, to know what is left to send.
  EXPECT_EQ(pBuffer->Write(more.data(), 20, &uWritten), E_OUTOFMEMORY);
  EXPECT_EQ(uWritten, 10u);
  EXPECT_EQ(pBuffer->GetUsedSize(), 8192u);
}

TEST(XCircularBufferTest, SetCapacityEmptiesTheBuffer) {
  QebPtr<IXDataBuffer> pBuffer = NewBuffer();
  uint8_t data[5] = {1, 2, 3, 4, 5};
  pBuffer->Write(data, 5, nullptr);
  uint32_t uPrevious = 0;
  EXPECT_EQ(pBuffer->SetCapacity(100, &uPrevious), S_OK);
  // The previous capacity is given in usable bytes (8192), not as the array size (8193).
  EXPECT_EQ(uPrevious, 8192u);
  EXPECT_EQ(pBuffer->GetBufferSize(), 101u);
  EXPECT_EQ(pBuffer->GetUsedSize(), 0u);
  pBuffer->Write(data, 5, nullptr);
  EXPECT_EQ(pBuffer->SetCapacity(100, nullptr), S_OK);  // the same size still empties
  EXPECT_EQ(pBuffer->GetUsedSize(), 0u);
  // Adding the spare byte to this capacity would wrap to 0 in 32 bits. The refusal leaves the old
  // 101-byte array in place.
  EXPECT_EQ(pBuffer->SetCapacity(0xFFFFFFFFu, nullptr), E_OUTOFMEMORY);
  EXPECT_EQ(pBuffer->GetBufferSize(), 101u);
}

TEST(XCircularBufferTest, WrappedContentsReadBackInOrder) {
  QebPtr<IXDataBuffer> pBuffer = NewBuffer();
  const uint32_t n = pBuffer->GetBufferSize();
  const std::vector<uint8_t> first = Bytes(10, 0);
  pBuffer->Write(first.data(), 10, nullptr);
  uint32_t uConsumed = 0;
  EXPECT_EQ(pBuffer->Consume(6, &uConsumed), S_OK);
  EXPECT_EQ(uConsumed, 6u);
  // Sized to cross the end of the array. With 8193 bytes, writing resumes at 10: 8183 bytes reach
  // the end and the other 4 of the 8187 land at the front. The regions are then 8187 and 4 bytes,
  // 8191 in all.
  const std::vector<uint8_t> second = Bytes(n - 6, 10);
  uint32_t uWritten = 0;
  pBuffer->Write(second.data(), n - 6, &uWritten);
  EXPECT_EQ(uWritten, n - 6);  // fits: 4 bytes are stored, N - 5 are free

  const void* pFirst = nullptr;
  const void* pSecond = nullptr;
  uint32_t uFirst = 0, uSecond = 0;
  pBuffer->GetReadRegions(&pFirst, &uFirst, &pSecond, &uSecond);
  EXPECT_NE(pSecond, nullptr);
  EXPECT_GT(uSecond, 0u);
  EXPECT_EQ(uFirst + uSecond, pBuffer->GetUsedSize());

  std::vector<uint8_t> out(pBuffer->GetUsedSize());
  uint32_t uRead = 0;
  // The last argument decides whether the bytes read are also removed; true empties the buffer
  // here.
  EXPECT_EQ(pBuffer->Read(out.data(), static_cast<uint32_t>(out.size()), &uRead, true), S_OK);
  ASSERT_EQ(uRead, out.size());
  // Bytes 6 to 9 survived the consume, and the second run starts at 10, so the sequence carries on
  // without a gap.
  std::vector<uint8_t> expected(first.begin() + 6, first.end());
  expected.insert(expected.end(), second.begin(), second.begin() + uWritten);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(pBuffer->GetUsedSize(), 0u);
  pBuffer->GetReadRegions(&pFirst, &uFirst, &pSecond, &uSecond);
  EXPECT_EQ(pFirst, nullptr);
  EXPECT_EQ(uFirst + uSecond, 0u);
}

TEST(XCircularBufferTest, ShortReadsAndConsumesSayHowMuch) {
  QebPtr<IXDataBuffer> pBuffer = NewBuffer();
  const std::vector<uint8_t> data = Bytes(5, 40);
  pBuffer->Write(data.data(), 5, nullptr);
  std::vector<uint8_t> out(20, 0);
  uint32_t uRead = 0;
  // S_FALSE marks a read that got fewer bytes than asked, 5 of 20. Passing false leaves them
  // stored, which is why the next read returns the same five.
  EXPECT_EQ(pBuffer->Read(out.data(), 20, &uRead, false), S_FALSE);
  EXPECT_EQ(uRead, 5u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  std::vector<uint8_t> again(5, 0);
  EXPECT_EQ(pBuffer->Read(again.data(), 5, &uRead, false), S_OK);
  EXPECT_EQ(again, data);
  uint32_t uConsumed = 0;
  EXPECT_EQ(pBuffer->Consume(9, &uConsumed), S_FALSE);
  EXPECT_EQ(uConsumed, 5u);
  EXPECT_EQ(pBuffer->GetUsedSize(), 0u);
}

TEST(XCircularBufferTest, MadeByClassIdThroughTheRootObjectManager) {
  Qebmo* pQebmo = Qebmo::GetInstance();
  pQebmo->AddRef();
  pQebmo->RegisterClass(&XCircularBuffer::c_class);
  // Compared relative to this starting count, so buffers alive elsewhere do not matter.
  const uint32_t uBefore = XCircularBuffer::c_class.GetInstanceCount();
  QebPtr<IXDataBuffer> pBuffer;
  ASSERT_EQ(pQebmo->CreateObjectWithInterface(CLSID_XCircularBuffer, IID_IXDataBuffer, pBuffer.GetVoidAddressOf()),
            S_OK);
  EXPECT_EQ(XCircularBuffer::c_class.GetInstanceCount(), uBefore + 1);
  // Drops the last reference, and with it the object, before the class is unregistered.
  pBuffer = nullptr;
  EXPECT_EQ(XCircularBuffer::c_class.GetInstanceCount(), uBefore);
  pQebmo->UnregisterClass(&XCircularBuffer::c_class);
  pQebmo->Release();
}
