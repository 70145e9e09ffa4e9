/* trv-pos-demo: opens the terminal and runs a credit approval through
 * libtrovik.so, as a point-of-sale program written in C would.
 *
 *   trv-pos-demo <terminal id (8 digits)> <card field> <amount>
 *
 * The library finds TrovikCfg.ini and TrovikKeys.ini beside libtrovik.so.
 * Prints each result code and output text. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "trovik.h"

/* Writes text into the request at pos, padded with blanks to width. */
static void put(char* request, int pos, int width, const char* text)
{
    int n = (int)strlen(text);
    memset(request + pos, ' ', (size_t)width);
    memcpy(request + pos, text, (size_t)(n < width ? n : width));
}

int main(int argc, char** argv)
{
    char request[256], output[2048];
    int rc;

    if (argc < 4 || strlen(argv[1]) != 8) {
        fprintf(stderr, "usage: trv-pos-demo <terminal id> <card field> <amount>\n");
        return 2;
    }

    /* Terminal start: "020090", terminal ID, the 10-digit business number. */
    memset(request, 0, sizeof request);
    snprintf(request, sizeof request, "020090%s0000123456", argv[1]);
    memset(output, 0, sizeof output);
    rc = trv_POS(request, output);
    printf("start rc=%d\nstart output=[%s]\n", rc, output);
    if (rc != 1)
        return 1;

    /* Credit approval "020010": 133 characters. */
    memset(request, ' ', 133);
    request[133] = '\0';
    memcpy(request, "020010", 6);
    put(request, 6, 8, argv[1]);
    put(request, 14, 4, "0000");
    put(request, 18, 38, argv[2]);
    put(request, 56, 2, "00");
    {
        char amount[16];
        snprintf(amount, sizeof amount, "%012ld", atol(argv[3]));
        put(request, 58, 12, amount);
    }
    put(request, 70, 12, "000000000000");
    put(request, 82, 12, "000000000000");
    put(request, 114, 2, "00");
    memset(output, 0, sizeof output);
    rc = trv_POS(request, output);
    printf("credit rc=%d\ncredit output=[%s]\n", rc, output);
    return rc == 1 || rc == 2 ? 0 : 1;
}
