#pragma once
// Owning handles for SDL objects: each frees its object when it goes, so a cache entry or the
// renderer drops a texture, surface, font or window by letting go of the handle.

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace eng {

template <class T, void (*Free)(T*)> struct SdlDeleter {
    void operator()(T* p) const noexcept {
        if (p) Free(p);
    }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_Surface, SDL_FreeSurface>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter<TTF_Font, TTF_CloseFont>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;

} // namespace eng
