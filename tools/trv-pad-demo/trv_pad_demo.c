/* trv-pad-demo: reads what the customer keys on the sign pad through
 * libtrovik.so, as a point-of-sale program written in C would.
 *
 *   trv-pad-demo [wait_seconds] [prompt]
 *
 * The library finds TrovikCfg.ini (SIGN_PORT, and [Ports] COM<n>=<device>)
 * beside libtrovik.so.  Prints the result code and the keyed characters. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "trovik.h"

int main(int argc, char** argv)
{
    char output[2048];
    int wait_seconds = argc > 1 ? atoi(argv[1]) : 30;
    int rc;

    memset(output, 0, sizeof output);
    if (argc > 2)
        rc = trv_PAD_DispMsg(output, wait_seconds, argv[2]);
    else
        rc = trv_PAD(output, wait_seconds);
    printf("rc=%d\n", rc);
    if (rc == 1)
        printf("keyed=%s\n", output);
    return rc == 1 ? 0 : 1;
}
