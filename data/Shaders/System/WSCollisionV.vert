#version 330 core
// The collision pass: one quad over the whole packed land-state target.
in vec3 INvertPosition;

void main() { gl_Position = vec4(INvertPosition.xy, 0.0, 1.0); }
