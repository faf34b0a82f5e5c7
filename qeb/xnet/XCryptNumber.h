// XCryptNumber: an unsigned multi-precision integer with the arithmetic RSA
// needs. A number is one pointer to a shared representation (null for an
// empty number): copies share it, an operation writes into its target's
// own representation when nobody else holds it and it has room, and freed
// representations are wiped and kept in a program-wide pool of exact sizes.
// No lock: all big-number work happens on one thread at a time.
//
// Every operation answers 0 or a failure code (E_FAIL for an invalid
// operand, a result it cannot give, or memory running out) and writes its
// result into the number it is called on. Operands are taken by value, so a
// number may be an operand of an operation on itself.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;

class XCryptNumber {
 public:
  // The largest word count Read takes from a stream (2,048 bits).
  static constexpr uint32_t kMaxReadWords = 64;

  struct Repr {
    int32_t m_Refs;
    uint32_t* m_Data;
    uint32_t m_Length;
    uint32_t m_Malloc;
    Repr* m_pNextFree;
  };

  XCryptNumber() = default;
  XCryptNumber(const XCryptNumber& other);
  XCryptNumber(XCryptNumber&& other) noexcept : m_Repr(other.m_Repr) { other.m_Repr = nullptr; }
  XCryptNumber& operator=(const XCryptNumber& other);
  XCryptNumber& operator=(XCryptNumber&& other) noexcept;
  ~XCryptNumber();

  // A fresh representation of n words (n >= 1): length n, word n zero, the
  // other words unspecified.
  HRESULT Allocate(uint32_t n, uint32_t** ppWords = nullptr);
  HRESULT SetValue(uint32_t v);
  HRESULT SetPowerOfTwo(uint32_t k);
  // 0 for a normalised number, E_FAIL for an empty or broken one.
  HRESULT IsValid() const;
  // -1, 0 or 1; the word counts decide first, then the words from the top.
  int32_t Compare(const XCryptNumber& b) const;

  HRESULT Add(XCryptNumber a, XCryptNumber b);
  // E_FAIL when a is below b.
  HRESULT Subtract(XCryptNumber a, XCryptNumber b);
  HRESULT Multiply(XCryptNumber a, XCryptNumber b);
  // this = a div b, remainder = a mod b; E_FAIL for b = 0.
  HRESULT DivMod(XCryptNumber& remainder, XCryptNumber a, XCryptNumber b);
  HRESULT Divide(XCryptNumber a, XCryptNumber b);
  HRESULT Mod(XCryptNumber a, XCryptNumber b);
  HRESULT ModMul(XCryptNumber a, XCryptNumber b, XCryptNumber m);
  // base^e mod m by a left-to-right 2-bit window; e = 0 gives 1 mod m.
  HRESULT ModExp(XCryptNumber base, XCryptNumber e, XCryptNumber m);
  // a^-1 mod m; E_FAIL when a and m share a factor.
  HRESULT ModInverse(XCryptNumber a, XCryptNumber m);
  HRESULT Gcd(XCryptNumber a, XCryptNumber b);
  // Shifts by k bits, k below 32 (E_FAIL otherwise).
  HRESULT ShiftLeft(XCryptNumber a, uint32_t k);
  HRESULT ShiftRight(XCryptNumber a, uint32_t k);
  // Trial division by 3, 5, 7, 11 and 13, then the Fermat test to base 2.
  HRESULT IsProbablePrime(bool* pbPrime) const;

  // A word count, then the words, least significant first, each its own
  // 4-byte little-endian stream call. Read refuses a count of 0 or above
  // kMaxReadWords and a stream that ends early.
  HRESULT Read(IXSequentialStream* pStream);
  HRESULT Write(IXSequentialStream* pStream) const;

  uint32_t GetLength() const { return m_Repr ? m_Repr->m_Length : 0; }
  const uint32_t* GetWords() const { return m_Repr ? m_Repr->m_Data : nullptr; }
  void GetData(const uint32_t** ppWords, uint32_t* puLength) const;
  // Bits up to and including the top set bit (0 for zero or an empty number).
  uint32_t GetBitCount() const;
  void Swap(XCryptNumber& other) noexcept;
  // Drops leading zero words (keeping one), as after filling the words of
  // Allocate, and answers IsValid.
  HRESULT Trim();

  // Hands every pooled representation back to the heap.
  static void FreePool();
  // Representations waiting in the pool.
  static uint32_t GetPoolCountForTesting();

 private:
  // Words for a result of n words: the target's own representation when it
  // is unshared and large enough, else a fresh one. Word n is zeroed.
  uint32_t* Prepare(uint32_t n);
  void Drop();

  Repr* m_Repr = nullptr;
};
