#version 330 core
// The anti-aliasing passes' full-screen quad: its corners already in clip
// space; the picture's coordinates follow from them.
in vec4 INvertposition;
out vec2 vUV;

void main() {
  vUV = INvertposition.xy * 0.5 + 0.5;
  gl_Position = vec4(INvertposition.xy, 0.0, 1.0);
}
