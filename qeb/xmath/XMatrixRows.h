// Private helpers of the matrix sources: a matrix viewed as rows of floats.
// The matrix types are trivially copyable rows of floats without padding, so
// they are copied to and from plain arrays with memcpy.
#pragma once

#include <cstring>

namespace XMathDetail {

template <int R, int C>
struct Rows {
  float m[R][C];
};

template <int R, int C, typename M>
inline Rows<R, C> Load(const M& mat) noexcept {
  static_assert(sizeof(M) == sizeof(float) * R * C);
  Rows<R, C> r;
  std::memcpy(r.m, &mat, sizeof(M));
  return r;
}

template <int R, int C, typename M>
inline void Store(M& mat, const Rows<R, C>& r) noexcept {
  static_assert(sizeof(M) == sizeof(float) * R * C);
  std::memcpy(&mat, r.m, sizeof(M));
}

// this * R for an elementary rotation that mixes columns i and j:
// column i' = c * col_i - s * col_j, column j' = s * col_i + c * col_j.
template <int R, int C>
inline void MixColumns(Rows<R, C>& M, int i, int j, float s, float c) {
  for (int r = 0; r < R; ++r) {
    const float a = M.m[r][i], b = M.m[r][j];
    M.m[r][i] = c * a - s * b;
    M.m[r][j] = s * a + c * b;
  }
}

// R * this mixing rows i and j: row i' = c * row_i + s * row_j,
// row j' = -s * row_i + c * row_j.
template <int R, int C>
inline void MixRows(Rows<R, C>& M, int i, int j, float s, float c) {
  for (int k = 0; k < C; ++k) {
    const float a = M.m[i][k], b = M.m[j][k];
    M.m[i][k] = c * a + s * b;
    M.m[j][k] = -s * a + c * b;
  }
}

}  // namespace XMathDetail
