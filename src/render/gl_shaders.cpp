/*
 * Turns shader text from the game's assets into linked OpenGL programs. Each stage is compiled on
 * its own, and a failure is logged under the caller's label and comes back as 0, with the objects
 * made so far deleted. A current GL context is needed for all but the reading.
 */
#include "render/gl_shaders.h"

#include <epoxy/gl.h>

#include "platform/asset_pak.h"
#include "platform/log.h"

// A failed read gives an empty string, which link_gl_program takes as "no fragment stage" when
// passed as the fragment text.
std::string read_shader_text(const char* name) {
    std::string text;
    if (!read_asset_text(text, name)) return {};
    return text;
}

namespace {

GLuint compile_stage(GLenum kind, const std::string& text, const char* label) {
    GLuint shader = glCreateShader(kind);
    if (!shader) return 0;
    const char* source = text.c_str();
    // The null length array makes GL read up to the terminating zero.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log_line(std::string("Shader ") + label + " does not compile: " + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

uint32_t link_gl_program(const std::string& vertex_text, const std::string& fragment_text, const char* label) {
    GLuint vs = compile_stage(GL_VERTEX_SHADER, vertex_text, label);
    GLuint fs = fragment_text.empty() ? 0 : compile_stage(GL_FRAGMENT_SHADER, fragment_text, label);
    if (!vs || (!fragment_text.empty() && !fs)) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    if (fs) glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it once the program goes.
    glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        log_line(std::string("Shader program ") + label + " does not link: " + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
