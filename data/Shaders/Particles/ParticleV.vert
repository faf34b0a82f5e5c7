#version 330 core
// Particle quads: the particle batch writes every corner in the emitter's
// space (world space for world-space emitters), with its cell of the
// picture and its colour and alpha.
in vec4 INvertPosition;
in vec2 INvertTexCoord1;
in vec4 INvertColour;

uniform mat4 ModelViewProj;

out vec4 vColour;
out vec2 vTexCoord;

void main() {
  vColour = INvertColour;
  vTexCoord = INvertTexCoord1;
  gl_Position = ModelViewProj * INvertPosition;
}
