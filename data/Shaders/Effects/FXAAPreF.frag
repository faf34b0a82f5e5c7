#version 330 core
// The anti-aliasing's first pass: the finished picture with its luma in
// alpha, which the filter pass reads for its edge search.
uniform sampler2D texture0;
in vec2 vUV;
out vec4 fragColour;

void main() {
  vec3 colour = texture(texture0, vUV).rgb;
  // Luma of the gamma-encoded colour (green weighs most).
  float luma = dot(colour, vec3(0.299, 0.587, 0.114));
  fragColour = vec4(colour, luma);
}
