// cNDS_ID: the data-binding record every front-end item carries (field id,
// data parent, send-to and exit ids, monitor callback, dirty-action group).
// Least form: the record keeps the binding block of a scene file as it was
// read and writes it back unchanged, so that no binding is lost through a
// load and save; it binds nothing and names no data parent.
#pragma once

#include <cstdint>
#include <memory>

namespace Json {
class Value;
}

class cNDS_ID {
 public:
  cNDS_ID();
  ~cNDS_ID();
  cNDS_ID(const cNDS_ID& other);
  cNDS_ID& operator=(const cNDS_ID& other);

  void Reset();
  // The block as read; a null value clears it.
  void LoadJSON(const Json::Value& value);
  // The block as read, or an empty object.
  void SaveJSON(Json::Value& value) const;
  // No data parent can be named by this form.
  uint32_t GetDataParent() const { return 0; }
  bool HasSomethingToRefresh() const { return false; }

 private:
  std::unique_ptr<Json::Value> m_pBlock;
};
