#version 330 compatibility
// The sky: a pale haze at the horizon deepening to blue overhead.
in vec3 vDirection;
out vec4 fragColour;

void main() {
  vec3 d = normalize(vDirection);
  // 0 at the horizon, 1 straight up; below the horizon the haze stays.
  float up = clamp(d.y, 0.0, 1.0);
  vec3 horizon = vec3(0.80, 0.86, 0.92);
  vec3 zenith = vec3(0.24, 0.46, 0.78);
  fragColour = vec4(mix(horizon, zenith, smoothstep(0.0, 0.6, up)), 1.0);
}
