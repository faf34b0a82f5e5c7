#version 330 core
// The bloom's composite: the blurred bright parts added to the picture. The
// picture is the target's size and is read a texel a pixel (what a filtered
// read at the pixel's centre gives, unfiltered); the half-size bright parts
// are read filtered.
uniform sampler2D sScreen;
uniform sampler2D sBloom;
in vec2 vUV;
out vec4 fragColour;

void main() {
  vec3 picture = texelFetch(sScreen, ivec2(vUV * vec2(textureSize(sScreen, 0))), 0).rgb;
  fragColour = vec4(min(picture + texture(sBloom, vUV).rgb, vec3(1.0)), 1.0);
}
