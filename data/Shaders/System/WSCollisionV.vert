#version 330 core
// The collision pass: a full-screen quad (corners at -1 and 1), drawn over
// the pass's viewport, the rectangle of the packed land-state target being
// redrawn.
in vec3 INvertPosition;

void main() { gl_Position = vec4(INvertPosition.xy, 0.0, 1.0); }
