#pragma once
// What an image draws: a procedural shape (tinted by the image colour) or an embedded icon.

#include <cstdint>
#include <string>

namespace eng {

enum class SpriteKind : std::uint8_t {
    Rect,        // plain filled rectangle
    RoundedRect, // filled rectangle with round corners of `radius` units, smooth edges
    Circle,      // ellipse filling the rectangle, smooth edge
    SoftShadow,  // blurred rounded rectangle (radius + blur), for gentle drop shadows
    RoundedRing, // the outline of a RoundedRect, `line` units wide inside its rectangle
    Icon,        // an icon rasterised from our SVG at build time, tinted by the colour
};

struct Sprite {
    SpriteKind kind = SpriteKind::Rect;
    float radius = 0; // RoundedRect / SoftShadow corner radius, canvas units
    float blur = 0;   // SoftShadow blur width, canvas units
    std::string icon; // Icon: file stem in assets/icons ("sound_on", "star", ...)
    float line = 0;   // RoundedRing line width, canvas units

    [[nodiscard]] static Sprite Plain() { return {}; }
    [[nodiscard]] static Sprite Rounded(float r) { return {SpriteKind::RoundedRect, r, 0, {}}; }
    [[nodiscard]] static Sprite Round() { return {SpriteKind::Circle, 0, 0, {}}; }
    [[nodiscard]] static Sprite Shadow(float r, float b) { return {SpriteKind::SoftShadow, r, b, {}}; }
    [[nodiscard]] static Sprite Ring(float r, float line) { return {SpriteKind::RoundedRing, r, 0, {}, line}; }
    [[nodiscard]] static Sprite FromIcon(std::string name) { return {SpriteKind::Icon, 0, 0, std::move(name)}; }
    bool operator==(const Sprite&) const = default;
};

} // namespace eng
