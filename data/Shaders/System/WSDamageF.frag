#version 330 core
// The damage target: red marks carved land, alpha marks land a girder
// added. Blasts and stamps raise red (blend: maximum) and take alpha away
// (blend: target minus source); girders take red away and set alpha.
in vec2 vLocal;

uniform int mode;
uniform float cutOut;
uniform vec2 screenSpaceCentroid;
uniform sampler2D sOccluderSurface;

out vec4 colour;

void main() {
  if (mode == 1) {
    float d = length(vLocal);
    if (d > 1.0) discard;
    // Green shades the rim for the landscape's look; only red counts as carved.
    float rim = smoothstep(cutOut, 1.0, d);
    colour = vec4(1.0, rim, 0.0, 1.0);
  } else if (mode == 2) {
    colour = vec4(1.0);
  } else if (mode == 3) {
    vec2 size = vec2(textureSize(sOccluderSurface, 0));
    if (texture(sOccluderSurface, gl_FragCoord.xy / size).r > 0.5) discard;
    colour = vec4(1.0, 0.0, 0.0, 1.0);
  } else if (mode == 5) {
    colour = vec4(1.0, 0.0, 0.0, 1.0);
  } else {
    discard;
  }
}
