#version 330 core
// Packs eight land-state pixels into one byte of the 1024 x 4096 target,
// the lowest column in the lowest bit. A pixel is solid when the baked
// state (an alpha texture, one byte a pixel) marks it indestructible
// (0x40), or it is baked land (0x80) that no damage carved (red), or a
// girder added it (alpha).
uniform sampler2D sLandStateTexture;
uniform sampler2D sDRT;

out vec4 packedBits;

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  int bits = 0;
  for (int i = 0; i < 8; ++i) {
    ivec2 p = ivec2(texel.x * 8 + i, texel.y);
    int baked = int(texelFetch(sLandStateTexture, p, 0).a * 255.0 + 0.5);
    vec4 damage = texelFetch(sDRT, p, 0);
    bool hard = (baked & 0x40) != 0;
    bool land = (baked & 0x80) != 0;
    bool solid = hard || (land && damage.r < 0.5) || damage.a >= 0.5;
    if (solid) bits |= 1 << i;
  }
  packedBits = vec4(float(bits) / 255.0, 0.0, 0.0, 1.0);
}
