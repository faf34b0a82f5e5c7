#version 330 compatibility
// A girder's look. A baked girder (AdditiveColor's green set) is land: the
// damage target shows where blasts carved it (red over no added alpha) and
// scorched it (green), as on the landscape. The girder tool's live preview
// is drawn whole and see-through, tinted by its red and blue.
uniform sampler2D sTexture;
uniform sampler2D sDamage;
uniform sampler2D sDamagedLand;
uniform vec4 AdditiveColor;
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
  vec4 t = texture(sTexture, vUV);
  if (t.a <= 0.0) discard;
  if (AdditiveColor.g < 0.5) {
    fragColour = vec4(min(t.rgb + vec3(AdditiveColor.r, 0.0, AdditiveColor.b), vec3(1.0)), t.a * 0.6);
    return;
  }
  vec4 damage = texture(sDamage, (vWorld + vec2(4096.0, 2048.0)) / vec2(8192.0, 4096.0));
  if (damage.a < 0.5) discard;
  vec3 scorched = texture(sDamagedLand, vWorld / 128.0).rgb;
  fragColour = vec4(AmbientLit(mix(t.rgb, scorched, damage.g), vWorld), t.a);
}
