#version 330 core
// A see-through part's band: its colour times the shape's tint, its alpha
// the colour's times the tint's, for the shape's blend to mix with what lies
// behind it.
in vec4 vColour;
uniform vec4 TintColor;
out vec4 fragColour;

void main() {
  fragColour = vColour * TintColor;
}
