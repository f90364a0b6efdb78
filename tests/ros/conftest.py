# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""Runs brellix_ros_node end to end: a real roscore on a free loopback port, one brellix-sim per
controller (on a pseudo-terminal or through TCP), the node for each as a program, and rospy in
the test process to subscribe and call services.

The programs come from the environment that ctest sets: BRELLIX_ROS_NODE, BRELLIX_ROS_PREFIX
(the node's package as installed, in the build tree), BRELLIX_ROS_PYTHONPATH (its generated
messages), BRELLIX_SIM and BRELLIX_CLI.
"""

import importlib.util
import os
import pathlib
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pytest

PREFIX = pathlib.Path(os.environ.get("BRELLIX_ROS_PREFIX", "."))
NODE = os.environ.get("BRELLIX_ROS_NODE", "brellix_ros_node")
BRELLIX = os.environ.get("BRELLIX_CLI", "brellix")
sys.path.insert(0, os.environ.get("BRELLIX_ROS_PYTHONPATH", ""))

# brellix-sim as the command's tests start it.
_spec = importlib.util.spec_from_file_location(
    "cli_conftest", pathlib.Path(__file__).parent.parent / "cli" / "conftest.py")
_cli = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_cli)
Simulator = _cli.Simulator

# brellix-sim carries 11520 bytes a second, as a 115200-baud line does.
LINE_BYTES_PER_SECOND = 11520.0


def end_with_the_tests():
    """In the child, before it runs: a new session of its own, and SIGTERM when the test process
    ends, even by SIGKILL (a timed-out test). A node left behind keeps reopening its port, and a
    pseudo-terminal path that a later test's simulator gets again would then be locked."""
    os.setsid()
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def end(process, seconds=15):
    """Ctrl-C to a program's process group, and SIGKILL when it has not ended in time."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGINT)
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    return process.returncode


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("not within %s s: %s" % (seconds, what))


@pytest.fixture(scope="session")
def ros_env():
    """A roscore of the test run's own, on loopback; the environment that reaches it."""
    home = tempfile.mkdtemp(prefix="brellix-ros-")
    port = free_port()
    env = dict(os.environ)
    env.update({
        "ROS_MASTER_URI": "http://127.0.0.1:%d" % port,
        "ROS_IP": "127.0.0.1",
        "ROS_HOME": home,
        "ROS_LOG_DIR": os.path.join(home, "log"),
        "ROS_PACKAGE_PATH": str(PREFIX / "share"),
        "CMAKE_PREFIX_PATH": str(PREFIX),
        "PYTHONPATH": os.pathsep.join(
            p for p in [os.environ.get("BRELLIX_ROS_PYTHONPATH"), os.environ.get("PYTHONPATH")] if p),
        "LC_ALL": "C",
    })
    env.pop("ROS_HOSTNAME", None)
    env.pop("BRELLIX_PORT", None)
    log = open(os.path.join(home, "roscore.log"), "wb")
    core = subprocess.Popen(["roscore", "-p", str(port)], env=env, stdout=log, stderr=log,
                            stdin=subprocess.DEVNULL, preexec_fn=end_with_the_tests)
    os.environ.update({k: env[k] for k in ("ROS_MASTER_URI", "ROS_IP", "ROS_HOME", "ROS_LOG_DIR")})
    import rosgraph
    try:
        wait_for(lambda: core.poll() is not None or rosgraph.is_master_online(),
                 30, "roscore answers on port %d" % port)
        assert core.poll() is None, "roscore ended: " + open(log.name).read()
        import rospy
        rospy.init_node("brellix_test", anonymous=True, disable_signals=True)
        yield env
    finally:
        import rospy
        rospy.signal_shutdown("tests done")
        end(core)
        log.close()


class Node:
    """brellix_ros_node as a program, named /NAMESPACE/NAME, with private parameters."""

    def __init__(self, env, namespace, port, name="ft", **params):
        self.name = "/%s/%s" % (namespace, name)
        self.log_path = os.path.join(env["ROS_HOME"], "%s-%s.log" % (namespace, name))
        args = [NODE, "__name:=" + name, "__ns:=/" + namespace, "_port:=" + port]
        for key, value in params.items():
            if isinstance(value, bool):
                value = "true" if value else "false"
            args.append("_%s:=%s" % (key, value))
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(args, env=env, stdout=self.log, stderr=self.log,
                                        stdin=subprocess.DEVNULL, preexec_fn=end_with_the_tests)

    def topic(self, name):
        return self.name + "/" + name

    def output(self):
        return pathlib.Path(self.log_path).read_text(errors="replace")

    def interrupt(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)

    def wait(self, seconds=15):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        self.interrupt()
        if self.wait() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


@pytest.fixture
def nodes(ros_env):
    """A factory of nodes, each stopped with the test."""
    started = []

    def start(namespace, port, **params):
        node = Node(ros_env, namespace, port, **params)
        started.append(node)
        return node

    yield start
    for node in started:
        node.stop()


# A factory of brellix-sim processes with options, each stopped with the test.
simulator = _cli.simulator


class Messages:
    """Every message of one topic, as rospy delivers them, with waits for more."""

    def __init__(self, topic, message_type):
        import rospy
        self.lock = threading.Lock()
        self.items = []
        self.subscriber = rospy.Subscriber(topic, message_type, self._take, queue_size=100000,
                                           tcp_nodelay=True)

    def _take(self, message):
        with self.lock:
            self.items.append(message)

    def all(self):
        with self.lock:
            return list(self.items)

    def wait(self, count, seconds=20, where=lambda m: True):
        return wait_for(lambda: len([m for m in self.all() if where(m)]) >= count
                        and [m for m in self.all() if where(m)], seconds,
                        "%d messages on %s" % (count, self.subscriber.name))

    def close(self):
        self.subscriber.unregister()


@pytest.fixture
def subscribe(ros_env):
    opened = []

    def start(topic, message_type):
        m = Messages(topic, message_type)
        opened.append(m)
        return m

    yield start
    for m in opened:
        m.close()


def diagnostics_of(node, message):
    """The status of `node` in one /diagnostics message, or None."""
    for status in message.status:
        if status.name == node.name + ": force/torque controller":
            return status
    return None


def values(status):
    return {pair.key: pair.value for pair in status.values}


def command_log_sent(path):
    """What a ~command_log shows was sent, one entry per line."""
    sent = []
    for line in pathlib.Path(path).read_text(errors="replace").splitlines():
        fields = line.split(None, 2)
        if len(fields) == 3 and fields[1] == "->":
            sent.append(fields[2])
    return sent
