#version 330 compatibility
// The playable layer: the cell's colour with the alpha level of its low
// three alpha bits. Land that damage carved (red in the damage target) is
// gone; the damaged-land texture shows at the hole's rim.
uniform sampler2D tileColour;
uniform sampler2D sDamage;
uniform sampler2D sDamagedLand;
in vec2 vUV;
in vec2 vWorld;
out vec4 fragColour;

void main() {
  vec4 c = texture(tileColour, vUV);
  int a = int(c.a * 255.0 + 0.5);
  float alpha = float(a & 7) / 7.0;
  if (alpha <= 0.0) discard;
  vec2 damageUV = (vWorld + vec2(4096.0, 2048.0)) / vec2(8192.0, 4096.0);
  float carved = texture(sDamage, damageUV).r;
  if (carved >= 0.5) discard;
  float rim = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(i == 0 ? 3.0 : (i == 1 ? -3.0 : 0.0), i == 2 ? 3.0 : (i == 3 ? -3.0 : 0.0));
    rim = max(rim, texture(sDamage, damageUV + o / vec2(8192.0, 4096.0)).r);
  }
  vec3 scorched = texture(sDamagedLand, vWorld / 128.0).rgb;
  fragColour = vec4(mix(c.rgb, scorched, step(0.5, rim)), alpha);
}
