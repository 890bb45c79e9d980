// Simple vertex shader for per pixel lighting
//
// Passes the vertex colour and texture coordinates on; with lighting on, also the view-space normal
// and the vector towards the eye (from the vertex for a perspective camera, along +z for an
// orthographic one, whose eye is at infinity).

uniform int isPersp;
uniform int useLight;

// Declared for programs that set them; the fixed-function matrices are used instead.
uniform mat4 ModelViewMatrix;
uniform mat4 ProjectionMatrix;
uniform mat4 NormalMatrix;

varying vec3 normal;
varying vec3 eye;
varying vec4 color;
varying vec2 texCoord;

void main()
{
    gl_Position = ftransform();
    color = gl_Color;
    texCoord = gl_MultiTexCoord0.st;
    if (useLight > 0) {
        normal = gl_NormalMatrix * gl_Normal;
        if (isPersp > 0)
            eye = -(gl_ModelViewMatrix * gl_Vertex).xyz;
        else
            eye = vec3(0.0, 0.0, 1.0);
    }
}
