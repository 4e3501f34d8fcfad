#pragma once
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::desktop {

// Runs the bodies of callbacks that a toolkit calls from C. An exception must
// not unwind through the toolkit's frames, so it stops here and its
// description is kept as the host's failure; the backend then ends its event
// loop and reports it like a start-up failure.
class CallbackGuard {
 public:
  // Runs `body`; returns false when it threw.
  template <class Body>
  bool run(Body&& body) noexcept {
    try {
      std::forward<Body>(body)();
      return true;
    } catch (const std::exception& e) {
      keep(e.what());
    } catch (...) {
      keep("unknown error");
    }
    return false;
  }

  // The first failure's description, if any callback threw.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void keep(const char* description) noexcept {
    if (failure_) return;
    try {
      failure_.emplace(description);
    } catch (...) {
      failure_.emplace();  // no room for the text: an empty string allocates nothing
    }
  }

  std::optional<std::string> failure_;
};

}  // namespace tavrin::desktop
