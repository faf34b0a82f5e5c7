#version 330 core
// Skinned plain shapes: each vertex is moved by up to four bones, each
// bone's matrix taking the model's rest pose to the world, weighted; the
// colour is passed through as for the plain program.
in vec3 INvertPosition;
in vec4 INvertColour;
in vec4 INvertBones;
in vec4 INvertWeights;

uniform mat4 ModelViewProj;
uniform mat4 Bones[32];

out vec4 vColour;

void main() {
  vec4 rest = vec4(INvertPosition, 1.0);
  vec4 moved = vec4(0.0);
  for (int k = 0; k < 4; ++k) {
    int bone = clamp(int(INvertBones[k] + 0.5), 0, 31);
    moved += INvertWeights[k] * (Bones[bone] * rest);
  }
  vColour = INvertColour;
  gl_Position = ModelViewProj * vec4(moved.xyz, 1.0);
}
