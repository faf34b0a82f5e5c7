#version 330 compatibility
// The sky: a pale haze at the horizon deepening to blue overhead, with soft
// bands of cloud drifting across the upper sky.
in vec3 vDirection;
out vec4 fragColour;

float Hash(vec2 p) {
  return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x),
             u.y);
}

void main() {
  vec3 d = normalize(vDirection);
  // 0 at the horizon, 1 straight up; below the horizon the haze stays.
  float up = clamp(d.y, 0.0, 1.0);
  vec3 horizon = vec3(0.80, 0.86, 0.92);
  vec3 zenith = vec3(0.24, 0.46, 0.78);
  vec3 colour = mix(horizon, zenith, smoothstep(0.0, 0.6, up));
  // Clouds: two octaves of noise over the sky's plane, thinning towards the
  // horizon.
  vec2 plane = d.xz / max(d.y, 0.05) * 1.5 + vec2(d.x * 4.0, 0.0);
  float cloud = Noise(plane) * 0.65 + Noise(plane * 2.3) * 0.35;
  cloud = smoothstep(0.55, 0.85, cloud) * smoothstep(0.02, 0.25, up);
  colour = mix(colour, vec3(0.97, 0.97, 0.99), cloud * 0.7);
  fragColour = vec4(colour, 1.0);
}
