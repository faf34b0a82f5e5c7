#version 330 core
// The fade over the whole screen: the engine's full-screen quad, its
// corners already in clip space.
in vec4 INvertposition;

void main() {
  gl_Position = vec4(INvertposition.xy, 0.0, 1.0);
}
