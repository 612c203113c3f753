/*
 * Sets and reads a line's speed as a plain number; both functions start from the current settings
 * and return false when an ioctl fails.
 */
#include "linkset/serial/custom_baud.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace linkset {

bool SetCustomBaud(int fd, std::uint32_t baudRate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    // BOTHER in place of a B-constant makes the kernel take the rate from c_ospeed, and its copy
    // shifted by IBSHIFT does the same for c_ispeed.
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = baudRate;
    tio.c_ospeed = baudRate;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

bool ReadCustomBaud(int fd, std::uint32_t& baudRate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) {
        return false;
    }
    baudRate = tio.c_ospeed;
    return true;
}

}  // namespace linkset
