#include "bridge/command_router.h"

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/permissions.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;

// A handler that threw: the call is settled as an error, and the host goes on.
BridgeReply thrown(const std::exception& e) { return refusedReply(ErrorCode::internal, "", e.what()); }
BridgeReply later() { return {true, nullptr, true}; }

// The work after a dialog, with the user's choice: on the worker, its reply
// settling the call on the window's thread; without threads, here. A failure
// settles the call as an error, as a handler's does.
template <class Choice>
void finishAfterDialog(std::function<BridgeReply(Choice)> then, Choice choice, const LateReply& settle,
                       const CommandThreads& threads) {
  auto finish = [then = std::move(then), choice = std::move(choice)]() mutable -> BridgeReply {
    try {
      return then(std::move(choice));
    } catch (const std::exception& e) {
      return thrown(e);
    }
  };
  if (!threads.given()) return settle(finish());
  threads.toWorker([finish = std::move(finish), settle, toWindow = threads.toWindow]() mutable {
    toWindow([settle, reply = finish()]() mutable { settle(std::move(reply)); });
  });
}

// Shows the dialog a handler asked for; on the window's thread.
BridgeReply showDialog(SaveStep step, HostQueries& host, const LateReply& settle, const CommandThreads& threads) {
  if (!settle) return refusedReply(ErrorCode::unavailable, "", "the save dialog cannot answer here");
  const bool shown = host.chooseSavePath(
      step.suggestedName, [then = std::move(step.then), settle, threads](std::optional<std::string> path) mutable {
        finishAfterDialog(std::move(then), std::move(path), settle, threads);
      });
  return shown ? later() : refusedReply(ErrorCode::busy, "", "a save dialog is already open");
}

BridgeReply showDialog(OpenStep step, HostQueries& host, const LateReply& settle, const CommandThreads& threads) {
  if (!settle) return refusedReply(ErrorCode::unavailable, "", "the open dialog cannot answer here");
  const bool shown = host.chooseOpenPaths(
      step.mode, [then = std::move(step.then), settle, threads](std::vector<std::string> paths) mutable {
        finishAfterDialog(std::move(then), std::move(paths), settle, threads);
      });
  return shown ? later() : refusedReply(ErrorCode::busy, "", "an open dialog is already open");
}

// A handler's answer as the call's reply, the dialog it asks for shown; on
// the window's thread.
BridgeReply follow(CommandAnswer answer, HostQueries& host, const LateReply& settle, const CommandThreads& threads) {
  return std::visit(
      [&](auto&& part) -> BridgeReply {
        using Part = std::decay_t<decltype(part)>;
        if constexpr (std::is_same_v<Part, BridgeReply>) return std::move(part);
        else return showDialog(std::move(part), host, settle, threads);
      },
      std::move(answer));
}

}  // namespace

BridgeReply handleBridgeCall(std::string_view command, const nlohmann::json& args, std::string_view windowLabel,
                             PageOrigin origin, const AppConfig& config, HostQueries& host, LateReply lateReply,
                             const CommandThreads& threads) {
  const CallCheck check = checkCall(command, windowLabel, origin);
  if (check != CallCheck::allowed) return refusedReply(callRefusal(command, check));
  const CommandRecord* record = findCommand(command);
  if (!record) return refusedReply(callRefusal(command, CallCheck::notFound));
  // Read on the window's thread, before any of the call runs elsewhere.
  const HostValues values{host.today(), host.outreach(), host.panels()};

  if (record->thread == CommandThread::window || !threads.given() || !lateReply) {
    HostQueries* window = record->thread == CommandThread::window ? &host : nullptr;
    return follow(record->handler(Call{args, config, values, window}), host, lateReply, threads);
  }
  threads.toWorker([record, args = Json(args), &config, values, &host, settle = std::move(lateReply), threads] {
    CommandAnswer answer;
    try {
      answer = record->handler(Call{args, config, values, nullptr});
    } catch (const std::exception& e) {
      answer = thrown(e);  // settled as an error, as on the window's thread
    }
    threads.toWindow([answer = std::move(answer), &host, settle, threads]() mutable {
      BridgeReply reply;
      try {
        reply = follow(std::move(answer), host, settle, threads);
      } catch (const std::exception& e) {
        reply = thrown(e);
      }
      if (!reply.later) settle(std::move(reply));
    });
  });
  return later();
}

}  // namespace tavrin::desktop
