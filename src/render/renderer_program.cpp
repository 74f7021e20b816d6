#include "renderer_impl.h"

#include <algorithm>

namespace render {

namespace {

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
attribute vec4 aMul;
attribute vec4 aAdd;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vMul;
varying vec4 vAdd;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMul = aMul;
    vAdd = aAdd;
    gl_Position = vec4(aPos * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

// Channel values are whole numbers 0..255 before the transform (the texel times the vertex
// colour, rounded), so 25 * 10 is exactly 250 and 26 * 10 exactly 260, limited to 255.
// Multipliers as large as 16711680 need highp; without it the CPU limits them first.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform float uCoverage;
varying vec2 vUv;
varying vec4 vColor;
varying vec4 vMul;
varying vec4 vAdd;
void main() {
    vec4 t = texture2D(uTexture, vUv);
    // The glyph atlas holds coverage alone: white of that alpha.
    t = mix(t, vec4(1.0, 1.0, 1.0, t.a), uCoverage);
    vec4 v = floor(t * vColor + 0.5);
    gl_FragColor = clamp(v * vMul + vAdd, 0.0, 255.0) / 255.0;
}
)";

GLuint compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Why a shader did not compile: the stage with the compiler's log, or "" when it did.
std::string compileProblem(GLuint s, const char* stage) {
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return "";
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    return std::string(stage) + " shader: " + log;
}

}  // namespace

engine::Status Renderer::Impl::prepare() {
    // Asked only once the link failed: each question waits for the GPU (a round trip to
    // another process in a browser).
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    const char* names[] = {"aPos", "aUv", "aColor", "aMul", "aAdd"};
    for (GLuint i = 0; i < 5; ++i) glBindAttribLocation(program, i, names[i]);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    std::string problem;
    if (!ok) {
        problem = compileProblem(vs, "vertex");
        if (problem.empty()) problem = compileProblem(fs, "fragment");
        if (problem.empty()) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            problem = std::string("shader program: ") + log;
        }
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!ok) return engine::Problem{.what = problem};
    uScale = glGetUniformLocation(program, "uScale");
    uTexture = glGetUniformLocation(program, "uTexture");
    uCoverage = glGetUniformLocation(program, "uCoverage");
    GLint range[2] = {0, 0}, precision = 0;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    highp = precision > 0;

    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    if (!text.createAtlas())
        return engine::Problem{.what = "glyph atlas: texture of " + std::to_string(text.atlasSize()) + " x " +
                                       std::to_string(text.atlasSize()) + " pixels could not be created"};
    return engine::Done{};
}

engine::Status Renderer::Impl::attach(const engine::Library& lib) {
    library = &lib;
    designW = float(std::max(1, lib.width));
    designH = float(std::max(1, lib.height));
    text.init(lib);
    text.setNotices([this](const std::string& what) {
        if (notice) notice(what);
    });
    for (const auto& a : lib.atlases)
        if (!a.pixels) return engine::Problem{.what = "atlas " + a.file + ": no pixels were handed to the renderer"};
    atlases.attach(lib, [this](const std::string& what) {
        if (notice) notice(what);
    });
    return engine::Done{};
}

}  // namespace render
