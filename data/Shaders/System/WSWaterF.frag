#version 330 compatibility
// The water seen from above: its colour, rippled by the bump map tiled by
// its wave scales and moving with its wave offsets (the last two of each;
// the first two are the normal map's),
// brighter towards the horizon through the Fresnel ramp, mirroring the
// reflection surface about the water line on screen, fading into the fog
// colour with distance.
uniform sampler2D _BumpMap;
uniform sampler2D _Fresnel;
uniform sampler2D _ReflectionTex;
uniform vec4 _WaterColor;
uniform vec4 _WaveScale4;
uniform vec4 _WaveOffset;
uniform vec3 fogColor;
uniform float fogStart;
uniform float fogEnd;
// The water line's height on screen, 0 at the bottom and 1 at the top, and
// how much of the reflection shows (0 without a reflection surface).
uniform float waterLevel;
uniform float Reflectivity;
in vec3 vWorld;
in vec4 vClip;
out vec4 fragColour;

void main() {
  vec2 uv = vWorld.xz * _WaveScale4.zw + _WaveOffset.zw;
  vec3 bump = texture(_BumpMap, uv).rgb * 2.0 - 1.0;
  float depth = clamp(vWorld.z / min(fogEnd, -1.0), 0.0, 1.0);
  vec3 ramp = texture(_Fresnel, vec2(depth, 0.5)).rgb;
  vec3 colour = _WaterColor.rgb + ramp * 0.35 + bump.x * 0.04;
  // What lies above the water line, mirrored, rippled by the bump map and
  // stronger at a grazing view (far off).
  vec2 screen = vClip.xy / vClip.w * 0.5 + 0.5;
  vec2 mirrored = vec2(screen.x, 2.0 * waterLevel - screen.y) + bump.xy * 0.01;
  vec3 reflected = texture(_ReflectionTex, clamp(mirrored, 0.0, 1.0)).rgb;
  colour = mix(colour, reflected, clamp(Reflectivity * (1.0 + depth), 0.0, 1.0));
  colour = mix(colour, fogColor, depth * 0.6);
  fragColour = vec4(colour, 0.85);
}
