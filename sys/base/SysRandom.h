// Random bytes from the operating system's generator.
#pragma once

#include <cstddef>

namespace sys {

// Fills the buffer with bytes from the kernel's random generator. False
// when the generator cannot give them (the buffer is then unspecified).
bool FillRandomBytes(void* pBuffer, size_t nSize) noexcept;

}  // namespace sys
