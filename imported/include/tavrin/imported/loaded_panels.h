#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/imported/loaded_panel.h"

namespace tavrin::imported {

// The imported panels the bridge has read lately, each with its worklist as
// of a day: at most two, the least recently used let go first. A panel asked
// for as of another day is read again. Called on one thread (the window's);
// `open` reads a panel on a thread of its own, the other calls on theirs.
class LoadedPanels {
 public:
  static constexpr std::size_t held = 2;

  // Reads the panel an id names as of a day, on whichever thread asks.
  using Loader = std::function<PanelLoad(const std::string& id, std::int32_t asOf)>;

  explicit LoadedPanels(Loader load) : load_(std::move(load)) {}
  // Waits for the reads still running.
  ~LoadedPanels();
  LoadedPanels(const LoadedPanels&) = delete;
  LoadedPanels& operator=(const LoadedPanels&) = delete;

  enum class State { loading, ready, failed };
  struct Status {
    State state = State::loading;
    std::shared_ptr<const LoadedPanel> panel;  // ready
    std::string error;                         // failed
  };
  // The panel's state, its read started on a thread of its own when it is
  // neither held nor being read. A failure is told once; the next call
  // tries again.
  Status open(const std::string& id, std::int32_t asOf);

  // The panel, read now (or its read waited for) when it is not held.
  PanelLoad get(const std::string& id, std::int32_t asOf);

  // Lets the panel go: it was renamed, removed or imported anew.
  void drop(std::string_view id);

 private:
  struct Slot;
  std::shared_ptr<Slot> find(std::string_view id, std::int32_t asOf);
  void keep(std::shared_ptr<Slot> slot);
  void retire(std::shared_ptr<Slot> slot);
  void joinEnded();

  Loader load_;
  std::vector<std::shared_ptr<Slot>> slots_;    // the most recently used last
  std::vector<std::shared_ptr<Slot>> retired_;  // let go while still being read
};

}  // namespace tavrin::imported
