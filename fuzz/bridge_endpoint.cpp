// The bridge endpoint: the whole text of a message in, the settling script
// (or no answer) out. A page of another origin never gets an answer, and every
// answer settles a call. Run with a raised -max_len (e.g. 1048576) for deep
// nesting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/bridge_endpoint.h"
#include "bridge/page_origin.h"
#include "config/app_config.h"
#include "platform/host_queries.h"

using namespace tavrin::desktop;

namespace {

// A window that keeps nothing: opened addresses are dropped and no save or
// open dialog can be shown, so the fuzzer writes and imports no file.
class QuietHost : public HostQueries {
 public:
  std::string windowTitle() override { return "Tavrin Health"; }
  Size innerSize() override { return {1440, 900}; }
  Size outerSize() override { return {1440, 937}; }
  Position innerPosition() override { return {10, 47}; }
  Position outerPosition() override { return {10, 10}; }
  double scaleFactor() override { return 1.5; }
  bool isMaximized() override { return false; }
  bool isMinimized() override { return false; }
  bool isFullscreen() override { return false; }
  bool isFocused() override { return true; }
  bool isVisible() override { return true; }
  std::vector<MonitorInfo> monitors() override { return {{"screen", {0, 0}, {1920, 1080}, 1}}; }
  std::optional<MonitorInfo> currentMonitor() override { return monitors().front(); }
  std::optional<std::string> openWithDefaultHandler(std::string_view) override { return std::nullopt; }
  bool chooseSavePath(std::string_view, SaveChoice) override { return false; }
  bool chooseOpenPaths(OpenChoice, OpenChosen) override { return false; }
};

constexpr std::string_view runKey = "00112233445566778899aabbccddeeff";
constexpr std::string_view settleOpening = "window.__TAVRIN__ && window.__TAVRIN__.settle(";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AppConfig config;
  static QuietHost host;
  static const BridgeEndpoint endpoint(std::string(runKey), config, host, [](std::string script) {
    if (!std::string_view(script).starts_with(settleOpening)) std::abort();
  });
  const std::string_view message(reinterpret_cast<const char*>(data), size);
  if (endpoint.answer(message, PageOrigin::other)) std::abort();
  const std::optional<std::string> reply = endpoint.answer(message, PageOrigin::privateOrigin);
  if (reply && !std::string_view(*reply).starts_with(settleOpening)) std::abort();
  return 0;
}
