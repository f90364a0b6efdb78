// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// brellix_ros_node: one force/torque sensor controller on the robot's ROS network.
//
//   rosrun brellix_ros brellix_ros_node _port:=/dev/ttyUSB0 [_rate:=1000] [_units:=counts] ...
//
// Ctrl-C, SIGTERM (roslaunch's second request) and `rosnode kill` end the stream with "QR"
// before the node goes, so the controller is left answering commands.
#include <ros/ros.h>
#include <signal.h>

#include <exception>

#include "RosNode.h"
#include "RosParameters.h"
#include "SimPorts.h"

namespace {

// What roscpp's own Ctrl-C handler does: ask for the shutdown, which the node then carries out
// on its own threads.
void RequestShutdown(int) {
  ros::requestShutdown();
}

void HandleSignals() {
  struct sigaction action {};
  action.sa_handler = RequestShutdown;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ros::init(argc, argv, "brellix_ros_node", ros::init_options::NoSigintHandler);
  HandleSignals();
  // Names "sim:..." open the simulated controller inside the node.
  brellix::node::RegisterSimPorts();
  ros::NodeHandle node;
  ros::NodeHandle privateNode("~");
  try {
    const brellix::node::NodeSettings settings = brellix::node::ReadSettings(privateNode);
    brellix::node::RosNode rosNode(node, privateNode, settings);
    // Services wait for the stream thread; two threads keep the diagnostics going meanwhile.
    ros::AsyncSpinner spinner(2);
    spinner.start();
    rosNode.Start();
    ROS_INFO("streaming from %s", settings.port.c_str());
    ros::waitForShutdown();
    rosNode.Stop();
    spinner.stop();
  } catch (const brellix::node::SettingError& e) {
    ROS_FATAL("%s", e.what());
    return 2;
  } catch (const std::exception& e) {
    ROS_FATAL("%s", e.what());
    return 1;
  }
  return 0;
}
