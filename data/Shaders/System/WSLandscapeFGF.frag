#version 330 compatibility
// The foreground layer: the cell's colour with the alpha level of its low
// three alpha bits, drawn over the playable land.
uniform sampler2D tileColour;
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
  fragColour = vec4(AmbientLit(c.rgb, vWorld), alpha);
}
