#version 330 core
// The damage target: red marks carved land, alpha marks land a girder
// added, green scorches the land round the damage. Blasts and stamps raise
// red and green (blend: maximum) and take alpha away (blend: target minus
// source); girders take red away and set alpha.
//
// Whether a pixel is covered is decided in whole numbers, in quarter
// pixels from the land's bottom-left, exactly as the world system decides
// it on the CPU: a circle (centre, squared radius) for blasts, a convex
// polygon turning anticlockwise for the other kinds. The scorched band
// round blasts and stamps (rimWidth quarter pixels wide) writes green
// only, with red and alpha zero, so it never changes the land.
uniform int mode;
uniform ivec3 circle;
uniform int cornerCount;
uniform ivec2 corners[8];
uniform float cutOut;
uniform int rimWidth;
// Bit 0: sRim holds the blast's rim picture; bit 1: sDamageOMG_Occluders
// holds the laser's scorch.
uniform int themeTextures;
uniform sampler2D sOccluderSurface;
uniform sampler2D sRim;
uniform sampler2D sDamageOMG_Occluders;

out vec4 colour;

bool Covered(ivec2 p) {
  if (mode == 1) {
    ivec2 d = p - circle.xy;
    return d.x * d.x + d.y * d.y <= circle.z;
  }
  for (int i = 0; i < 8; ++i) {
    if (i >= cornerCount) break;
    ivec2 a = corners[i];
    ivec2 b = corners[i + 1 < cornerCount ? i + 1 : 0];
    if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
  }
  return cornerCount >= 3;
}

// How far beyond the shape's edge a point it does not cover lies, in
// quarter pixels: from the circle, or from the polygon's nearest side.
float Beyond(ivec2 p) {
  if (mode == 1) return length(vec2(p - circle.xy)) - sqrt(float(circle.z));
  float f = 1.0e9;
  for (int i = 0; i < 8; ++i) {
    if (i >= cornerCount) break;
    vec2 a = vec2(corners[i]);
    vec2 e = vec2(corners[i + 1 < cornerCount ? i + 1 : 0]) - a;
    vec2 q = vec2(p) - a;
    float t = dot(e, e) > 0.0 ? clamp(dot(q, e) / dot(e, e), 0.0, 1.0) : 0.0;
    f = min(f, length(q - t * e));
  }
  return f;
}

// The scorch's shade at a point of the band: the rim picture spread over
// the blast and its band, the laser's scorch tiled over the land.
float Scorch(ivec2 pixel, ivec2 p) {
  if (mode == 1) {
    if ((themeTextures & 1) == 0) return 1.0;
    float outer = sqrt(float(circle.z)) + float(rimWidth);
    return texture(sRim, vec2(0.5) + 0.5 * vec2(p - circle.xy) / outer).r;
  }
  if ((themeTextures & 2) == 0) return 1.0;
  return texture(sDamageOMG_Occluders, vec2(pixel) / 64.0).r;
}

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 p = pixel * 4 + 2;
  if (!Covered(p)) {
    if ((mode != 1 && mode != 3) || rimWidth <= 0) discard;
    float beyond = Beyond(p);
    if (beyond > float(rimWidth)) discard;
    if (mode == 3 && texelFetch(sOccluderSurface, pixel, 0).r > 0.5) discard;
    float fade = 1.0 - max(beyond, 0.0) / float(rimWidth);
    colour = vec4(0.0, fade * Scorch(pixel, p), 0.0, 0.0);
    return;
  }
  if (mode == 1) {
    vec2 d = vec2(p - circle.xy);
    float r = sqrt(max(float(circle.z), 1.0));
    float rim = smoothstep(cutOut, 1.0, length(d) / r);
    colour = vec4(1.0, max(rim, Scorch(pixel, p)), 0.0, 1.0);
  } else if (mode == 2) {
    colour = vec4(1.0);
  } else if (mode == 3) {
    if (texelFetch(sOccluderSurface, pixel, 0).r > 0.5) discard;
    colour = vec4(1.0, Scorch(pixel, p), 0.0, 1.0);
  } else if (mode == 5) {
    colour = vec4(1.0, 0.0, 0.0, 1.0);
  } else {
    discard;
  }
}
