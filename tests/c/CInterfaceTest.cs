// SPDX-License-Identifier: Apache-2.0
// SPDX-FileCopyrightText: 2026-2027 The Brellix authors
// The C interface from C# through P/Invoke, as a .NET host calls brellix-c: the declarations a
// host writes from the header, a small class that turns a status into an exception, and a
// session with the simulated controller inside the library.
//
//   mono CInterfaceTest.exe      (libbrellix-c.so or brellix-c.dll on the library path)
using System;
using System.Runtime.InteropServices;
using System.Text;

static class Native {
  const string Library = "brellix-c";

  [DllImport(Library)] public static extern uint brellix_controller_create(uint flags, out IntPtr controller);
  [DllImport(Library)] public static extern void brellix_controller_destroy(IntPtr controller);
  [DllImport(Library)] public static extern uint brellix_open(IntPtr controller, string port, string options);
  [DllImport(Library)] public static extern uint brellix_last_error_text(IntPtr controller, int which,
      StringBuilder buffer, UIntPtr size, out UIntPtr needed);
  [DllImport(Library)] public static extern uint brellix_read_calibrated(IntPtr controller,
      [Out] double[] values, out int statusCode);
  [DllImport(Library)] public static extern uint brellix_bias(IntPtr controller);
  [DllImport(Library)] public static extern uint brellix_stream_start(IntPtr controller);
  [DllImport(Library)] public static extern uint brellix_stream_read(IntPtr controller,
      [Out] int[] records, UIntPtr count, out UIntPtr read);
  [DllImport(Library)] public static extern uint brellix_stream_stop(IntPtr controller);
  [DllImport(Library)] public static extern uint brellix_send_command(IntPtr controller, string command,
      double timeout, StringBuilder reply, UIntPtr size, out UIntPtr needed);
}

class BrellixException : Exception {
  public readonly uint Number;
  public BrellixException(uint number, string message) : base(message) { Number = number; }
}

// One controller; every failed call raises a BrellixException with the library's message.
sealed class Controller : IDisposable {
  public const uint VirtualClock = 1;
  public const uint CommandNotAllowed = 0x800409A9;
  const int Message = 2;
  IntPtr handle;

  public Controller(uint flags) {
    uint status = Native.brellix_controller_create(flags, out handle);
    if (status != 0) throw new BrellixException(status, "the controller was not created");
  }

  void Check(uint status) {
    if (status == 0) return;
    UIntPtr needed;
    Native.brellix_last_error_text(handle, Message, null, UIntPtr.Zero, out needed);
    var text = new StringBuilder((int)needed.ToUInt64());
    Native.brellix_last_error_text(handle, Message, text, needed, out needed);
    throw new BrellixException(status, text.ToString());
  }

  public void Open(string port) { Check(Native.brellix_open(handle, port, null)); }
  public double[] ReadCalibrated() {
    var values = new double[6];
    int statusCode;
    Check(Native.brellix_read_calibrated(handle, values, out statusCode));
    return values;
  }
  public void Bias() { Check(Native.brellix_bias(handle)); }
  public int[] Stream(int count) {
    var records = new int[7 * count];
    UIntPtr read;
    Check(Native.brellix_stream_start(handle));
    Check(Native.brellix_stream_read(handle, records, (UIntPtr)count, out read));
    Check(Native.brellix_stream_stop(handle));
    if ((int)read.ToUInt64() != count) throw new Exception("the stream stopped early");
    return records;
  }
  public string SendCommand(string command) {
    var reply = new StringBuilder(256);
    UIntPtr needed;
    Check(Native.brellix_send_command(handle, command, 0.0, reply, (UIntPtr)reply.Capacity, out needed));
    return reply.ToString();
  }
  public void Dispose() {
    if (handle != IntPtr.Zero) Native.brellix_controller_destroy(handle);
    handle = IntPtr.Zero;
  }
}

static class Program {
  static int failures = 0;

  static void Expect(bool condition, string what) {
    if (condition) return;
    Console.Error.WriteLine("FAILED: " + what);
    ++failures;
  }

  static int Main() {
    double[] load = { 1.5, -2.25, 10.0, 0.125, -0.05, 0.02 };
    using (var c = new Controller(Controller.VirtualClock)) {
      c.Open("sim:");

      double[] values = c.ReadCalibrated();
      for (int i = 0; i < 6; ++i)
        Expect(Math.Abs(values[i] - load[i]) < 1e-9, "axis " + i + " reads " + values[i] + ", not " + load[i]);

      c.Bias();
      values = c.ReadCalibrated();
      for (int i = 0; i < 6; ++i) Expect(values[i] == 0.0, "biased axis " + i + " reads " + values[i]);

      int[] records = c.Stream(100);
      for (int r = 0; r < 100; ++r)
        for (int i = 1; i < 7; ++i) Expect(records[7 * r + i] == 0, "record " + r + " axis " + i + " is not biased");

      try {
        c.SendCommand("QS");
        Expect(false, "QS was not refused");
      } catch (BrellixException e) {
        Expect(e.Number == Controller.CommandNotAllowed, "QS refused with " + e.Number.ToString("X8"));
        Expect(e.Message == "The commands 'QS' and '^T'(ascii 20) are not allowed by this method.",
               "QS refused with the message: " + e.Message);
      }
      Expect(c.SendCommand("SF").Contains("100"), "SF gave no sample frequency");
    }
    if (failures != 0) return 1;
    Console.WriteLine("C# through P/Invoke: passed");
    return 0;
  }
}
