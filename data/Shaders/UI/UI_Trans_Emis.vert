#version 330 core
// A see-through emissive shape in the world (the rope's ribbon): world
// positions drawn through the camera, its texture's coordinates passed on.
in vec3 INvertPosition;
in vec2 INvertTexCoord1;
uniform mat4 xWorldViewProjection;
uniform mat4 xWorldView;
out vec2 vUV;

void main() {
  vUV = INvertTexCoord1;
  gl_Position = xWorldViewProjection * vec4(INvertPosition, 1.0);
}
