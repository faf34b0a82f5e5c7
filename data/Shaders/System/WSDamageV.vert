#version 330 core
// The damage pass: the unit quad stretched over the pixels an entry may
// cover (columns box.x..box.z, rows box.y..box.w, whole pixels of the
// 8192 x 4096 damage target); the fragment program decides which it does.
// The pass's camera looks at world units with the world's centre in the
// middle of the target.
in vec3 INvertPosition;

uniform ivec4 box;
uniform mat4 ModelViewProj;

void main() {
  vec2 t = INvertPosition.xy * 0.5 + 0.5;
  vec2 p = mix(vec2(box.xy), vec2(box.zw), t);
  gl_Position = ModelViewProj * vec4(p - vec2(4096.0, 2048.0), 0.0, 1.0);
}
