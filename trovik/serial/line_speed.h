// Line speeds outside the standard table (56000, 128000, the PCI divisors)
// set through the kernel's termios2 interface.
#pragma once

namespace trovik {

// Sets input and output speed of the tty; true on success.
bool Set_Line_Speed(int fd, int speed);
// Get_Line_Speed's answer when the speed cannot be read.
inline constexpr int kNoLineSpeed = -1;
// The output speed of the tty, or kNoLineSpeed.
int Get_Line_Speed(int fd);

}  // namespace trovik
