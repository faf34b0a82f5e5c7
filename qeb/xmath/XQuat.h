// Quaternion (x, y, z, w). With w = cos(angle/2) and (x, y, z) = axis *
// sin(angle/2) it stands for the same rotation as the axis matrix of
// XMatrix3f::SetRotation. Products are Hamilton products; the matrix of
// q1 * q2 is M(q2) * M(q1) in the row-vector convention (q2 applies first).
#pragma once

#include "qeb/xmath/XVector3.h"

struct XMatrix3f;
struct XMatrix4f;

struct XQuat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  XQuat operator+(const XQuat& q) const noexcept { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
  XQuat operator-(const XQuat& q) const noexcept { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
  XQuat operator-() const noexcept { return {-x, -y, -z, -w}; }
  XQuat operator*(float f) const noexcept { return {x * f, y * f, z * f, w * f}; }
  // Hamilton product this * q.
  XQuat operator*(const XQuat& q) const noexcept {
    return {x * q.w + w * q.x + y * q.z - z * q.y, y * q.w + w * q.y + z * q.x - x * q.z,
            z * q.w + w * q.z + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  bool operator==(const XQuat&) const = default;

  XQuat Conjugate() const noexcept { return {-x, -y, -z, w}; }
  float Dot(const XQuat& q) const noexcept { return x * q.x + y * q.y + z * q.z + w * q.w; }

  // The axis need not be unit length but must not be zero.
  void SetFromAxisAngle(float fX, float fY, float fZ, float angle) noexcept;
  // Angle 0 about (1, 0, 0) when the vector part is zero.
  void GetAxisAngle(XVector3f& axis, float& angle) const noexcept;
  // Qz(a) * Qy(b) * Qx(c): the x rotation applies first.
  void SetFromEuler(float a, float b, float c) noexcept;
  // From the upper 3x3 of m.
  void SetFromMatrix(const XMatrix4f& m) noexcept;
  // A zero quaternion gives the identity.
  void ToMatrix3f(XMatrix3f& out) const noexcept;
  void ToMatrix4f(XMatrix4f& out) const noexcept;
  // Rows 1 to 3 of out (rotation, fourth column 0); row 4 is left as it is.
  void ToRotationRows(XMatrix4f& out) const noexcept;

  static XQuat Log(const XQuat& q) noexcept;
  static XQuat Exp(const XQuat& q) noexcept;
  // Spherical interpolation from q0 (t = 0) to q1 (t = 1) along the shorter
  // arc; q0 for (anti)parallel inputs. Returns out.
  static XQuat& Slerp(XQuat& out, float t, const XQuat& q0, const XQuat& q1) noexcept;
  // Slerp(Slerp(q0, q1, t), Slerp(a, b, t), 2t(1 - t))
  static XQuat& Squad(XQuat& out, float t, const XQuat& q0, const XQuat& a, const XQuat& b,
                      const XQuat& q1) noexcept;
  // Inner quaternions a and b at key q1 between q0 and q2, for Squad.
  static void GetSquadTangents(const XQuat& q0, const XQuat& q1, const XQuat& q2, XQuat& a, XQuat& b) noexcept;
};
static_assert(sizeof(XQuat) == 16);

inline XQuat operator*(float f, const XQuat& q) noexcept { return q * f; }
