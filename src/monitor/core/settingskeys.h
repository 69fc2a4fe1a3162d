#pragma once
// The keys of the settings file, "=" included, and the first-run defaults.
namespace monitor {

inline constexpr char kKeyTop[] = "TOP=";
inline constexpr char kKeyLeft[] = "LEFT=";
inline constexpr char kKeyHeight[] = "HEIGHT=";
inline constexpr char kKeyWidth[] = "WIDTH=";
inline constexpr char kKeyWordWrap[] = "WORD_WRAP=";
inline constexpr char kKeyFontSize[] = "FONT_SIZE=";

// Outer window geometry in twips.
inline constexpr double kDefaultTop = 2670;
inline constexpr double kDefaultLeft = 2010;
inline constexpr double kDefaultHeight = 3405;
inline constexpr double kDefaultWidth = 7455;
// Applied on the first run and for an empty FONT_SIZE value.
inline constexpr float kDefaultFontSize = 11;

// The only sizes that a FONT_SIZE value applies, tested in this order.
inline constexpr float kAppliedFontSizes[] = {8, 9, 11, 12, 17, 20};

} // namespace monitor
