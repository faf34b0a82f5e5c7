#version 330 compatibility
// The playable layer: the cell's colour with the alpha level of its low
// three alpha bits. Land that damage carved (red in the damage target) is
// gone; round the hole the damage pass left a scorch (green), shaded by the
// theme's rim pictures, where the damaged-land texture shows through.
uniform sampler2D tileColour;
uniform sampler2D sDamage;
uniform sampler2D sDamagedLand;
uniform sampler2D sAmbientMap;
uniform vec4 ambientMapRect;
in vec2 vUV;
in vec2 vWorld;
out vec4 fragColour;

// The world's ambient light: its map over the world rectangle it covers
// (none while the rectangle is empty), darker and warmer low down, a
// little brighter high up.
vec3 AmbientLit(vec3 c, vec2 world) {
  if (ambientMapRect.z <= 0.0 || ambientMapRect.w <= 0.0) return c;
  vec3 light = texture(sAmbientMap, (world - ambientMapRect.xy) / ambientMapRect.zw).rgb;
  return min(c * (0.75 + 0.5 * light), vec3(1.0));
}

void main() {
  vec4 c = texture(tileColour, vUV);
  int a = int(c.a * 255.0 + 0.5);
  float alpha = float(a & 7) / 7.0;
  if (alpha <= 0.0) discard;
  vec2 damageUV = (vWorld + vec2(4096.0, 2048.0)) / vec2(8192.0, 4096.0);
  vec4 damage = texture(sDamage, damageUV);
  if (damage.r >= 0.5) discard;
  float scorch = damage.g;
  vec3 scorched = texture(sDamagedLand, vWorld / 128.0).rgb;
  fragColour = vec4(AmbientLit(mix(c.rgb, scorched, scorch), vWorld), alpha);
}
