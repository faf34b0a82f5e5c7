#version 330 core
// The damage pass: places the unit quad (blasts, occluders, girders) or the
// unit triangle (laser-strike stamps) in the 8192 x 4096 damage target.
// World x -4096..4096 and y -2048..2048 fill the target.
in vec3 INvertPosition;

uniform int mode;
uniform float radius;
uniform vec3 centerPosition;
uniform int angle;
uniform vec2 dimensions;

out vec2 vLocal;

void main() {
  vec2 v = INvertPosition.xy;
  vec2 scale;
  if (mode == 1) {
    scale = vec2(radius * 0.5);  // the record's size is the blast's diameter
  } else if (mode == 3) {
    scale = vec2(dimensions.x, 2.0 * dimensions.y);  // base at the stored height below the apex
  } else {
    scale = dimensions;  // half extents
  }
  float a = radians(float(angle));
  vec2 p = v * scale;
  vec2 turned = vec2(p.x * cos(a) - p.y * sin(a), p.y * cos(a) + p.x * sin(a));
  vec2 world = centerPosition.xy + turned;
  vLocal = v;
  gl_Position = vec4(world.x / 4096.0, world.y / 2048.0, 0.0, 1.0);
}
