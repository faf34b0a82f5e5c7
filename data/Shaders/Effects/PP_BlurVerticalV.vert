#version 330 core
// The vertical blur: a full-screen quad, its UVs passed on.
in vec3 INvertPosition;
in vec2 INvertUV;
out vec2 vUV;

void main() {
  vUV = INvertUV;
  gl_Position = vec4(INvertPosition.xy, 0.0, 1.0);
}
