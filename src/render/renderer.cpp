// Provisional renderer: context, clear, present.
#include "render/renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "platform/app.h"
#include "platform/message_box.h"
#include "platform/window.h"

static SDL_GLContext gl_context = nullptr;

bool init_graphics() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    gl_context = main_window ? SDL_GL_CreateContext(main_window) : nullptr;
    if (!gl_context) {
        show_message_box("Error", std::string("No OpenGL 3.3 graphics adapter could be started: ") + SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    return true;
}

void render_frame() {
    if (!gl_context) return;
    glViewport(0, 0, GLsizei(window_width), GLsizei(window_height));
    glClearColor(0.05f, 0.04f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(main_window);
    ++frame_counter;
}

void resize_swap_chain(uint32_t width, uint32_t height, bool minimized) {
    if (minimized) return;
    window_width = width ? width : 1;
    window_height = height ? height : 1;
}

void wait_for_gpu() {
    if (gl_context) glFinish();
}

void shutdown_graphics() {
    if (gl_context) SDL_GL_DeleteContext(gl_context);
    gl_context = nullptr;
}
