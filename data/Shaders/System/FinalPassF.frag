#version 330 core
// The full-screen combination: the world's picture as it stands, onto the
// screen.
uniform sampler2D sLand;
in vec2 vUV;
out vec4 fragColour;

void main() { fragColour = vec4(texture(sLand, vUV).rgb, 1.0); }
