#version 330 core
// The screen effects, each mixed in by its component of fEffectMode: x
// sepia (the luminance times fSepiaColour), y tint (fTintColour), z invert,
// w vivid (saturation scaled by 1 + w); then the vignette picture darkens
// by fVignetteAlpha.
uniform sampler2D sScreen;
uniform sampler2D sVignette;
uniform vec4 fEffectMode;
uniform vec4 fSepiaColour;
uniform vec4 fTintColour;
uniform float fVignetteAlpha;
in vec2 vUV;
out vec4 fragColour;

const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

void main() {
  vec3 c = texture(sScreen, vUV).rgb;
  c = mix(c, dot(c, kLuminance) * fSepiaColour.rgb, fEffectMode.x);
  c = mix(c, fTintColour.rgb, fEffectMode.y);
  c = mix(c, vec3(1.0) - c, fEffectMode.z);
  float grey = dot(c, kLuminance);
  c = clamp(mix(vec3(grey), c, 1.0 + fEffectMode.w), 0.0, 1.0);
  c *= mix(1.0, texture(sVignette, vUV).r, fVignetteAlpha);
  fragColour = vec4(c, 1.0);
}
