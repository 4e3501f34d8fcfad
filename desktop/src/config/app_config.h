#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "config/base_page_policy.h"

namespace tavrin::desktop {

class DocumentStore;

struct Identity {
  std::string_view productName = "Tavrin Health";
  std::string_view identifier = "health.tavrin.desktop";  // also names the web view's profile folder
  std::string_view version = "0.1.0";
};

// The one window. Sizes are logical pixels; the window system places it.
struct WindowSettings {
  std::string_view label = "main";
  std::string_view url = "index.html";
  std::string_view title = "Tavrin Health";
  int width = 1440;
  int height = 900;
  int minWidth = 1024;
  int minHeight = 640;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool alwaysOnTop = false;
  bool fileDropHandledByHost = true;  // dropped files go to the host, not the page
  bool zoomHotkeys = false;           // Ctrl with plus, minus, 0 or the wheel zooms; off, the page cannot be zoomed
  bool incognito = false;             // off: the web view's profile persists between runs
  bool devtools = false;
};

struct SecuritySettings {
  // The page's policy before the page's nonces and script hashes are added;
  // 'wasm-unsafe-eval' lets the page compile the engine module and allows no
  // script evaluation. The same text the loopback server sends.
  std::string_view contentSecurityPolicy = basePagePolicy;
};

// The private origin that the content protocol answers.
inline constexpr std::string_view privateScheme = "tavrin";
inline constexpr std::string_view privateOrigin = "tavrin://app";

inline constexpr int windowIconSize = 32;

struct AppConfig {
  Identity identity;
  std::array<WindowSettings, 1> windows;
  SecuritySettings security;
  const DocumentStore* store = nullptr;
  std::span<const std::uint8_t> windowIcon;  // 32 × 32 RGBA, rows from the top
};

// The constant configuration with the embedded store and window icon.
AppConfig buildAppConfig();

}  // namespace tavrin::desktop
