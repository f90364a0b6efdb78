# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
"""One case of the Python rows of the benchmark: the brellix module, or a loop on pyserial (the
serial library Python users know, python3-serial) doing what a user of it would write for the
same records, against brellix-sim on the pseudo-terminal given. Prints one line of JSON: the
wall and CPU seconds per operation of the measured loop (the open and the set-up excluded).

    peers.py CASE DEVICE COUNT

Every case reads the values of what it receives, as a script that uses them must: the module
through its accessors or its arrays, pyserial by splitting and converting the bytes."""

import json
import struct
import sys
import time

# The query "ZC" answers with the start-up buffer the simulator was given.
COMMAND = "ZC"


def module(device, setup):
    import brellix
    c = brellix.Controller()
    c.OpenPort(device, "115200,n,8,1")
    setup(c)
    return c


def values(c):
    return (c.QueryErrorCode(), c.Fx(), c.Fy(), c.Fz(), c.Tx(), c.Ty(), c.Tz())


def stream_format(binary):
    def setup(c):
        c.SampleFrequency = 10000
        c.lfEnabled = True
        c.DataMode = 1 if binary else 0
        c.DataType = 2
        c.checkSum = binary
        c.EnableAxes("FX FY FZ TX TY TZ")
        c.StartStreaming()
        c.ReadStreaming()  # the stream is running
    return setup


def pyserial(device, commands=()):
    import serial
    port = serial.Serial(device, 115200, timeout=1)
    for command in commands:
        port.write(command.encode() + b"\r")
        if not port.read_until(b">").endswith(b">"):
            raise SystemExit(f"no answer to {command}")
    return port


def fields(line):
    return [int(field) for field in line.split(b",")]


# Each case: a set-up that returns what the loop needs, and one operation of the loop.
def module_record(device):
    c = module(device, lambda c: None)
    def op():
        c.QuickData()
        return values(c)
    return op


def pyserial_record(device):
    port = pyserial(device)
    def op():
        port.write(b"\x14")
        reply = port.read_until(b">")
        return fields(reply[:reply.index(b"\r")])
    return op


def module_command(device):
    c = module(device, lambda c: None)
    return lambda: c.SendCommand(COMMAND)


def pyserial_command(device):
    port = pyserial(device)
    def op():
        port.write(COMMAND.encode() + b"\r")
        return port.read_until(b">")
    return op


def module_stream(binary):
    def case(device):
        c = module(device, stream_format(binary))
        def op():
            c.ReadStreaming()
            return values(c)
        return op
    return case


def pyserial_binary_stream(device):
    port = pyserial(device, ["CDB", "CDE"])
    port.write(b"QS\r")
    port.read(5)
    record = struct.Struct(">B6hB")
    def op():
        rec = port.read(14)
        if sum(rec[:13]) & 0xFF != rec[13]:
            raise SystemExit("a checksum did not add up")
        return record.unpack(rec)
    return op


def pyserial_ascii_stream(device):
    port = pyserial(device, ["CL1"])
    port.write(b"QS\r")
    port.read(7)
    def op():
        return fields(port.readline())
    return op


CASES = {
    "module/ASCII record": (module_record, False),
    "pyserial/ASCII record": (pyserial_record, False),
    "module/command": (module_command, False),
    "pyserial/command": (pyserial_command, False),
    "module/binary stream": (module_stream(True), False),
    "pyserial/binary stream": (pyserial_binary_stream, False),
    "module/ASCII stream": (module_stream(False), False),
    "pyserial/ASCII stream": (pyserial_ascii_stream, False),
}


# How many records one array read asks for: a script reads a stream in pieces of some
# thousands and works on each.
PIECE = 10000


def bulk(kind):
    """The module's array reads of the binary stream: one call gives many records."""
    def case(device, count):
        c = module(device, stream_format(True))
        read = c.read_calibrated if kind == "read_calibrated" else c.read_records
        # The stream running at its pace first, as the C++ loop beside it is measured.
        for _ in range(10):
            c.read_records(PIECE)
        start = time.perf_counter(), time.process_time()
        if kind != "stream_records":
            got = 0
            while got < count:
                got += len(read(min(PIECE, count - got)))
        else:
            got = 0
            for block in c.stream_records():
                got += len(block)
                if got >= count:
                    break
        return start, got
    return case


BULK = {
    "module/read_records": bulk("read_records"),
    "module/read_calibrated": bulk("read_calibrated"),
    "module/stream_records": bulk("stream_records"),
}


def main():
    name, device, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if name in BULK:
        (wall, cpu), done = BULK[name](device, count)
    else:
        op = CASES[name][0](device)
        op()  # the first one after the set-up
        wall, cpu = time.perf_counter(), time.process_time()
        for _ in range(count):
            op()
        done = count
    print(json.dumps({"wall": (time.perf_counter() - wall) / done,
                      "cpu": (time.process_time() - cpu) / done, "ops": done}))


if __name__ == "__main__":
    main()
