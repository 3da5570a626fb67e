// The main menu's connectivity probe against a loopback server: labels, the flag and the
// advertising objects, polled frame by frame.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "FlowFixture.h"

#include "engine/platform/LoopbackHttpServer.h"
#include "Scripts/Scenes/ControllerMain.h"

namespace flow_test {
namespace {

using cc::test::LoopbackHttpServer;

// status > 0: a server answering with it; 0: nothing listens (connection refused).
struct ProbeCase {
  const char* name;
  int status;
  bool online;
};

// Loopback requests must never go through a proxy from the environment (curl reads these).
class NoProxy {
 public:
  NoProxy() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      if (const char* v = std::getenv(name)) mSaved.emplace_back(name, v);
      unsetenv(name);
    }
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
      if (const char* v = std::getenv(name)) mSaved.emplace_back(name, v);
      else mUnset.emplace_back(name);
      setenv(name, "127.0.0.1,localhost", 1);
    }
  }
  ~NoProxy() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(name);
    for (const auto& name : mUnset) unsetenv(name.c_str());
    for (const auto& [name, value] : mSaved) setenv(name.c_str(), value.c_str(), 1);
  }
  NoProxy(const NoProxy&) = delete;
  NoProxy& operator=(const NoProxy&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> mSaved;
  std::vector<std::string> mUnset;
};

class ProbeTest : public FlowTest, public ::testing::WithParamInterface<ProbeCase> {
 protected:
  NoProxy mNoProxy;
  /// Runs menu frames until the version label changes from its content text (at most ~10 s of
  /// real time, for the network); true when it changed.
  bool StepUntilProbed() {
    for (int i = 0; i < 2000; ++i) {
      if (TextAt("TextVersion") != "Ver.") return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_P(ProbeTest, probeResult_should_setFlagLabelAndAdvertising) {
  const ProbeCase& c = GetParam();
  std::unique_ptr<LoopbackHttpServer> server;
  if (c.status > 0) {
    server = std::make_unique<LoopbackHttpServer>(c.status);
    ASSERT_GT(server->Port(), 0);
    cc::Config::Set("probe-url", server->Url("/probe"));
  } else {
    cc::Config::Set("probe-url", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/");
  }
  ObjectsGL::_Internet = !c.online;  // the result must overwrite the previous value
  Open("Main");
  EXPECT_FALSE(Get("Admob")->ActiveSelf());
  EXPECT_FALSE(Get("OtherAds")->ActiveSelf());
  ASSERT_TRUE(StepUntilProbed());
  EXPECT_EQ(ObjectsGL::_Internet, c.online);
  EXPECT_EQ(TextAt("TextVersion"), "Ver. " + std::string(cc::AppServices::Version()) + (c.online ? " @" : " #"));
  EXPECT_EQ(Get("Admob")->ActiveSelf(), c.online);
  EXPECT_EQ(Get("OtherAds")->ActiveSelf(), c.online);
  if (server) {
    EXPECT_EQ(server->Requests(), 1) << "one request per visit";
  }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ProbeTest,
                         ::testing::Values(ProbeCase{"Ok", 200, true}, ProbeCase{"ServerError", 500, true},
                                           ProbeCase{"NotFound", 404, true}, ProbeCase{"Refused", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class PendingProbeTest : public FlowTest {
 protected:
  NoProxy mNoProxy;
};

// A server that never answers: the menu goes on (reveal at 5 s, start sequence), and leaving the
// menu abandons the probe without recording anything.
TEST_F(PendingProbeTest, leavingBeforeTheAnswer_should_keepThePreviousFlag) {
  LoopbackHttpServer silent(0);
  ASSERT_GT(silent.Port(), 0);
  cc::Config::Set("probe-url", silent.Url());
  ObjectsGL::_Internet = true;
  Open("Main");
  Wait(5.05);
  EXPECT_TRUE(Get("PodMenu")->ActiveSelf()) << "the reveal does not wait for the probe";
  EXPECT_EQ(TextAt("TextVersion"), "Ver.");
  Click("ButtonStart");
  Wait(1.2);
  ASSERT_EQ(W().SceneName(), "Task");
  Step(20);
  EXPECT_TRUE(ObjectsGL::_Internet);
}

}  // namespace
}  // namespace flow_test
