#version 330 compatibility
// The water in low quality: its colour, rippled by the bump map tiled by
// its wave scales and moving with its wave offsets (the last two of each:
// the first two are the normal map's, which low quality does not read),
// brighter towards the horizon through the Fresnel ramp, fading into the
// fog colour with distance. A world without waves (scales 0) shows one
// ripple value all over: flat water.
uniform sampler2D _BumpMap;
uniform sampler2D _Fresnel;
uniform vec4 _WaterColor;
uniform vec4 _WaveScale4;
uniform vec4 _WaveOffset;
uniform vec3 fogColor;
uniform float fogStart;
uniform float fogEnd;
in vec3 vWorld;
out vec4 fragColour;

void main() {
  vec2 uv = vWorld.xz * _WaveScale4.zw + _WaveOffset.zw;
  vec3 bump = texture(_BumpMap, uv).rgb * 2.0 - 1.0;
  float depth = clamp(vWorld.z / min(fogEnd, -1.0), 0.0, 1.0);
  vec3 ramp = texture(_Fresnel, vec2(depth, 0.5)).rgb;
  vec3 colour = _WaterColor.rgb + ramp * 0.35 + bump.x * 0.1;
  colour = mix(colour, fogColor, depth * 0.6);
  fragColour = vec4(colour, 0.85);
}
