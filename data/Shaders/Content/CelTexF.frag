#version 330 core
// The picture modulated by the vertex colour, blended by its alpha; texels
// that are all but clear are dropped, so that they leave the depth alone.
in vec4 vColour;
in vec2 vTexCoord;

uniform sampler2D Picture;

out vec4 fragColour;

void main() {
  vec4 colour = vColour * texture(Picture, vTexCoord);
  if (colour.a < 1.0 / 255.0) discard;
  fragColour = colour;
}
