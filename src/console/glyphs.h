#pragma once

// Code page 437 glyphs the screens draw with, by name.
namespace console::glyph {

inline constexpr unsigned char DoubleTopLeft = 201;
inline constexpr unsigned char DoubleTopRight = 187;
inline constexpr unsigned char DoubleBottomLeft = 200;
inline constexpr unsigned char DoubleBottomRight = 188;
inline constexpr unsigned char DoubleHorizontal = 205;
inline constexpr unsigned char DoubleVertical = 186;
inline constexpr unsigned char LightShade = 176;
inline constexpr unsigned char FullBlock = 219;
inline constexpr unsigned char LowerHalf = 220;
inline constexpr unsigned char LeftHalf = 221;
inline constexpr unsigned char RightHalf = 222;
inline constexpr unsigned char UpperHalf = 223;
inline constexpr unsigned char CentredDot = 249;

}  // namespace console::glyph
