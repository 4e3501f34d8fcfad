// Where a bridge call's parts run: window commands answer at once on the
// window's thread; worker commands run on the serial worker and are settled
// once, in the order made, on the window's thread, which the test's own
// thread plays here.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge_endpoint.h"
#include "bridge/command_router.h"
#include "bridge/serial_worker.h"
#include "bridge_said.h"
#include "fake_host_queries.h"
#include "outreach/outreach_service.h"
#include "panels/panel_service.h"

namespace tavrin::desktop {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The window's thread as a test plays it: jobs posted from any thread run
// when the test thread drains them.
class WindowLoop {
 public:
  void post(CommandThreads::Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
  }
  // Runs the jobs posted until `done` holds; false after ten seconds without it.
  template <class Done>
  bool runUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      CommandThreads::Job job;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !jobs_.empty(); })) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
    return true;
  }
  // Runs what has been posted by now, waiting a moment for stragglers.
  void settleDown() {
    runUntil([this] {
      std::this_thread::sleep_for(50ms);
      std::lock_guard lock(mutex_);
      return jobs_.empty();
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<CommandThreads::Job> jobs_;
};

// The fake window, keeping the threads it was asked from.
class ThreadCheckingHost : public testing::FakeHostQueries {
 public:
  std::set<std::thread::id> askedFrom;
  std::string windowTitle() override { return note(FakeHostQueries::windowTitle()); }
  bool chooseSavePath(std::string_view name, SaveChoice chosen) override {
    return note(FakeHostQueries::chooseSavePath(name, std::move(chosen)));
  }
  bool chooseOpenPaths(OpenChoice mode, OpenChosen chosen) override {
    return note(FakeHostQueries::chooseOpenPaths(mode, std::move(chosen)));
  }
  std::chrono::year_month_day today() override { return note(FakeHostQueries::today()); }
  OutreachService* outreach() override { return note(FakeHostQueries::outreach()); }
  PanelService* panels() override { return note(FakeHostQueries::panels()); }

 private:
  template <class T>
  T note(T value) {
    std::lock_guard lock(mutex_);
    askedFrom.insert(std::this_thread::get_id());
    return value;
  }
  std::mutex mutex_;
};

class CommandThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-threads-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    worker.stop();
    std::filesystem::remove_all(folder);
  }

  // A call as the endpoint makes it; its late replies are kept in `settled`
  // with the thread each was settled on.
  BridgeReply call(std::string_view command, const Json& args = Json::object()) {
    const std::size_t index = made++;
    return handleBridgeCall(
        command, args, "main", PageOrigin::privateOrigin, config, host,
        [this, index](BridgeReply reply) {
          settled.push_back({index, std::move(reply), std::this_thread::get_id()});
        },
        threads);
  }
  bool settledCount(std::size_t count) {
    return window.runUntil([&] { return settled.size() >= count; });
  }
  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  struct Settled {
    std::size_t call;
    BridgeReply reply;
    std::thread::id thread;
  };
  AppConfig config;
  ThreadCheckingHost host;
  SerialWorker worker;
  WindowLoop window;
  CommandThreads threads{[this](CommandThreads::Job job) { worker.post(std::move(job)); },
                         [this](CommandThreads::Job job) { window.post(std::move(job)); }};
  std::vector<Settled> settled;
  std::size_t made = 0;
  std::filesystem::path folder;
  const std::thread::id windowThread = std::this_thread::get_id();
};

TEST_F(CommandThreadsTest, WindowCommandsAnswerAtOnce) {
  const std::pair<const char*, Json> answers[] = {
      {"plugin:window|title", "Tavrin Health"},
      {"plugin:app|name", "Tavrin Health"},
      {"plugin:path|basename", "b.csv"},
      {"host_today", {{"date", "2026-12-15"}}},
  };
  for (const auto& [command, value] : answers) {
    const BridgeReply reply = call(command, {{"path", "/a/b.csv"}});
    EXPECT_TRUE(reply.ok) << command;
    EXPECT_FALSE(reply.later) << command;
    EXPECT_EQ(said(reply), value) << command;
  }
  window.settleDown();
  EXPECT_TRUE(settled.empty());
  EXPECT_EQ(host.askedFrom, std::set{windowThread});
}

