#version 330 compatibility
// The water plane: flat at height 0 in its own space, lifted to the water
// level by its model matrix; the clip position goes on for the reflection's
// place on screen.
in vec3 INvertPosition;
uniform mat4 ViewProjM;
uniform mat4 ModelMatrix;
out vec3 vWorld;
out vec4 vClip;

void main() {
  vec4 world = ModelMatrix * vec4(INvertPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = ViewProjM * world;
  vClip = gl_Position;
}
