#version 330 core
// Plain shapes that show a picture (flip-book pieces, the RTG reader's
// textured materials): the plain program's colour and position, and the
// texture coordinate passed on.
in vec3 INvertPosition;
in vec4 INvertColour;
in vec2 INvertTexCoord;

uniform mat4 ModelViewProj;

out vec4 vColour;
out vec2 vTexCoord;

void main() {
  vColour = INvertColour;
  vTexCoord = INvertTexCoord;
  gl_Position = ModelViewProj * vec4(INvertPosition, 1.0);
}