// Each worker command answers later, and exactly once, with the reply its
// handler gave, an error too; the handler runs off the window's thread, the
// reply is settled on it.
TEST_F(CommandThreadsTest, WorkerCommandsSettleOnceWithTheirHandlersReply) {
  std::set<std::thread::id> loggedFrom;
  OutreachService log(folder / "outreach.sqlite", "tester", [&] {
    loggedFrom.insert(std::this_thread::get_id());
    return std::chrono::year_month_day{std::chrono::year{2026} / 12 / 15};
  });
  PanelService panels(folder / "panels");
  host.outreachLog = &log;
  host.panelLibrary = &panels;

  struct Case {
    const char* command;
    Json args;
    bool ok;
    Json value;
  };
  const Json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "kept"}};
  const Case cases[] = {
      {"panel_list", Json::object(), true, {{"panels", Json::array()}}},
      {"panel_list", Json::array(), false, "the arguments must be an object"},
      {"panel_rows", {{"panelId", "nope"}}, false, "a panel id is 16 lowercase hexadecimal digits"},
      {"outreach_record", step, true, nullptr},
      {"outreach_for_row", {{"seed", 0}, {"rowId", "p-0009-BREAST"}}, true, nullptr},
      {"outreach_for_row", {{"seed", 0}}, false, "rowId must be a text"},
  };
  for (const Case& c : cases) {
    const BridgeReply asked = call(c.command, c.args);
    EXPECT_TRUE(asked.later) << c.command << ": " << asked.value;
  }
  ASSERT_TRUE(settledCount(std::size(cases)));
  window.settleDown();
  ASSERT_EQ(settled.size(), std::size(cases));
  for (std::size_t i = 0; i < settled.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(settled[i].call, i) << c.command;
    EXPECT_EQ(settled[i].thread, windowThread) << c.command;
    EXPECT_EQ(settled[i].reply.ok, c.ok) << c.command << ": " << settled[i].reply.value;
    EXPECT_FALSE(settled[i].reply.later) << c.command;
    if (!c.value.is_null()) {
      EXPECT_EQ(said(settled[i].reply), c.value) << c.command;
    }
  }
  EXPECT_EQ(settled[3].reply.value["note"], "kept");
  EXPECT_EQ(settled[4].reply.value["events"][0]["note"], "kept");
  EXPECT_EQ(loggedFrom.size(), 1u);
  EXPECT_FALSE(loggedFrom.contains(windowThread));
  EXPECT_EQ(host.askedFrom, std::set{windowThread});
}

// Worker commands settle in the order made, window commands made meanwhile
// answer at once, before them.
TEST_F(CommandThreadsTest, WorkerCommandsSettleInTheOrderMade) {
  OutreachService log(folder / "outreach.sqlite");
  host.outreachLog = &log;
  std::promise<void> gate;
  worker.post(
      [opened = gate.get_future().share()] { opened.wait(); });  // holds the worker until the window has answered

  constexpr int steps = 12;
  for (int i = 0; i < steps; ++i) {
    const Json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", std::to_string(i)}};
    ASSERT_TRUE(call("outreach_record", step).later);
    const BridgeReply title = call("plugin:window|title");
    EXPECT_FALSE(title.later);
    EXPECT_EQ(said(title), "Tavrin Health");
  }
  EXPECT_TRUE(settled.empty());
  gate.set_value();
  ASSERT_TRUE(settledCount(steps));
  for (int i = 0; i < steps; ++i) {
    EXPECT_EQ(settled[i].call, std::size_t(2 * i));
    EXPECT_EQ(settled[i].reply.value["note"], std::to_string(i)) << settled[i].reply.value;
  }
}

// A handler that throws on the worker settles its call as an error, once.
TEST_F(CommandThreadsTest, AFailureOnTheWorkerSettlesTheCallAsAnError) {
  OutreachService log(folder / "outreach.sqlite", "tester", outreach::localToday,
                      [](const outreach::PanelKey&) -> std::shared_ptr<const OutreachService::RowIds> {
                        throw std::runtime_error("the panel cannot be built");
                      });
  host.outreachLog = &log;
  const Json step = {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "x"}};
  ASSERT_TRUE(call("outreach_record", step).later);
  ASSERT_TRUE(settledCount(1));
  window.settleDown();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_FALSE(settled[0].reply.ok);
  EXPECT_EQ(said(settled[0].reply), "the panel cannot be built");
}

// A worker command's save dialog: the file made on the worker, the dialog
// shown on the window's thread, the file written on the worker, the call
// settled on the window's thread; a second dialog is refused, later.
TEST_F(CommandThreadsTest, AnExportMakesItsBytesOnTheWorkerAndAsksOnTheWindowsThread) {
  std::filesystem::create_directory(folder / "data");
  OutreachService log(folder / "data" / "outreach.sqlite");
  host.outreachLog = &log;
  ASSERT_TRUE(
      call("outreach_record", {{"seed", 0}, {"rowId", "p-0009-BREAST"}, {"kind", "note"}, {"note", "n"}}).later);
  ASSERT_TRUE(call("outreach_export").later);
  ASSERT_TRUE(call("outreach_export").later);
  ASSERT_TRUE(settledCount(2));  // the step, and the second export's refusal
  EXPECT_EQ(host.saveDialogs, std::vector<std::string>{"tavrin-outreach-log.csv"});
  EXPECT_EQ(settled[1].call, 2u);
  EXPECT_FALSE(settled[1].reply.ok);
  EXPECT_EQ(said(settled[1].reply), "a save dialog is already open");

  const std::filesystem::path chosen = folder / "log.csv";
  host.decideSave(chosen.string());  // the user answers on the window's thread
  ASSERT_TRUE(settledCount(3));
  window.settleDown();
  ASSERT_EQ(settled.size(), 3u);
  EXPECT_EQ(settled[2].call, 1u);
  EXPECT_EQ(settled[2].thread, windowThread);
  EXPECT_EQ(said(settled[2].reply), Json({{"saved", true}, {"path", chosen.string()}}));
  EXPECT_TRUE(read(chosen).starts_with("id,recordedAt,seed,rowId,kind,date,note,"));
  EXPECT_EQ(host.askedFrom, std::set{windowThread});

  // A window command's dialog writes on the worker too.
  const BridgeReply queue = call("export_save_csv", {{"suggestedName", "queue.csv"}, {"contents", "a,b\r\n"}});
  ASSERT_TRUE(queue.later) << queue.value;
  host.decideSave(std::nullopt);
  ASSERT_TRUE(settledCount(4));
  EXPECT_EQ(said(settled[3].reply), Json({{"saved", false}}));
  EXPECT_EQ(settled[3].thread, windowThread);
}

