#pragma once
// The program's own names where the platform asks for them; the engine names no product.
namespace app_identity {

// SDL's preferences folder: players' saves live there, so these two never change.
inline constexpr const char* kPrefsOrg = "splashdown";
inline constexpr const char* kPrefsApp = "splashdown";
inline constexpr const char* kWindowTitle = "Splashdown";
inline constexpr const char* kCommand = "splashdown"; // as usage texts name the program
// A font folder looked in before the system's (see the manual page).
inline constexpr const char* kFontDirVariable = "SPLASHDOWN_FONT_DIR";

} // namespace app_identity
