#version 330 core
// The horizontal blur: a 9-tap Gaussian, the taps uBlurSize pixels of the screen
// (uScreenRes.xy) apart. Each pair of neighbouring outer taps is taken as one
// filtered sample between them, at the pair's weighted centre and with the
// pair's summed weight: five samples instead of nine.
//
// Both blurs that use it (the screen blur's second pass, the bloom's last)
// draw into a target of their source's size, so each pixel's centre is a
// texel's centre and each sample lies the same fraction of a texel from
// the texels about it in every pixel: a filtered sample x texels from a
// texel's centre takes 1 - |x| of it, when |x| < 1. The vertex stage gathers
// the samples' shares per texel; the texels are read unfiltered, the same
// sum as five filtered reads at far less of the driver's rasteriser's
// time. A blur reaching past four texels on a side reads the further ones
// in the loop below, which a blur within four leaves at once.
uniform sampler2D Screen;
in vec2 vUV;
flat in float vCentreWeight;
flat in vec4 vTexelWeights;
flat in vec2 vSamples;
out vec4 fragColour;

const vec2 kWeights = vec2(0.3162162162, 0.0702702703);

ivec2 g_Size;
ivec2 g_At;

// The texels d to the right and left of the pixel's, clamped to the
// source's edge as a filtered read is.
vec4 Pair(int d) {
  return texelFetch(Screen, ivec2(min(g_At.x + d, g_Size.x - 1), g_At.y), 0) +
         texelFetch(Screen, ivec2(max(g_At.x - d, 0), g_At.y), 0);
}

void main() {
  g_Size = textureSize(Screen, 0);
  g_At = ivec2(vUV * vec2(g_Size));
  vec4 sum = texelFetch(Screen, g_At, 0) * vCentreWeight;
  sum += Pair(1) * vTexelWeights.x + Pair(2) * vTexelWeights.y + Pair(3) * vTexelWeights.z +
         Pair(4) * vTexelWeights.w;
  // (A blur past 64 texels, far beyond any the game draws, stops there.)
  int reach = int(min(vSamples.y, 64.0)) + 1;
  for (int d = 5; d <= reach; ++d) sum += Pair(d) * dot(kWeights, max(1.0 - abs(vSamples - float(d)), 0.0));
  fragColour = sum;
}