// The open dialog of an import is shown on the window's thread once the
// worker found nothing against it; cancelled, the call settles unstarted.
TEST_F(CommandThreadsTest, AnImportAsksOnTheWindowsThread) {
  PanelService panels(folder / "panels");
  host.panelLibrary = &panels;
  ASSERT_TRUE(call("panel_import_start", {{"mode", "folder"}}).later);
  ASSERT_TRUE(call("panel_import_start", {{"mode", "file"}}).later);
  ASSERT_TRUE(settledCount(1));
  EXPECT_EQ(said(settled[0].reply), "mode must be \"files\" or \"folder\"");
  EXPECT_EQ(host.openDialogs, std::vector<OpenChoice>{OpenChoice::folder});
  host.decideOpen({});
  ASSERT_TRUE(settledCount(2));
  EXPECT_EQ(said(settled[1].reply), Json({{"started", false}}));
  EXPECT_EQ(host.askedFrom, std::set{windowThread});
}

// A late reply made for the page before a new document replaced it settles
// nothing: the new page's calls count their ids from 1 again.
TEST_F(CommandThreadsTest, ALateReplyForAPageThatWasReplacedIsDropped) {
  PanelService panels(folder / "panels");
  host.panelLibrary = &panels;
  std::vector<std::string> sent;
  BridgeEndpoint endpoint{"00112233445566778899aabbccddeeff", config, host,
                          [&](std::string script) { sent.push_back(std::move(script)); }, threads};
  const auto message = [](int id) {
    return Json{
        {"key", "00112233445566778899aabbccddeeff"}, {"id", id}, {"cmd", "panel_list"}, {"args", Json::object()}}
        .dump();
  };
  EXPECT_EQ(endpoint.answer(message(1), PageOrigin::privateOrigin), std::nullopt);
  ASSERT_TRUE(window.runUntil([&] { return !sent.empty(); }));
  EXPECT_EQ(sent,
            std::vector<std::string>{R"(window.__TAVRIN__ && window.__TAVRIN__.settle(1, true, '{"panels":[]}');)"});

  std::promise<void> gate;
  worker.post([opened = gate.get_future().share()] { opened.wait(); });
  EXPECT_EQ(endpoint.answer(message(2), PageOrigin::privateOrigin), std::nullopt);
  endpoint.pageChanged();
  EXPECT_EQ(endpoint.answer(message(3), PageOrigin::privateOrigin), std::nullopt);
  gate.set_value();
  ASSERT_TRUE(window.runUntil([&] { return sent.size() == 2; }));
  window.settleDown();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[1].find("settle(3, true"), std::string::npos) << sent[1];
}

TEST(SerialWorkerTest, RunsJobsOneAtATimeInTheOrderPosted) {
  SerialWorker worker;
  std::vector<int> ran;  // touched by the worker alone until it stops
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 50; ++i) {
    worker.post([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      ran.push_back(i);
      std::this_thread::yield();
      running.fetch_sub(1);
    });
  }
  std::promise<void> done;
  worker.post([&] { done.set_value(); });
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  worker.stop();
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_FALSE(overlapped);
}

// Stopping drops the jobs not started, waits for the running one, and drops
// what is posted afterwards.
TEST(SerialWorkerTest, StopDropsWhatHasNotStartedAndWaitsForTheRunningJob) {
  SerialWorker worker;
  std::promise<void> started;
  std::promise<void> gate;
  std::atomic<bool> finished{false};
  worker.post([&, opened = gate.get_future().share()] {
    started.set_value();
    opened.wait();
    finished = true;
  });
  started.get_future().wait();

  // Each job left waiting lets go of its token when it is dropped unrun.
  std::atomic<int> ran{0};
  auto tokens = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = tokens;
  for (int i = 0; i < 3; ++i) worker.post([&ran, token = tokens] { ++ran; });
  tokens.reset();
  std::thread stopper([&] { worker.stop(); });
  while (!watch.expired()) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(finished);
  gate.set_value();
  stopper.join();
  EXPECT_TRUE(finished);
  worker.post([&ran] { ++ran; });
  worker.stop();
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace tavrin::desktop
