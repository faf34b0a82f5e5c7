/*
 * Checks the mu-law codec and the voice path that uses it. Injected 16-bit samples are queued
 * while recording, read out as one code byte per sample in chunks of at most 1,103, and
 * decompressed into little-endian PCM. The recording state and the queue belong to the free
 * functions, so the voice test resets them first, and samples injected before the start are lost.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sys/store/SysStoreMuLaw.h"
#include "sys/store/SysStoreVoice.h"

namespace {

TEST(SysStoreMuLaw, KnownCodesAndARoundTripWithinTheCodesStep) {
  // Mu-law codes are stored with their bits inverted, so silence is 0xFF and the two extremes are
  // 0x80 and 0x00.
  EXPECT_EQ(sys::EncodeMuLaw(int16_t(0)), 0xFF);
  EXPECT_EQ(sys::DecodeMuLaw(uint8_t(0xFF)), 0);
  EXPECT_EQ(sys::DecodeMuLaw(uint8_t(0x80)), 32124);
  EXPECT_EQ(sys::DecodeMuLaw(uint8_t(0x00)), -32124);
  EXPECT_EQ(sys::EncodeMuLaw(int16_t(32767)), 0x80);   // clipped to the largest code
  EXPECT_EQ(sys::EncodeMuLaw(int16_t(-32768)), 0x00);
  for (int32_t i = -32768; i <= 32767; i += 7) {
    const int16_t iSample = static_cast<int16_t>(i);
    const int32_t iBack = sys::DecodeMuLaw(sys::EncodeMuLaw(iSample));
    // The step grows with the magnitude: at most 1/16 of it, and 8 near 0.
    const int32_t iLimit = std::abs(i) > 32124 ? std::abs(i) - 32124 + 1024 : std::max(8, std::abs(i) / 16);
    ASSERT_LE(std::abs(iBack - i), iLimit) << i;
    ASSERT_EQ(sys::DecodeMuLaw(sys::EncodeMuLaw(static_cast<int16_t>(iBack))), iBack) << i;  // decoded values are exact
  }
}

TEST(SysStoreVoice, InjectedSamplesAreReadCompressedATenthOfASecondAtATime) {
  sys::ResetStoreVoice();
  uint8_t buffer[1200];
  // Starts at 7 so that the 0 checked below shows the call writes the count even when it has
  // nothing to give.
  uint32_t uWritten = 7;
  EXPECT_EQ(sys::GetStoreVoice(buffer, sizeof buffer, &uWritten), sys::kStoreVoice_NotRecording);
  EXPECT_EQ(uWritten, 0u);
  std::vector<int16_t> samples(2000);
  // A sawtooth from -30,000 to 29,700, which stays inside int16_t.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 200) * 300 - 30000);
  sys::InjectStoreVoiceSamples(samples.data(), samples.size());  // not recording: dropped
  sys::StartStoreVoiceRecording();
  EXPECT_EQ(sys::GetStoreVoice(buffer, sizeof buffer, &uWritten), sys::kStoreVoice_NoData);
  sys::InjectStoreVoiceSamples(samples.data(), samples.size());
  // 1,191 bytes hold more than one chunk, so the chunk and not the buffer sets the size read.
  ASSERT_EQ(sys::GetStoreVoice(buffer, 1191, &uWritten), sys::kStoreVoice_OK);
  EXPECT_EQ(uWritten, 1103u);  // 0.1 s at 11,025 Hz fits the packet
  std::vector<uint8_t> pcm(2 * 1103);
  uint32_t uPcm = 0;
  // One byte short of the 2,206 needed; the next call has the room but names a rate other than the
  // packet's.
  EXPECT_EQ(sys::DecompressStoreVoice(buffer, uWritten, pcm.data(), 2 * 1103 - 1, &uPcm, 11025), sys::kStoreVoice_BufferTooSmall);
  EXPECT_EQ(sys::DecompressStoreVoice(buffer, uWritten, pcm.data(), 2 * 1103, &uPcm, 22050), sys::kStoreVoice_DataCorrupted);
  ASSERT_EQ(sys::DecompressStoreVoice(buffer, uWritten, pcm.data(), 2 * 1103, &uPcm, 11025), sys::kStoreVoice_OK);
  ASSERT_EQ(uPcm, 2u * 1103);
  for (size_t i = 0; i < 1103; ++i) {
    const int16_t iBack = static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8);  // little-endian
    EXPECT_EQ(iBack, sys::DecodeMuLaw(sys::EncodeMuLaw(samples[i]))) << i;
  }
  ASSERT_EQ(sys::GetStoreVoice(buffer, sizeof buffer, &uWritten), sys::kStoreVoice_OK);
  // 897 samples are left. Had the injection before the start been kept, this read would have been
  // another full chunk.
  EXPECT_EQ(uWritten, 2000u - 1103u);
  EXPECT_EQ(sys::GetStoreVoice(buffer, sizeof buffer, &uWritten), sys::kStoreVoice_NoData);
  sys::StopStoreVoiceRecording();
  EXPECT_FALSE(sys::IsStoreVoiceRecording());
}

}  // namespace
