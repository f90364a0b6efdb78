// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
#pragma once

#include <ros/node_handle.h>

#include "NodeSettings.h"

namespace brellix::node {

// The node's settings from its private parameters (~port, ~frame_id, ~rate, ~units,
// ~tool_frame, ~bias_on_start, ~data_mode, ~port_options, ~reconnect_interval,
// ~command_log), checked; a parameter of the wrong type or value is a SettingError that names it.
NodeSettings ReadSettings(const ros::NodeHandle& privateNode);

}  // namespace brellix::node
