// Kept apart from the termios code: <asm/termbits.h> and <termios.h> cannot
// be included together.
#include "trovik/serial/line_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace trovik {

bool Set_Line_Speed(int fd, int speed)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = static_cast<speed_t>(speed);
    tio.c_ospeed = static_cast<speed_t>(speed);
    return ioctl(fd, TCSETS2, &tio) == 0;
}

int Get_Line_Speed(int fd)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return kNoLineSpeed;
    return static_cast<int>(tio.c_ospeed);
}

}  // namespace trovik
