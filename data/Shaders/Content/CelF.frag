#version 330 core
// The band's colour, unblended and unsmoothed, times the shape's tint
// (white unless its material is coloured at run time).
in vec4 vColour;
uniform vec4 TintColor;
out vec4 fragColour;

void main() {
  fragColour = vec4(vColour.rgb * TintColor.rgb, 1.0);
}
