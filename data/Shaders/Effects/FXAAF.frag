#version 330 core
// The anti-aliasing filter: finds the contrast edge through each pixel from
// the luma its first pass left in alpha, walks along it both ways to its
// ends, and blends the pixel with its neighbour across the edge by how far
// the pixel lies from the edge's nearer end. Flat areas pass unchanged.
uniform sampler2D texture0;
uniform vec2 rcpFrame;  // 1 / width, 1 / height of the picture
in vec2 vUV;
out vec4 fragColour;

const float kEdgeThreshold = 0.125;     // contrast below this: no edge
const float kEdgeThresholdMin = 0.0312;  // nor in the dark below this
const float kSubpixelAmount = 0.75;
const int kSearchSteps = 5;

// Sampled at level 0: the searches branch per pixel, where implicit
// derivatives are undefined.
float Luma(vec2 uv) { return textureLod(texture0, uv, 0.0).a; }

void main() {
  vec4 centre = textureLod(texture0, vUV, 0.0);
  float lumaM = centre.a;
  float lumaN = Luma(vUV + vec2(0.0, rcpFrame.y));
  float lumaS = Luma(vUV - vec2(0.0, rcpFrame.y));
  float lumaE = Luma(vUV + vec2(rcpFrame.x, 0.0));
  float lumaW = Luma(vUV - vec2(rcpFrame.x, 0.0));
  float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaE, lumaW)));
  float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaE, lumaW)));
  float range = lumaMax - lumaMin;
  if (range < max(kEdgeThresholdMin, lumaMax * kEdgeThreshold)) {
    fragColour = vec4(centre.rgb, 1.0);
    return;
  }
  float lumaNE = Luma(vUV + rcpFrame);
  float lumaSW = Luma(vUV - rcpFrame);
  float lumaNW = Luma(vUV + vec2(-rcpFrame.x, rcpFrame.y));
  float lumaSE = Luma(vUV + vec2(rcpFrame.x, -rcpFrame.y));

  // Sub-pixel blend: how much the centre differs from its neighbourhood.
  float lumaAverage = (2.0 * (lumaN + lumaS + lumaE + lumaW) + lumaNE + lumaSW + lumaNW + lumaSE) / 12.0;
  float subpixel = clamp(abs(lumaAverage - lumaM) / range, 0.0, 1.0);
  subpixel = smoothstep(0.0, 1.0, subpixel);
  subpixel = subpixel * subpixel * kSubpixelAmount;

  // The edge runs along the direction of least change.
  float edgeH = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM) +
                abs(lumaSW + lumaSE - 2.0 * lumaS);
  float edgeV = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) +
                abs(lumaNE + lumaSE - 2.0 * lumaE);
  bool horizontal = edgeH >= edgeV;
  float stepLength = horizontal ? rcpFrame.y : rcpFrame.x;
  float luma1 = horizontal ? lumaS : lumaW;
  float luma2 = horizontal ? lumaN : lumaE;
  float gradient1 = abs(luma1 - lumaM);
  float gradient2 = abs(luma2 - lumaM);
  bool steepest1 = gradient1 >= gradient2;
  float gradientScaled = 0.25 * max(gradient1, gradient2);
  float lumaLocalAverage;
  if (steepest1) {
    stepLength = -stepLength;
    lumaLocalAverage = 0.5 * (luma1 + lumaM);
  } else {
    lumaLocalAverage = 0.5 * (luma2 + lumaM);
  }

  // Half a pixel towards the neighbour across the edge, then both ways
  // along the edge until the luma leaves the edge's.
  vec2 uvEdge = vUV;
  if (horizontal)
    uvEdge.y += stepLength * 0.5;
  else
    uvEdge.x += stepLength * 0.5;
  vec2 offset = horizontal ? vec2(rcpFrame.x, 0.0) : vec2(0.0, rcpFrame.y);
  vec2 uv1 = uvEdge - offset;
  vec2 uv2 = uvEdge + offset;
  float lumaEnd1 = Luma(uv1) - lumaLocalAverage;
  float lumaEnd2 = Luma(uv2) - lumaLocalAverage;
  bool reached1 = abs(lumaEnd1) >= gradientScaled;
  bool reached2 = abs(lumaEnd2) >= gradientScaled;
  for (int i = 1; i < kSearchSteps && !(reached1 && reached2); ++i) {
    float stride = i == 1 ? 1.0 : (i == 2 ? 1.5 : (i == 3 ? 2.0 : 4.0));
    if (!reached1) {
      uv1 -= offset * stride;
      lumaEnd1 = Luma(uv1) - lumaLocalAverage;
      reached1 = abs(lumaEnd1) >= gradientScaled;
    }
    if (!reached2) {
      uv2 += offset * stride;
      lumaEnd2 = Luma(uv2) - lumaLocalAverage;
      reached2 = abs(lumaEnd2) >= gradientScaled;
    }
  }
  float distance1 = horizontal ? (vUV.x - uv1.x) : (vUV.y - uv1.y);
  float distance2 = horizontal ? (uv2.x - vUV.x) : (uv2.y - vUV.y);
  bool nearer1 = distance1 < distance2;
  float distanceFinal = min(distance1, distance2);
  float edgeLength = distance1 + distance2;
  float pixelOffset = -distanceFinal / edgeLength + 0.5;
  // Only where the luma at the nearer end varies the other way from the
  // centre's is the pixel on the edge's stair step.
  bool centreSmaller = lumaM < lumaLocalAverage;
  bool correct = ((nearer1 ? lumaEnd1 : lumaEnd2) < 0.0) != centreSmaller;
  float finalOffset = max(correct ? pixelOffset : 0.0, subpixel);

  vec2 uvFinal = vUV;
  if (horizontal)
    uvFinal.y += finalOffset * stepLength;
  else
    uvFinal.x += finalOffset * stepLength;
  fragColour = vec4(textureLod(texture0, uvFinal, 0.0).rgb, 1.0);
}
