#version 330 core
// The bloom's composite: the blurred bright parts added to the picture.
uniform sampler2D sScreen;
uniform sampler2D sBloom;
in vec2 vUV;
out vec4 fragColour;

void main() { fragColour = vec4(min(texture(sScreen, vUV).rgb + texture(sBloom, vUV).rgb, vec3(1.0)), 1.0); }
