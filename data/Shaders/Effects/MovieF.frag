#version 330 core
// The movie's frame as it is, opaque.
uniform sampler2D VideoTexture0;

in vec2 vTexCoord;
out vec4 fragColour;

void main() {
  fragColour = vec4(texture(VideoTexture0, vTexCoord).rgb, 1.0);
}
