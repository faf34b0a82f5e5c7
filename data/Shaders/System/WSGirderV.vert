#version 330 compatibility
// A girder: the unit quad (corners at +-1) stretched over the girder's half
// length and half height, turned by its angle (radians) about its centre.
// uvMultiplier is the girder's size over its texture's.
in vec3 INvertPosition;
uniform vec3 centerPosition;
uniform float angle;
uniform vec2 dimensions;
uniform vec2 uvMultiplier;
uniform mat4 ModelViewProj;
out vec2 vUV;
out vec2 vWorld;

void main() {
  vec2 local = INvertPosition.xy * dimensions;
  float c = cos(angle), s = sin(angle);
  vec2 world = centerPosition.xy + vec2(local.x * c - local.y * s, local.x * s + local.y * c);
  // The texture spans the girder's height and repeats along it, keeping
  // its own proportions.
  float repeats = uvMultiplier.y > 0.0 ? uvMultiplier.x / uvMultiplier.y : 1.0;
  vUV = vec2((INvertPosition.x * 0.5 + 0.5) * repeats, INvertPosition.y * 0.5 + 0.5);
  vWorld = world;
  gl_Position = ModelViewProj * vec4(world, centerPosition.z, 1.0);
}
