#version 330 core
// The collision pass: one quad of the packed land-state target's size
// (1024 x 4096) about its centre, through the pass's camera.
in vec3 INvertPosition;

uniform mat4 ModelViewProj;

void main() { gl_Position = ModelViewProj * vec4(INvertPosition, 1.0); }
