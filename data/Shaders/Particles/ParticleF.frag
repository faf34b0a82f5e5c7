#version 330 core
// A particle's picture times its colour and the emitter's tint (the effect
// colour); the batch has set the blending (normal or additive).
in vec4 vColour;
in vec2 vTexCoord;

uniform sampler2D ParticleSheet;
uniform vec4 ParticlecolourColor;

out vec4 fragColour;

void main() {
  vec4 colour = vColour * ParticlecolourColor * texture(ParticleSheet, vTexCoord);
  if (colour.a < 1.0 / 255.0) discard;
  fragColour = colour;
}
