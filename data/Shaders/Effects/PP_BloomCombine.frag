#version 330 core
// The bloom's composite: the blurred bright parts added to the picture. The
// picture is the target's size and is read a texel a pixel (what a filtered
// read at the pixel's centre gives, unfiltered); the quarter-size bright
// parts are read filtered, the vignette picture with them (their alpha, see
// PP_BloomLumF.frag).
//
// Drawn by the screen's combination in the place of the composite's pass
// and the effects pass while every effect of fEffectMode is at zero, it
// darkens by the vignette itself, applied to the composite as its 8-bit
// target would hold it: rounded to the nearest step, ties to even, and read
// back as the step times 1/255, which gives the driver's own bytes. It has
// no colour map: a frame with an effect on draws the composite in its own
// pass and the effects program maps it. In its own pass the vignette's
// weight is 0: the composite comes through unchanged.
uniform sampler2D sScreen;
uniform sampler2D sBloom;
uniform float fVignetteAlpha;
in vec2 vUV;
out vec4 fragColour;

void main() {
  vec3 picture = texelFetch(sScreen, ivec2(vUV * vec2(textureSize(sScreen, 0))), 0).rgb;
  vec4 bloom = texture(sBloom, vUV);
  vec3 c = min(picture + bloom.rgb, vec3(1.0));
  c = roundEven(c * 255.0) * (1.0 / 255.0);
  c *= mix(1.0, bloom.a, fVignetteAlpha);
  fragColour = vec4(c, 1.0);
}
