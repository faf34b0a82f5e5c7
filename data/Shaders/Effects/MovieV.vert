#version 330 core
// The movie's quad: its corners through the world, view and projection,
// the texture coordinate passed on.
in vec3 INvertposition;
in vec2 INverttexCoord;

uniform mat4 ModelViewProj;

out vec2 vTexCoord;

void main() {
  vTexCoord = INverttexCoord;
  gl_Position = ModelViewProj * vec4(INvertposition, 1.0);
}
