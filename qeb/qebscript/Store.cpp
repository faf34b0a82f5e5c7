/*
 * Looks up Values owned elsewhere by hashed name, and saves and restores those Values in place.
 * Insert, Remove and Find all go through IndexOf, which relies on m_Sorted to tell how many
 * leading entries are in key order. Insert appends behind that mark, Remove lowers it when an
 * ordered entry goes, and Sort moves it to the end. Save and Load walk the entries in table order,
 * so a stream fits only a table whose counts and key order agree with it.
 */
#include "qeb/qebscript/Store.h"

#include <algorithm>

#include "qeb/qebscript/Spool.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"

namespace QebScript {

int64_t Store::IndexOf(NameKey key) const noexcept {
  const uint32_t n = uint32_t(m_Entries.size());
  for (uint32_t i = m_Sorted; i < n; ++i)
    if (m_Entries[i].key == key) return i;
  // The bisection compares bare hashes over the half-open range [lo, hi), so the key order used by
  // Sort has to be the order of those hashes.
  uint32_t lo = 0, hi = m_Sorted;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t k = m_Entries[mid].key.GetHash();
    if (k == key.GetHash()) return mid;
    if (k < key.GetHash()) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

HRESULT Store::Insert(NameKey key, Value* pValue) {
  if (IndexOf(key) >= 0) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Store::Insert : *** FAILURE ***\n\t...the value '0x%.8X' is already in the data segment\n",
                  key.GetHash());
    return E_FAIL;
  }
  // m_Capacity is a recorded number apart from the vector's own storage. It goes from 0 to 64 on
  // the first insert and to 128 on the 65th, and Remove does not lower it.
  if (m_Entries.size() == m_Capacity) m_Capacity += kGrowStep;
  m_Entries.push_back(Entry{key, pValue});
  return S_OK;
}

Value* Store::Find(NameKey key) const noexcept {
  int64_t i = IndexOf(key);
  return i < 0 ? nullptr : m_Entries[size_t(i)].pValue;
}

void Store::Get(Value& out, NameKey key) const noexcept {
  Value* p = Find(key);
  if (p) out.SetXref(p);
  else out.Clear();
}

HRESULT Store::Remove(NameKey key) {
  int64_t i = IndexOf(key);
  if (i < 0) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Store::Remove : *** FAILURE ***\n\t...the value '0x%.8X' is not in the data segment\n",
                  key.GetHash());
    return E_FAIL;
  }
  m_Entries.erase(m_Entries.begin() + i);
  // Erasing keeps the order of the rest, so only the mark moves: with m_Sorted at 10, removing
  // entry 3 leaves 9 ordered entries, while removing entry 12 leaves 10.
  if (uint32_t(i) < m_Sorted) --m_Sorted;
  return S_OK;
}

void Store::Sort() {
  if (m_Sorted == m_Entries.size()) return;
  std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  m_Sorted = uint32_t(m_Entries.size());
}

HRESULT Store::Save(StreamWriter& writer) const {
  uint32_t head[3] = {m_Capacity, uint32_t(m_Entries.size()), m_Sorted};
  HRESULT hr = S_OK;
  for (uint32_t w : head)
    if (FAILED(hr = writer.WriteScalar(&w, 4))) return hr;
  for (const Entry& e : m_Entries) {
    uint32_t k = e.key.GetHash();
    if (FAILED(hr = writer.WriteScalar(&k, 4))) return hr;
    // Natives and null entries contribute their key alone. Load skips the same entries, and the
    // two tests must stay alike or the reader loses its place.
    if (e.pValue && !e.pValue->Is(Value::kType_Trap))
      if (FAILED(hr = e.pValue->Write(writer))) return hr;
  }
  return hr;
}

HRESULT Store::Load(StreamReader& reader) {
  static const char* const kOutOfSynch =
      "QebScript::Store::Load : *** FAILURE ***\n\t...the structure of the stream's store is not in synch with the "
      "local structure\n";
  uint32_t head[3] = {0, 0, 0};
  HRESULT hr = S_OK;
  for (uint32_t& w : head)
    if (FAILED(hr = reader.ReadScalar(&w, 4))) return hr;
  if (head[0] != m_Capacity || head[1] != m_Entries.size() || head[2] != m_Sorted) {
    Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
    return E_FAIL;
  }
  // Everything is read before anything changes: a stream that fails half
  // way leaves the local Values as they were.
  std::vector<Value> read(m_Entries.size());
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    uint32_t k = 0;
    if (FAILED(hr = reader.ReadScalar(&k, 4))) return hr;
    if (k != m_Entries[i].key.GetHash()) {
      Spool::Report(kSpool_Failure, "%s", kOutOfSynch);
      return E_FAIL;
    }
    const Value* pLocal = m_Entries[i].pValue;
    // The local entry, not the stream, decides whether a Value follows the key.
    if (pLocal && !pLocal->Is(Value::kType_Trap))
      if (FAILED(hr = read[i].Read(reader))) return hr;
  }
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    Value* pLocal = m_Entries[i].pValue;
    if (pLocal && !pLocal->Is(Value::kType_Trap)) *pLocal = std::move(read[i]);
  }
  return hr;
}

}  // namespace QebScript
