# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""brellix_ros_node against brellix-sim through a real roscore: what ~wrench carries, the bias
service, the rate and that nothing is lost, a rosbag of the stream, the diagnostics when the
controller goes away and comes back, the end of the stream, and several controllers at once."""

import os
import subprocess
import time

import pytest
import rospy
from diagnostic_msgs.msg import DiagnosticArray
from geometry_msgs.msg import WrenchStamped
from std_srvs.srv import Trigger

from conftest import (BRELLIX, LINE_BYTES_PER_SECOND, command_log_sent, diagnostics_of, end,
                      end_with_the_tests, values, wait_for)

LOAD = (3.0, -4.5, 25.0, 0.5, -0.25, 0.125)  # N and N-m
LBF = 4.4482216152605


def load_option(load):
    return ["--load", ":".join("%g" % v for v in load)]


def wrench_values(message):
    w = message.wrench
    return (w.force.x, w.force.y, w.force.z, w.torque.x, w.torque.y, w.torque.z)


def wait_for_status(messages, node, level, seconds=20):
    def found():
        for message in reversed(messages.all()):
            status = diagnostics_of(node, message)
            if status is not None:
                return status if status.level == level else None
        return None
    return wait_for(found, seconds, "diagnostics level %d of %s" % (level, node.name))


def in_lbf(sim):
    """Stores the factory calibration of the simulated transducer (40 counts per N, 1000 per
    N-m) for its active frame in lbf and lbf-in: the same transducer, other units."""
    result = subprocess.run(
        [BRELLIX, "--port", sim.port, "calibration", "set-info", "--force-units", "lbf",
         "--distance-units", "in", "--counts-per-force", repr(40 * LBF),
         "--counts-per-torque", repr(1000 * LBF * 0.0254), "--serial", "FT0042"],
        capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
    assert result.returncode == 0, result.stderr.decode()


@pytest.mark.parametrize("tcp", [False, True], ids=["pty", "tcp"])
@pytest.mark.parametrize("unit", ["N", "lbf"])
def test_the_wrench_is_the_load_in_newtons(simulator, nodes, subscribe, tcp, unit):
    sim = simulator(*load_option(LOAD), tcp=tcp)
    if unit == "lbf":
        in_lbf(sim)
    node = nodes("load", sim.port, rate=200, frame_id="tool0")
    wrench = subscribe(node.topic("wrench"), WrenchStamped)
    diag = subscribe("/diagnostics", DiagnosticArray)
    got = wrench.wait(20)
    for message in got:
        assert message.header.frame_id == "tool0"
        for value, expected in zip(wrench_values(message), LOAD):
            # The controller keeps counts per unit to a few decimals: so far the value is exact.
            assert value == pytest.approx(expected, rel=1e-5, abs=1e-9), node.output()
    status = wait_for_status(diag, node, 0)
    assert values(status)["Calibration"].endswith(
        "counts per %s" % ("N-m" if unit == "N" else "lbf-in"))


def test_bias_zeroes_the_next_messages(simulator, nodes, subscribe):
    sim = simulator(*load_option(LOAD))
    node = nodes("bias", sim.port, rate=200)
    wrench = subscribe(node.topic("wrench"), WrenchStamped)
    wrench.wait(10)
    rospy.wait_for_service(node.topic("bias"), timeout=10)
    answer = rospy.ServiceProxy(node.topic("bias"), Trigger)()
    assert answer.success, answer.message
    after = rospy.Time.now()
    zeroed = wrench.wait(20, where=lambda m: m.header.stamp > after)
    assert all(v == 0.0 for m in zeroed for v in wrench_values(m))
    unbiased = rospy.ServiceProxy(node.topic("unbias"), Trigger)()
    assert unbiased.success, unbiased.message


def consecutive(messages):
    """The sequence numbers that are missing between the first and the last message."""
    seqs = [m.header.seq for m in messages]
    return [b for a, b in zip(seqs, seqs[1:]) if b != a + 1]


@pytest.mark.parametrize("rate,expected", [
    (100, 100.0),
    # The highest rate binary records reach: 14-byte records (six axes, a checksum) filling the
    # line; the sample frequency is above it.
    (10000, LINE_BYTES_PER_SECOND / 14),
], ids=["100", "line-rate"])
def test_the_rate_is_the_controllers_with_no_message_lost(simulator, nodes, subscribe, rate,
                                                          expected):
    sim = simulator(*load_option(LOAD))
    node = nodes("rate", sim.port, rate=rate)
    wrench = subscribe(node.topic("wrench"), WrenchStamped)
    wrench.wait(10)
    # A subscriber that takes nothing: its queue fills, and the node must not wait for it.
    stalled = subprocess.Popen(["rostopic", "echo", node.topic("wrench")],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, preexec_fn=end_with_the_tests)
    try:
        start = wrench.all()[-1].header.stamp
        wrench.wait(1, seconds=40, where=lambda m: (m.header.stamp - start).to_sec() >= 10.5)
        # Ten seconds of the controller's records, by the host's time of their arrival.
        window = [m for m in wrench.all() if 0.5 <= (m.header.stamp - start).to_sec() <= 10.5]
    finally:
        stalled.kill()
        stalled.wait()
    assert consecutive(wrench.all()) == [], "messages lost between sequence numbers"
    span = (window[-1].header.stamp - window[0].header.stamp).to_sec()
    measured = (len(window) - 1) / span
    assert measured == pytest.approx(expected, rel=0.01), (len(window), span)


def test_a_rosbag_of_10_seconds_plays_back_every_message(simulator, ros_env, subscribe, tmp_path):
    sim = simulator(*load_option(LOAD))
    bag = tmp_path / "run"
    # The one-controller launch file with a recording beside it; roslaunch ends with the recording.
    launched = subprocess.run(
        ["roslaunch", "--wait", "brellix_ros", "brellix_record.launch", "port:=" + sim.port,
         "bag:=" + str(bag), "duration:=10", "rate:=500"],
        env=ros_env, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    assert (tmp_path / "run.bag").exists(), launched.stdout.decode() + launched.stderr.decode()

    import rosbag
    with rosbag.Bag(str(tmp_path / "run.bag")) as recorded:
        messages = [m for _, m, _ in recorded.read_messages(topics=["/ft_sensor/wrench"])]
    assert len(messages) > 0
    assert consecutive(messages) == [], "the recording lost messages"
    span = (messages[-1].header.stamp - messages[0].header.stamp).to_sec()
    assert (len(messages) - 1) / span == pytest.approx(500, rel=0.01)

    replayed = subscribe("/replay/wrench", WrenchStamped)
    played = subprocess.run(
        ["rosbag", "play", "--wait-for-subscribers", "-q", str(tmp_path / "run.bag"),
         "--topics", "/ft_sensor/wrench", "/ft_sensor/wrench:=/replay/wrench"],
        env=ros_env, capture_output=True, timeout=120, stdin=subprocess.DEVNULL)
    assert played.returncode == 0, played.stderr.decode()
    wait_for(lambda: len(replayed.all()) >= len(messages), 10, "every message played back")
    time.sleep(0.5)
    assert len(replayed.all()) == len(messages)
    assert [m.header.seq for m in replayed.all()] == [m.header.seq for m in messages]


@pytest.mark.parametrize("tcp", [False, True], ids=["pty", "tcp"])
def test_diagnostics_error_while_the_controller_is_gone(simulator, nodes, subscribe, tmp_path,
                                                        tcp):
    link = str(tmp_path / "controller")
    if tcp:
        sim = simulator(tcp=True)
        port = sim.port
        again = ["--tcp", port[len("tcp://"):]]
    else:
        sim = simulator("--link", link)
        port = link
        again = ["--pty", "--link", link]
    node = nodes("gone", port, rate=100, reconnect_interval=0.5)
    diag = subscribe("/diagnostics", DiagnosticArray)
    wait_for_status(diag, node, 0)
    sim.process.kill()
    sim.process.wait()
    error = wait_for_status(diag, node, 2)
    assert "lost" in error.message or "cannot reach" in error.message, error.message
    # The same controller comes back where it was: the same device name, the same TCP port.
    back = subprocess.Popen([os.environ.get("BRELLIX_SIM", "brellix-sim"), *again],
                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=end_with_the_tests)
    try:
        ok = wait_for_status(diag, node, 0, seconds=30)
        assert int(values(ok)["Reconnections"]) >= 1
    finally:
        back.stdin.close()  # how brellix-sim is told to end
        end(back)


@pytest.mark.parametrize("how", ["ctrl-c", "rosnode kill"])
def test_the_stream_ends_with_QR(simulator, nodes, subscribe, ros_env, tmp_path, how):
    sim = simulator(*load_option(LOAD))
    log = tmp_path / "sent.txt"
    node = nodes("end", sim.port, rate=200, command_log=str(log))
    wrench = subscribe(node.topic("wrench"), WrenchStamped)
    wrench.wait(10)
    if how == "ctrl-c":
        node.interrupt()
    else:
        subprocess.run(["rosnode", "kill", node.name], env=ros_env, capture_output=True,
                       timeout=30, stdin=subprocess.DEVNULL)
    assert node.wait(15) == 0, node.output()
    sent = command_log_sent(log)
    assert "QS<CR>" in sent
    assert sent[-1] == "QR<CR>", sent[-5:]


def test_several_controllers_in_their_namespaces(simulator, ros_env, subscribe):
    left = simulator(*load_option(LOAD))
    right_load = (-1.0, 2.0, -3.0, 0.0, 0.25, -0.5)
    right = simulator(*load_option(right_load), tcp=True)
    left_wrench = subscribe("/left/ft_sensor/wrench", WrenchStamped)
    right_wrench = subscribe("/right/ft_sensor/wrench", WrenchStamped)
    launch = subprocess.Popen(
        ["roslaunch", "--wait", "brellix_ros", "brellix_several.launch", "left_port:=" + left.port,
         "right_port:=" + right.port, "rate:=100"],
        env=ros_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
        preexec_fn=end_with_the_tests)
    try:
        for messages, load, frame in ((left_wrench, LOAD, "left_ft_sensor"),
                                      (right_wrench, right_load, "right_ft_sensor")):
            got = messages.wait(10, seconds=40)
            assert got[-1].header.frame_id == frame
            assert wrench_values(got[-1]) == pytest.approx(load, abs=1e-9)
    finally:
        ended = end(launch, 30)
    assert ended == 0
