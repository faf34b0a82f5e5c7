#version 330 core
// The bloom's bright parts: what lies above lumThreshold, stretched to the
// full range and scaled by lumMulti; the rest black.
uniform sampler2D sScreen;
uniform float lumThreshold;
uniform float lumMulti;
in vec2 vUV;
out vec4 fragColour;

void main() {
  vec3 c = texture(sScreen, vUV).rgb;
  float range = max(1.0 - lumThreshold, 0.001);
  fragColour = vec4(max(c - vec3(lumThreshold), vec3(0.0)) / range * lumMulti, 1.0);
}
