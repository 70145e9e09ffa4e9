// Line speeds outside the standard table (56000, 128000, the PCI divisors)
// set through the kernel's termios2 interface.
#pragma once

namespace trovik {

// Sets input and output speed of the tty; true on success.
bool Set_Line_Speed(int fd, int speed);
// The output speed of the tty, or -1.
int Get_Line_Speed(int fd);

}  // namespace trovik
