#version 330 core
// Plain shapes (our models and the RTG reader's): each vertex's colour
// already holds its part's light band, or the ink of its outline, so the
// flat bands are kept as they are.
in vec3 INvertPosition;
in vec4 INvertColour;

uniform mat4 ModelViewProj;

out vec4 vColour;

void main() {
  vColour = INvertColour;
  gl_Position = ModelViewProj * vec4(INvertPosition, 1.0);
}
