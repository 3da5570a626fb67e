#include "engine/platform/HttpProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LoopbackHttpServer.h"
#include "PlatformTestSupport.h"

namespace cc {
namespace {

using Clock = std::chrono::steady_clock;

// Polls like the game does, once per "frame", until the probe is no longer running. The deadline
// only keeps a broken probe from hanging the suite.
void PollUntilDone(HttpProbe& probe) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (probe.State() == HttpProbeState::Running && Clock::now() < deadline) {
    probe.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class HttpProbeTest : public ::testing::Test {
 protected:
  // Loopback requests must never go through a proxy from the environment.
  test::ScopedEnv mNoProxy{"no_proxy", "127.0.0.1,localhost"};
  test::ScopedEnv mNoProxyUpper{"NO_PROXY", "127.0.0.1,localhost"};
};

class HttpProbeStatus : public HttpProbeTest, public ::testing::WithParamInterface<int> {};

// Any HTTP answer means the endpoint was reached, error statuses included.
TEST_P(HttpProbeStatus, answeredRequest_should_notBeATransportError) {
  test::LoopbackHttpServer server(GetParam());
  ASSERT_NE(server.Port(), 0);
  HttpProbe probe;
  probe.Start(server.Url("/generate_204"), 2.0, 5.0);
  EXPECT_EQ(probe.State(), HttpProbeState::Running);
  PollUntilDone(probe);

  ASSERT_EQ(probe.State(), HttpProbeState::Done);
  EXPECT_FALSE(probe.TransportError()) << probe.ErrorMessage();
  EXPECT_EQ(probe.HttpStatus(), GetParam());
  EXPECT_EQ(server.Requests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, HttpProbeStatus, ::testing::Values(200, 302, 404, 500));

TEST_F(HttpProbeTest, closedPort_should_beATransportError) {
  HttpProbe probe;
  probe.Start("http://127.0.0.1:" + std::to_string(test::LoopbackHttpServer::ClosedPort()) + "/", 2.0, 5.0);
  PollUntilDone(probe);
  ASSERT_EQ(probe.State(), HttpProbeState::Done);
  EXPECT_TRUE(probe.TransportError());
  EXPECT_FALSE(probe.TimedOut());
  EXPECT_EQ(probe.HttpStatus(), 0);
  EXPECT_FALSE(probe.ErrorMessage().empty());
}

// A server that accepts and never answers: the probe keeps running across polls, each of which
// returns at once (with time-outs far beyond what a loaded machine could take for ten polls)...
TEST_F(HttpProbeTest, silentServer_should_keepTheProbeRunningAcrossPolls) {
  test::LoopbackHttpServer server(0);
  ASSERT_NE(server.Port(), 0);
  HttpProbe probe;
  probe.Start(server.Url(), 60.0, 60.0);
  for (int frame = 0; frame < 10; ++frame) {
    probe.Poll();
    ASSERT_EQ(probe.State(), HttpProbeState::Running) << "frame " << frame;
  }
  probe.Cancel();
}

// ...and ends with a time-out once the total time-out has passed, never before it.
TEST_F(HttpProbeTest, silentServer_should_endWithATimeOut) {
  test::LoopbackHttpServer server(0);
  ASSERT_NE(server.Port(), 0);
  HttpProbe probe;
  const auto started = Clock::now();
  probe.Start(server.Url(), 0.5, 0.5);
  PollUntilDone(probe);

  ASSERT_EQ(probe.State(), HttpProbeState::Done);
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(450));
  EXPECT_TRUE(probe.TransportError());
  EXPECT_TRUE(probe.TimedOut()) << probe.ErrorMessage();
  EXPECT_EQ(server.Requests(), 1);
}

TEST_F(HttpProbeTest, destroyingOrRestartingARunningProbe_should_abandonTheRequest) {
  test::LoopbackHttpServer silent(0);
  test::LoopbackHttpServer answering(200);
  {
    HttpProbe abandoned;
    abandoned.Start(silent.Url(), 5.0, 30.0);
    abandoned.Poll();
  }
  HttpProbe probe;
  probe.Start(silent.Url(), 5.0, 30.0);
  probe.Poll();
  probe.Start(answering.Url(), 2.0, 5.0);
  PollUntilDone(probe);
  EXPECT_FALSE(probe.TransportError()) << probe.ErrorMessage();
  EXPECT_EQ(probe.HttpStatus(), 200);

  probe.Start(silent.Url(), 5.0, 30.0);
  probe.Cancel();
  EXPECT_EQ(probe.State(), HttpProbeState::Idle);
  probe.Poll();
  EXPECT_EQ(probe.State(), HttpProbeState::Idle);
}

class HttpProbeScheme : public HttpProbeTest, public ::testing::WithParamInterface<const char*> {};

// Only http and https are probed; anything else ends at once, without any traffic.
TEST_P(HttpProbeScheme, otherScheme_should_failAtOnceWithAMessage) {
  HttpProbe probe;
  ::testing::internal::CaptureStderr();
  probe.Start(GetParam(), 1.0, 1.0);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(probe.State(), HttpProbeState::Done);
  EXPECT_TRUE(probe.TransportError());
  EXPECT_NE(log.find("http"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Refused, HttpProbeScheme,
                         ::testing::Values("file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/",
                                           "127.0.0.1:80", "", "http:/127.0.0.1", "javascript:alert(1)"));

}  // namespace
}  // namespace cc
