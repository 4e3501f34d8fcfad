/*
 * Assembles the configuration from the header's defaults, the embedded store and an icon computed
 * at compile time. The record only points to the store and the icon's static pixels, so copying it
 * copies neither.
 */
#include "config/app_config.h"

#include "store/document_store.h"

namespace tavrin::desktop {
namespace {

// The default window icon: 32 × 32 pixels, each red 255, green 0, blue 0, alpha 127.
constexpr std::array<std::uint8_t, windowIconSize * windowIconSize * 4> makeWindowIcon() {
  std::array<std::uint8_t, windowIconSize * windowIconSize * 4> pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 255;
    pixels[i + 1] = 0;
    pixels[i + 2] = 0;
    pixels[i + 3] = 127;
  }
  return pixels;
}

constexpr auto windowIcon = makeWindowIcon();

}  // namespace

AppConfig buildAppConfig() {
  AppConfig config;
  config.store = &embeddedStore();
  config.windowIcon = windowIcon;
  return config;
}

}  // namespace tavrin::desktop
