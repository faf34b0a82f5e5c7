#version 330 core
// The band's colour, unblended and unsmoothed.
in vec4 vColour;
out vec4 fragColour;

void main() {
  fragColour = vec4(vColour.rgb, 1.0);
}
