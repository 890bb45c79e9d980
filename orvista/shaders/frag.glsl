// Per pixel Phong lighting from up to three directional lights
//
// The vertex colour (optionally under a texture) is lit with ambient 0.2 and diffuse 0.8 of each
// light's intensity; the specular highlight is white, 0.5 of the intensity. Back faces are lit as
// seen from their side. Without lighting the colour is passed through.

uniform int useLight;
uniform int useTexture;
uniform sampler2D texture1;

// Element i: direction in which light i travels (view space), its intensity (skipped when <= 0) and
// its specular exponent (no highlight when <= 0).
uniform vec3 lightDir[3];
uniform float lightIntensity[3];
uniform float shininess[3];

// Reserved for an iso-line overlay; not computed here.
uniform vec4 lineColors[2];
uniform float margins[2];
uniform int numSteps[2];
uniform float steps[2];

// Declared for programs that set them; the fixed-function matrices are used instead.
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
uniform mat4 NormalMatrix;

varying vec3 normal;
varying vec3 eye;
varying vec4 color;
varying vec2 texCoord;

const float AMBIENT = 0.2;
const float DIFFUSE = 0.8;
const float SPECULAR = 0.5;

void main()
{
    vec3 finalColor = color.rgb;
    if (useTexture > 0) {
        vec4 t = texture2D(texture1, texCoord);
        finalColor = t.rgb * t.a + color.rgb * (1.0 - t.a);
    }
    if (useLight > 0) {
        float diffuseSum = 0.0;
        float specularSum = 0.0;
        for (int i = 0; i < 3; ++i) {
            if (lightIntensity[i] > 0.0) {
                vec3 N = normalize(normal);
                if (!gl_FrontFacing)
                    N = -N;
                vec3 L = normalize(-lightDir[i]);
                float cosNL = max(0.0, dot(N, L));
                diffuseSum += DIFFUSE * lightIntensity[i] * cosNL;
                if (shininess[i] > 0.0 && cosNL > 0.0) {
                    vec3 E = normalize(eye);
                    vec3 R = normalize(2.0 * N * cosNL - L);
                    float r = max(0.0, dot(E, R));
                    if (r != 0.0)
                        specularSum += SPECULAR * lightIntensity[i] * pow(r, shininess[i]);
                }
            }
        }
        finalColor = (AMBIENT + diffuseSum) * finalColor + vec3(specularSum);
    }
    gl_FragColor = vec4(finalColor, color.a);
}
