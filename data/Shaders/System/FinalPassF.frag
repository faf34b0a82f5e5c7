#version 330 core
// The full-screen combination: the world's picture as it stands, onto the
// screen. The picture is the screen's size, so each pixel reads its own
// texel: the texel a filtered read at the pixel's centre would give alone,
// at the cost of an unfiltered one.
uniform sampler2D sLand;
in vec2 vUV;
out vec4 fragColour;

void main() { fragColour = vec4(texelFetch(sLand, ivec2(vUV * vec2(textureSize(sLand, 0))), 0).rgb, 1.0); }
