// Shader sources (GLSL ES 1.00, the language of every GLES 2 device and of WebGL 1).
#include "engine/render/gles/gles_program.h"

#include <algorithm>
#include <vector>

namespace eng {
namespace {

// Maps canvas pixels to clip space: on a canvas 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5.
// y isn't flipped, so canvas row 0 lands at -1, the bottom row in GL's terms, and whatever shows
// the result has to allow for that.
constexpr const char* kQuadVertex = R"(
attribute vec2 aPosition;
attribute vec2 aTexel;
attribute vec4 aBox;
attribute vec4 aColor;
attribute vec2 aMode;
uniform vec2 uCanvas;
varying vec2 vTexel;
varying vec4 vBox;
varying vec4 vColor;
varying vec2 vMode;
void main() {
    vTexel = aTexel;
    vBox = aBox;
    vColor = aColor;
    vMode = aMode;
    gl_Position = vec4(aPosition / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// For a box from 10 to 20, sampling is held to 10.5..19.5, the centres of the outer texels, so
// filtering can't reach a neighbour. Soft-edge coverage is 0 at 9.5, 0.5 at 10 and 1 at 10.5.
// Solid replaces the sample with white, leaving vColor as the colour, and comes before the
// coverage so that filled rectangles can have soft edges too. Coverage scales all four channels,
// as premultiplied colour requires.
constexpr const char* kQuadFragment = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform vec2 uTexelSize;
varying vec2 vTexel;
varying vec4 vBox;
varying vec4 vColor;
varying vec2 vMode;
void main() {
    vec2 t = clamp(vTexel, vBox.xy + 0.5, vBox.zw - 0.5);
    vec4 c = texture2D(uTexture, t * uTexelSize).bgra;
    c = mix(c, vec4(1.0), vMode.y);
    vec2 inside = clamp(vTexel - vBox.xy + 0.5, 0.0, 1.0) * clamp(vBox.zw + 0.5 - vTexel, 0.0, 1.0);
    c *= mix(1.0, inside.x * inside.y, vMode.x);
    gl_FragColor = c * vColor;
}
)";

constexpr const char* kBlitVertex = R"(
attribute vec2 aPosition;
attribute vec2 aUv;
varying vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// uSwizzle is a blend factor used as a switch: 0 keeps the channel order, 1 swaps red and blue.
constexpr const char* kBlitFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform float uSwizzle;
varying vec2 vUv;
void main() {
    vec4 c = texture2D(uTexture, vUv);
    gl_FragColor = vec4(mix(c.rgb, c.bgr, uSwizzle), 1.0);
}
)";

// The compiler's or the linker's words, without trailing blanks.
std::string infoLog(GLuint id, bool program) {
    GLint length = 0;
    (program ? glGetProgramiv : glGetShaderiv)(id, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the terminating null and is 0 when there is no log, so at least one
    // zeroed byte is kept for the string below to end on.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    (program ? glGetProgramInfoLog : glGetShaderInfoLog)(id, static_cast<GLsizei>(text.size()),
                                                         nullptr, text.data());
    std::string out = text.data();
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Returns a shader the caller must delete, or 0 with `why` filled. The log is read before the
// failed shader is deleted, as it goes with it.
GLuint compile(GLenum stage, const char* source, std::string& why) {
    GLuint s = glCreateShader(stage);
    if (!s) {
        why = "glCreateShader failed";
        return 0;
    }
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    why = std::string(stage == GL_VERTEX_SHADER ? "the vertex shader" : "the fragment shader") +
          " did not compile: " + infoLog(s, false);
    glDeleteShader(s);
    return 0;
}

}  // namespace

// Needs a current GL context. The caller owns the returned program, and each failure path deletes
// what was made before it.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string& why) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, why);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion and lives until the program goes,
    // so deleting both here leaves the program id as the one thing to release, whether or not the
    // link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) return p;
    why = "the shaders did not link: " + infoLog(p, true);
    glDeleteProgram(p);
    return 0;
}

// Locations are fixed by linking, so they are looked up only after a successful build and hold for
// this program alone. On failure p.id is 0 and the other fields keep their earlier values.
bool buildQuadProgram(QuadProgram& p, std::string& why) {
    p.id = buildProgram(kQuadVertex, kQuadFragment, why);
    if (!p.id) return false;
    p.position = glGetAttribLocation(p.id, "aPosition");
    p.texel = glGetAttribLocation(p.id, "aTexel");
    p.box = glGetAttribLocation(p.id, "aBox");
    p.color = glGetAttribLocation(p.id, "aColor");
    p.mode = glGetAttribLocation(p.id, "aMode");
    p.canvas = glGetUniformLocation(p.id, "uCanvas");
    p.texelSize = glGetUniformLocation(p.id, "uTexelSize");
    p.sampler = glGetUniformLocation(p.id, "uTexture");
    return true;
}

// Follows the same contract as buildQuadProgram; the names looked up must match the blit shader
// sources, as a misspelt one yields -1 rather than an error.
bool buildBlitProgram(BlitProgram& p, std::string& why) {
    p.id = buildProgram(kBlitVertex, kBlitFragment, why);
    if (!p.id) return false;
    p.position = glGetAttribLocation(p.id, "aPosition");
    p.uv = glGetAttribLocation(p.id, "aUv");
    p.sampler = glGetUniformLocation(p.id, "uTexture");
    p.swizzle = glGetUniformLocation(p.id, "uSwizzle");
    return true;
}

}  // namespace eng
