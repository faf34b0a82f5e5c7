#version 330 compatibility
// A girder's look. A baked girder (AdditiveColor's green set) is land: the
// damage target shows where blasts carved it (red over no added alpha) and
// scorched it (green), as on the landscape. The girder tool's live preview
// is drawn whole and see-through, tinted by its red and blue.
uniform sampler2D sTexture;
uniform sampler2D sDamage;
uniform sampler2D sDamagedLand;
uniform vec4 AdditiveColor;
in vec2 vUV;
in vec2 vWorld;
out vec4 fragColour;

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
  fragColour = vec4(mix(t.rgb, scorched, damage.g), t.a);
}
