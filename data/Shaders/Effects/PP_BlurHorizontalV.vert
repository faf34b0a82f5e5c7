#version 330 core
// The horizontal blur: a full-screen quad, its UVs passed on, and what the
// blur's samples (see PP_BlurHorizontalF.frag) take of each texel up to four
// on either side of the pixel's, worked out here once for the quad rather
// than for every pixel.
uniform sampler2D Screen;
uniform vec4 uScreenRes;
uniform float uBlurSize;
in vec3 INvertPosition;
in vec2 INvertUV;
out vec2 vUV;
flat out float vCentreWeight;
flat out vec4 vTexelWeights;  // the texels 1, 2, 3 and 4 away, on either side alike
flat out vec2 vSamples;       // the inner and outer samples' distances in texels

const float kCentre = 0.2270270270;
const vec2 kOffsets = vec2(1.3846153846, 3.2307692308);
const vec2 kWeights = vec2(0.3162162162, 0.0702702703);

// What a filtered sample x texels from a texel's centre takes of it.
vec2 Tent(vec2 x) { return max(1.0 - abs(x), 0.0); }

void main() {
  vUV = INvertUV;
  gl_Position = vec4(INvertPosition.xy, 0.0, 1.0);
  // The screen's pixels in texels of the source.
  vSamples = kOffsets * abs(uBlurSize * float(textureSize(Screen, 0).x) / max(uScreenRes.x, 1.0));
  vCentreWeight = kCentre + 2.0 * dot(kWeights, Tent(vSamples));
  vTexelWeights = vec4(dot(kWeights, Tent(vSamples - 1.0)), dot(kWeights, Tent(vSamples - 2.0)),
                       dot(kWeights, Tent(vSamples - 3.0)), dot(kWeights, Tent(vSamples - 4.0)));
}
