// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#include "RosNode.h"

#include <brellix_ros/ReadPeaks.h>
#include <brellix_ros/RecordStatus.h>
#include <brellix_ros/SetSampleFrequency.h>
#include <brellix_ros/SetToolFrame.h>
#include <diagnostic_msgs/DiagnosticArray.h>
#include <std_srvs/Trigger.h>

#include "Diagnostics.h"

namespace brellix::node {
namespace {

// Records that may wait for one subscriber: a few seconds at the fastest rate a line carries.
constexpr std::uint32_t kWrenchQueue = 4096;

// fromNSec takes an unsigned count, hence the cast; it splits 1500000000 ns into 1 s and 500000000
// ns. The count must not be negative, or the cast turns it into a huge one.
ros::Time Stamp(std::int64_t nanoseconds) {
  ros::Time stamp;
  stamp.fromNSec(static_cast<std::uint64_t>(nanoseconds));
  return stamp;
}

// The array is in the order FX, FY, FZ, TX, TY, TZ, so indexes 0 to 2 are the force and 3 to 5 the
// torque.
void Put(geometry_msgs::Wrench& wrench, const std::array<double, 6>& values) {
  wrench.force.x = values[0];
  wrench.force.y = values[1];
  wrench.force.z = values[2];
  wrench.torque.x = values[3];
  wrench.torque.y = values[4];
  wrench.torque.z = values[5];
}

// There is no default label, so a compiler can warn when a level is added. kError leaves the
// switch for the last return, which also reports a value outside the enum as an error.
std::uint8_t Level(DiagnosticLevel level) {
  switch (level) {
    case DiagnosticLevel::kOk:
      return diagnostic_msgs::DiagnosticStatus::OK;
    case DiagnosticLevel::kWarn:
      return diagnostic_msgs::DiagnosticStatus::WARN;
    case DiagnosticLevel::kError:
      break;
  }
  return diagnostic_msgs::DiagnosticStatus::ERROR;
}

// A service that answers with the outcome of one of the worker's commands.
template <typename Service, typename Handler>
ros::ServiceServer Offer(ros::NodeHandle& node, const std::string& name, Handler handler) {
  // The request and response types are spelled out because they cannot be deduced from a lambda.
  // The lambda holds its own copies of the handler and the name, since it runs long after this
  // function has returned.
  return node.advertiseService<typename Service::Request, typename Service::Response>(
      name,
      [handler, name](typename Service::Request& request, typename Service::Response& response) {
        handler(request, response);
        if (!response.success) ROS_WARN("~%s: %s", name.c_str(), response.message.c_str());
        // False would tell roscpp that the call itself failed, and the caller would lose the
        // response. A refused command therefore still returns true, with the reason in success and
        // message.
        return true;
      });
}

// The outcomes with more fields pass through here as their JobOutcome base; the handlers copy the
// rest themselves.
template <typename Response>
void Answer(Response& response, const JobOutcome& outcome) {
  response.success = outcome.success;
  response.message = outcome.message;
}

}  // namespace

// worker_ is the last member, so it is built after the publishers and the message that Record and
// Status use, and destroyed before them. Its clock is ROS time, so record stamps follow a
// simulated clock when the system runs on one.
RosNode::RosNode(ros::NodeHandle& node, ros::NodeHandle& privateNode, const NodeSettings& settings)
    : settings_(settings),
      diagnosticsName_(ros::this_node::getName() + ": force/torque controller"),
      worker_(settings, *this,
              [] { return static_cast<std::int64_t>(ros::Time::now().toNSec()); }) {
  wrench_ = privateNode.advertise<geometry_msgs::WrenchStamped>("wrench", kWrenchQueue);
  // The status changes seldom: a subscriber that comes later hears the one in force.
  status_ = privateNode.advertise<brellix_ros::RecordStatus>("status", 16, true);
  diagnostics_ = node.advertise<diagnostic_msgs::DiagnosticArray>("/diagnostics", 16);
  // Set once here; Record changes only the stamp and the six values.
  message_.header.frame_id = settings_.frameId;

  using std_srvs::Trigger;
  StreamWorker& w = worker_;
  services_.push_back(Offer<Trigger>(privateNode, "bias",
                                     [&w](auto&, auto& response) { Answer(response, w.Bias()); }));
  services_.push_back(Offer<Trigger>(
      privateNode, "unbias", [&w](auto&, auto& response) { Answer(response, w.UnBias()); }));
  services_.push_back(Offer<Trigger>(
      privateNode, "restart", [&w](auto&, auto& response) { Answer(response, w.Restart()); }));
  services_.push_back(Offer<Trigger>(privateNode, "clear_peaks", [&w](auto&, auto& response) {
    Answer(response, w.ClearPeaks());
  }));
  services_.push_back(
      Offer<brellix_ros::ReadPeaks>(privateNode, "read_peaks", [&w](auto&, auto& response) {
        const PeakOutcome peaks = w.ReadPeaks();
        Answer(response, peaks);
        // After a failure both wrenches keep the zeros of a new response, so a caller has to look
        // at success before using them.
        if (!peaks.success) return;
        Put(response.minimum, peaks.minimum);
        Put(response.maximum, peaks.maximum);
      }));
  services_.push_back(Offer<brellix_ros::SetToolFrame>(
      privateNode, "set_tool_frame", [&w](auto& request, auto& response) {
        const FrameOutcome frame = w.SetToolFrame(request.frame);
        Answer(response, frame);
        response.frame_name = frame.frameName;
      }));
  services_.push_back(Offer<brellix_ros::SetSampleFrequency>(
      privateNode, "set_sample_frequency", [&w](auto& request, auto& response) {
        const FrequencyOutcome frequency = w.SetSampleFrequency(request.frequency);
        Answer(response, frequency);
        // The response field is 16 bits wide, so the worker's int is narrowed here.
        response.frequency = static_cast<std::int16_t>(frequency.frequency);
      }));

  // A wall timer keeps the reports coming once a second even when simulated ROS time is paused.
  diagnosticsTimer_ = node.createWallTimer(
      ros::WallDuration(1.0), [this](const ros::WallTimerEvent&) { PublishDiagnostics(); });
}

// Covers leaving by an exception. After an ordinary exit Stop has already run once, so the worker
// has to bear a second call.
RosNode::~RosNode() {
  Stop();
}

void RosNode::Start() {
  worker_.Start();
}

void RosNode::Stop() {
  diagnosticsTimer_.stop();
  worker_.Stop();
}

// No lock is needed for message_, as after construction only the stream thread uses it. An axis
// that is not sent goes out as not a number, which a subscriber cannot mistake for a load of zero.
void RosNode::Record(const WrenchSample& sample) {
  message_.header.stamp = Stamp(sample.stampNs);
  message_.wrench.force.x = sample.force[0];
  message_.wrench.force.y = sample.force[1];
  message_.wrench.force.z = sample.force[2];
  message_.wrench.torque.x = sample.torque[0];
  message_.wrench.torque.y = sample.torque[1];
  message_.wrench.torque.z = sample.torque[2];
  wrench_.publish(message_);
}

void RosNode::Status(std::int32_t code, const std::string& message, std::int64_t stampNs) {
  brellix_ros::RecordStatus status;
  status.header.stamp = Stamp(stampNs);
  status.header.frame_id = settings_.frameId;
  status.code = code;
  status.message = message;
  status_.publish(status);
  // The return to code 0 is published like any other change, but not logged.
  if (code != 0) ROS_WARN("%s", message.c_str());
}

void RosNode::PublishDiagnostics() {
  const StreamCounts counts = worker_.Counts();
  // The first report has no earlier snapshot, so Describe gets null; later ones get the snapshot
  // of the report before.
  const DiagnosticReport report =
      Describe(worker_.Settings(), counts, lastCounts_ ? &*lastCounts_ : nullptr);
  // Must follow Describe, which was handed a pointer to the old value. Keeping the very snapshot
  // just reported makes the intervals join: with 1000, then 2000, then 2900 records, the steps are
  // 1000 and 900, and none is counted twice or missed.
  lastCounts_ = counts;

  diagnostic_msgs::DiagnosticStatus status;
  status.level = Level(report.level);
  status.name = diagnosticsName_;
  status.message = report.message;
  status.hardware_id = report.hardwareId;
  for (const auto& [key, value] : report.values) {
    diagnostic_msgs::KeyValue pair;
    pair.key = key;
    pair.value = value;
    status.values.push_back(pair);
  }
  diagnostic_msgs::DiagnosticArray array;
  array.header.stamp = ros::Time::now();
  array.status.push_back(status);
  diagnostics_.publish(array);
}

}  // namespace brellix::node
