// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <geometry_msgs/WrenchStamped.h>
#include <ros/ros.h>

#include <optional>

#include "NodeSettings.h"
#include "StreamWorker.h"

namespace brellix::node {

// The ROS side of one controller: ~wrench, ~status and /diagnostics, the services, and the
// stream worker under them. Records are published on the stream thread, which roscpp allows:
// a publisher queues for every subscriber and drops the oldest for one that lags, so the
// stream never waits for a subscriber.
class RosNode : public RecordSink {
 public:
  RosNode(ros::NodeHandle& node, ros::NodeHandle& privateNode, const NodeSettings& settings);
  ~RosNode() override;

  void Start();
  // Ends the stream ("QR") and publishes a last report.
  void Stop();

  void Record(const WrenchSample& sample) override;
  void Status(std::int32_t code, const std::string& message, std::int64_t stampNs) override;

 private:
  void PublishDiagnostics();

  NodeSettings settings_;
  ros::Publisher wrench_;
  ros::Publisher status_;
  ros::Publisher diagnostics_;
  std::vector<ros::ServiceServer> services_;
  ros::WallTimer diagnosticsTimer_;
  std::string diagnosticsName_;
  geometry_msgs::WrenchStamped message_;    // the stream thread's, reused for every record
  std::optional<StreamCounts> lastCounts_;  // the timer's
  StreamWorker worker_;
};

}  // namespace brellix::node
