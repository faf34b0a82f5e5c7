#version 330 compatibility
// A landscape layer: one quad per stored cell, in world units.
in vec3 INvertPosition;
in vec2 INverttexCoord;
uniform mat4 ModelViewProj;
out vec2 vUV;
out vec2 vWorld;

void main() {
  vUV = INverttexCoord;
  vWorld = INvertPosition.xy;
  gl_Position = ModelViewProj * vec4(INvertPosition, 1.0);
}
