#version 330 core
// The damage target: red marks carved land, alpha marks land a girder
// added. Blasts and stamps raise red (blend: maximum) and take alpha away
// (blend: target minus source); girders take red away and set alpha.
//
// Whether a pixel is covered is decided in whole numbers, in quarter
// pixels from the land's bottom-left, exactly as the world system decides
// it on the CPU: a circle (centre, squared radius) for blasts, a convex
// polygon turning anticlockwise for the other kinds.
uniform int mode;
uniform ivec3 circle;
uniform int cornerCount;
uniform ivec2 corners[8];
uniform float cutOut;
uniform sampler2D sOccluderSurface;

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

void main() {
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 p = pixel * 4 + 2;
  if (!Covered(p)) discard;
  if (mode == 1) {
    // Green shades the rim for the landscape's look; only red counts as carved.
    vec2 d = vec2(p - circle.xy);
    float r = sqrt(max(float(circle.z), 1.0));
    float rim = smoothstep(cutOut, 1.0, length(d) / r);
    colour = vec4(1.0, rim, 0.0, 1.0);
  } else if (mode == 2) {
    colour = vec4(1.0);
  } else if (mode == 3) {
    if (texelFetch(sOccluderSurface, pixel, 0).r > 0.5) discard;
    colour = vec4(1.0, 0.0, 0.0, 1.0);
  } else if (mode == 5) {
    colour = vec4(1.0, 0.0, 0.0, 1.0);
  } else {
    discard;
  }
}
