#version 330 core
// The vertical blur: a 9-tap Gaussian, the taps uBlurSize pixels of the screen
// (uScreenRes.xy) apart.
uniform sampler2D Screen;
uniform vec4 uScreenRes;
uniform float uBlurSize;
in vec2 vUV;
out vec4 fragColour;

const float kWeights[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);

void main() {
  vec2 step = vec2(0.0, 1.0) * uBlurSize / max(uScreenRes.xy, vec2(1.0));
  vec4 sum = texture(Screen, vUV) * kWeights[0];
  for (int i = 1; i < 5; ++i) {
    sum += texture(Screen, vUV + step * float(i)) * kWeights[i];
    sum += texture(Screen, vUV - step * float(i)) * kWeights[i];
  }
  fragColour = sum;
}
