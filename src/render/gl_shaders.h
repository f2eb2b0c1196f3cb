// Loading and linking the GLSL programs that stand in for compiled shader files.
#pragma once
#include <cstdint>
#include <string>

// The text of a shader file from the asset archive; empty when it is missing
// or empty.
std::string read_shader_text(const char* name);
// Compiles and links; 0 (after logging the compiler's words) on failure. An
// empty fragment text makes a program with no fragment stage.
uint32_t link_gl_program(const std::string& vertex_text, const std::string& fragment_text, const char* label);
