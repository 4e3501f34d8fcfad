#include "lib/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "platform/web_view_host.h"

namespace tavrin::desktop {
namespace {

constexpr int failureStatus = 101;
constexpr std::size_t startupStackSize = 8 * 1024 * 1024;

struct ConfigJob {
  std::optional<AppConfig> config;
  std::string failure;
};

void* buildConfig(void* arg) {
  auto* job = static_cast<ConfigJob*>(arg);
  try {
    job->config = buildAppConfig();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

void writeLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

// Builds the configuration record on its own thread while this one waits.
std::optional<AppConfig> buildConfigOnStartupThread() {
  ConfigJob job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, startupStackSize);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, buildConfig, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    writeLine(std::string("fatal: cannot create the start-up thread: ") + std::strerror(rc));
    return std::nullopt;
  }
  pthread_join(thread, nullptr);
  if (!job.config) writeLine("fatal: cannot build the configuration: " + job.failure);
  return job.config;
}

// Runs the window until it is closed; the failure's description, if any. The
// backend's callbacks keep their exceptions from the toolkit and hand them
// back through `run`; what the host throws outside them is caught here.
std::optional<std::string> runWindow(const AppConfig& config, HostExtension* extension) {
  try {
    return makeWebViewHost(extension)->run(config);
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown error");
  }
}

}  // namespace

int runDesktop(HostExtension* extension) {
  std::optional<AppConfig> config = buildConfigOnStartupThread();
  if (!config) return failureStatus;

  if (std::optional<std::string> failure = runWindow(*config, extension)) {
    writeLine("error while running Tavrin Health desktop: " + *failure);
    return failureStatus;
  }
  return 0;
}

}  // namespace tavrin::desktop
