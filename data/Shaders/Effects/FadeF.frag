#version 330 core
// The fade's colour, blended over the picture by its alpha.
uniform vec4 FadeColour;
out vec4 fragColour;

void main() {
  fragColour = FadeColour;
}
