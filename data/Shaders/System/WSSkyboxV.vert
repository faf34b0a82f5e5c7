#version 330 compatibility
// The sky box: a box about the world's origin, seen from inside. Each
// corner goes onto the far plane (z = w), so the box lies behind all else
// however far the camera stands; the fragment shades by the box's own
// direction.
in vec3 INvertPosition;
uniform mat4 ModelViewProj;
out vec3 vDirection;

void main() {
  vDirection = INvertPosition;
  vec4 p = ModelViewProj * vec4(INvertPosition, 1.0);
  gl_Position = p.xyww;
}
