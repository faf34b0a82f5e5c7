#version 330 core
// The screen effects, each mixed in by its component of fEffectMode: x
// sepia (the luminance times fSepiaColour), y tint (fTintColour), z invert,
// w vivid (saturation scaled by 1 + w), made one affine map of the colour
// by the vertex stage; then the vignette picture darkens by fVignetteAlpha.
// The picture is the target's size and is read a texel a pixel (what a
// filtered read at the pixel's centre gives, unfiltered).
uniform sampler2D sScreen;
uniform sampler2D sVignette;
uniform float fVignetteAlpha;
in vec2 vUV;
flat in mat3 vEffectMatrix;
flat in vec3 vEffectOffset;
out vec4 fragColour;

void main() {
  vec3 c = texelFetch(sScreen, ivec2(vUV * vec2(textureSize(sScreen, 0))), 0).rgb;
  c = clamp(vEffectMatrix * c + vEffectOffset, 0.0, 1.0);
  c *= mix(1.0, texture(sVignette, vUV).r, fVignetteAlpha);
  fragColour = vec4(c, 1.0);
}
