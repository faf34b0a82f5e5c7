#version 330 core
// The screen effects: a full-screen quad, its UVs passed on. The four
// effects of fEffectMode are each an affine map of the colour (sepia the
// luminance times fSepiaColour, tint fTintColour, invert 1 - c, vivid the
// saturation scaled by 1 + w); applied in that order they make one, worked
// out here once for the quad rather than for every pixel.
uniform vec4 fEffectMode;
uniform vec4 fSepiaColour;
uniform vec4 fTintColour;
in vec3 INvertPosition;
in vec2 INvertUV;
out vec2 vUV;
flat out mat3 vEffectMatrix;
flat out vec3 vEffectOffset;

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

void main() {
  vUV = INvertUV;
  gl_Position = vec4(INvertPosition.xy, 0.0, 1.0);
  // c -> mix(c, dot(c, L) * S, x)
  mat3 m = (1.0 - fEffectMode.x) * mat3(1.0) + fEffectMode.x * outerProduct(fSepiaColour.rgb, kLuminance);
  vec3 b = vec3(0.0);
  // c -> mix(c, T, y)
  m *= 1.0 - fEffectMode.y;
  b = (1.0 - fEffectMode.y) * b + fEffectMode.y * fTintColour.rgb;
  // c -> mix(c, 1 - c, z)
  m *= 1.0 - 2.0 * fEffectMode.z;
  b = (1.0 - 2.0 * fEffectMode.z) * b + vec3(fEffectMode.z);
  // c -> mix(vec3(dot(c, L)), c, 1 + w)
  mat3 vivid = (1.0 + fEffectMode.w) * mat3(1.0) - fEffectMode.w * outerProduct(vec3(1.0), kLuminance);
  vEffectMatrix = vivid * m;
  vEffectOffset = vivid * b;
}
