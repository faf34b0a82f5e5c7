#version 330 compatibility
// The background layer: the cell's colour with the alpha level of its low
// three alpha bits, a little darker than the playable land.
uniform sampler2D tileColour;
in vec2 vUV;
in vec2 vWorld;
out vec4 fragColour;

void main() {
  vec4 c = texture(tileColour, vUV);
  int a = int(c.a * 255.0 + 0.5);
  float alpha = float(a & 7) / 7.0;
  if (alpha <= 0.0) discard;
  fragColour = vec4(c.rgb * 0.75, alpha);
}
