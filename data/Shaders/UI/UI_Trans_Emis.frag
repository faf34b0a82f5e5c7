#version 330 core
// The emissive texture as it stands, unlit, blended by its own alpha.
uniform sampler2D Emissive1;
in vec2 vUV;
out vec4 fragColour;

void main() {
  vec4 t = texture(Emissive1, vUV);
  if (t.a <= 0.0) discard;
  fragColour = t;
}
