/* The floor for the page's start-up benchmark: an SDL2 program that does nothing but open a
 * window, create a renderer and draw a few rectangles a frame, built with the same toolchain and
 * SDL2 as the game. It marks its first presented frame on the console and on window so the
 * benchmark can read the time either way. */
#include <SDL.h>
#include <emscripten.h>
#include <stdio.h>

static SDL_Renderer* renderer;
static int frame;

static void draw(void) {
    SDL_SetRenderDrawColor(renderer, 18, 60, 110, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < 8; ++i) {
        SDL_Rect r = {20 + i * 40, 100 + (frame * (i + 1)) % 400, 30, 30};
        SDL_SetRenderDrawColor(renderer, (Uint8)(40 * i), 200, (Uint8)(255 - 30 * i), 255);
        SDL_RenderFillRect(renderer, &r);
    }
    SDL_RenderPresent(renderer);
    if (frame++ == 0) {
        EM_ASM({ window.bareFirstFrameMs = performance.now(); });
        printf("bare-sdl: first frame\n");
    }
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        printf("bare-sdl: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 360, 640, 0);
    renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
    if (!renderer) {
        printf("bare-sdl: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    emscripten_set_main_loop(draw, 0, 1);
    return 0;
}
