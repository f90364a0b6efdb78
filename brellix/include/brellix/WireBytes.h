#pragma once

// The bytes of the controller's serial protocol that have a meaning of their own.
namespace brellix::wire {
inline constexpr char kAck = 6;
inline constexpr char kNak = 21;
inline constexpr char kCr = 13;
inline constexpr char kLf = 10;
inline constexpr char kCtrlT = 20;  // request one data record
inline constexpr char kCtrlW = 23;  // restart the controller
inline constexpr char kPrompt = '>';
}  // namespace brellix::wire
