/*
 * Reads panels on demand and keeps the latest used, the oldest at the front of slots_. open and
 * get both start with find, which takes out a slot of another day, so an id has at most one slot;
 * a new one enters through keep. A slot let go during its read waits in retired_ until a later
 * find or the destructor joins its thread. What the reading thread hands over passes under the
 * slot's own mutex, while the two lists have no lock.
 */
#include "tavrin/imported/loaded_panels.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavrin::imported {

// One panel read or being read. The reading thread fills `load` and sets
// `ended` under the mutex.
struct LoadedPanels::Slot {
  std::string id;
  std::int32_t asOf = 0;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
  PanelLoad load;

  bool hasEnded() {
    std::lock_guard lock(mutex);
    return ended;
  }
  const PanelLoad& waitForEnd() {
    std::unique_lock lock(mutex);
    endedSignal.wait(lock, [this] { return ended; });
    return load;
  }
  void join() {
    if (reader.joinable()) reader.join();
  }
};

// The reading threads use load_ by reference, so they must end before the members are destroyed. A
// std::thread destroyed while still joinable would also terminate the program.
LoadedPanels::~LoadedPanels() {
  for (const auto& slot : slots_) slot->join();
  for (const auto& slot : retired_) slot->join();
}

void LoadedPanels::joinEnded() {
  std::erase_if(retired_, [](const std::shared_ptr<Slot>& slot) {
    if (!slot->hasEnded()) return false;
    slot->join();
    return true;
  });
}

void LoadedPanels::retire(std::shared_ptr<Slot> slot) {
  // A running read is set aside so that the caller does not wait for it. A slot filled by get has
  // no thread, and its join does nothing.
  if (slot->reader.joinable() && !slot->hasEnded()) {
    retired_.push_back(std::move(slot));
  } else {
    slot->join();
  }
}

std::shared_ptr<LoadedPanels::Slot> LoadedPanels::find(std::string_view id, std::int32_t asOf) {
  joinEnded();
  const auto at = std::find_if(slots_.begin(), slots_.end(), [&](const auto& slot) { return slot->id == id; });
  if (at == slots_.end()) return nullptr;
  std::shared_ptr<Slot> slot = *at;
  slots_.erase(at);
  if (slot->asOf != asOf) {  // another day: read again
    retire(std::move(slot));
    return nullptr;
  }
  slots_.push_back(slot);  // the most recently used
  return slot;
}

void LoadedPanels::keep(std::shared_ptr<Slot> slot) {
  slots_.push_back(std::move(slot));
  // With two held, keeping C after A and B retires A and leaves B, C.
  while (slots_.size() > held) {
    retire(std::move(slots_.front()));
    slots_.erase(slots_.begin());
  }
}

LoadedPanels::Status LoadedPanels::open(const std::string& id, std::int32_t asOf) {
  std::shared_ptr<Slot> slot = find(id, asOf);
  if (!slot) {
    slot = std::make_shared<Slot>();
    slot->id = id;
    slot->asOf = asOf;
    // The thread holds the slot, so that it may be let go while it reads.
    slot->reader = std::thread([slot, &read = load_] {
      // Read without the mutex, so hasEnded can answer during a long read. The id and day are set
      // before the thread starts and not changed afterwards.
      PanelLoad load = read(slot->id, slot->asOf);
      {
        std::lock_guard lock(slot->mutex);
        slot->load = std::move(load);
        slot->ended = true;
      }
      slot->endedSignal.notify_all();
    });
    keep(slot);
    return {};
  }
  if (!slot->hasEnded()) return {};
  // Returns at once, since the read has ended; the local slot keeps the referenced load alive past
  // the drop below.
  const PanelLoad& load = slot->waitForEnd();
  if (load.panel) return {State::ready, load.panel, {}};
  Status failed{State::failed, nullptr, load.error};
  drop(id);
  return failed;
}

PanelLoad LoadedPanels::get(const std::string& id, std::int32_t asOf) {
  if (std::shared_ptr<Slot> slot = find(id, asOf)) {
    PanelLoad load = slot->waitForEnd();
    // A failure is not kept, so the next call reads again.
    if (!load.panel) drop(id);
    return load;
  }
  PanelLoad load = load_(id, asOf);
  if (load.panel) {
    auto slot = std::make_shared<Slot>();
    slot->id = id;
    slot->asOf = asOf;
    // No thread was started for this slot; marked as ended, it makes later waits return at once.
    slot->ended = true;
    slot->load = load;
    keep(std::move(slot));
  }
  return load;
}

void LoadedPanels::drop(std::string_view id) {
  const auto at = std::find_if(slots_.begin(), slots_.end(), [&](const auto& slot) { return slot->id == id; });
  if (at == slots_.end()) return;
  std::shared_ptr<Slot> slot = *at;
  slots_.erase(at);
  retire(std::move(slot));
}

}  // namespace tavrin::imported
