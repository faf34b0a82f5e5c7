#version 330 core
// The bloom's bright parts: what lies above lumThreshold, stretched to the
// full range and scaled by lumMulti; the rest black. The target is a
// quarter of the picture's size: each of its pixels takes the mean of the
// bright parts of the square of 4 x 4 picture texels about its centre, each
// texel thresholded on its own, so that a bright part smaller than the
// square still counts wherever it lies (a filtered read, which averages
// before the threshold, would lose it) and its light stays where it was.
//
// Its alpha carries the vignette picture at the pixel's centre: the blurs
// pass it on (a soft picture, it stays as it was), and the composite, drawn
// by the screen's combination, darkens by it from the one read of the
// bloom it makes anyway, not from a read of the picture of its own.
uniform sampler2D sScreen;
uniform sampler2D sVignette;
uniform float lumThreshold;
uniform float lumMulti;
in vec2 vUV;
out vec4 fragColour;

void main() {
  float range = max(1.0 - lumThreshold, 0.001);
  ivec2 size = textureSize(sScreen, 0);
  ivec2 first = ivec2(floor(vUV * vec2(size) - 1.5));
  vec3 sum = vec3(0.0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      ivec2 at = clamp(first + ivec2(x, y), ivec2(0), size - 1);
      sum += max(texelFetch(sScreen, at, 0).rgb - vec3(lumThreshold), vec3(0.0));
    }
  }
  fragColour = vec4(sum * (lumMulti / (16.0 * range)), texture(sVignette, vUV).r);
}
