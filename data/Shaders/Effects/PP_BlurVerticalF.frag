#version 330 core
// The vertical blur: a 9-tap Gaussian, the taps uBlurSize pixels of the screen
// (uScreenRes.xy) apart. Each pair of neighbouring outer taps is read as one
// filtered sample between them, at the pair's weighted centre and with the
// pair's summed weight: five reads instead of nine.
uniform sampler2D Screen;
uniform vec4 uScreenRes;
uniform float uBlurSize;
in vec2 vUV;
out vec4 fragColour;

// Taps 0..4 weigh 0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541
// and 0.0162162162: taps 1 and 2 are read together at 1.3846153846 steps,
// taps 3 and 4 at 3.2307692308.
const float kCentre = 0.2270270270;
const vec2 kOffsets = vec2(1.3846153846, 3.2307692308);
const vec2 kWeights = vec2(0.3162162162, 0.0702702703);

void main() {
  vec2 step = vec2(0.0, 1.0) * uBlurSize / max(uScreenRes.xy, vec2(1.0));
  vec4 sum = texture(Screen, vUV) * kCentre;
  sum += (texture(Screen, vUV + step * kOffsets.x) + texture(Screen, vUV - step * kOffsets.x)) * kWeights.x;
  sum += (texture(Screen, vUV + step * kOffsets.y) + texture(Screen, vUV - step * kOffsets.y)) * kWeights.y;
  fragColour = sum;
}
