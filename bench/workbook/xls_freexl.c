/* xls_freexl FILE [RUNS]
 * Opens the XLS workbook with FreeXL and reads the value of every cell of
 * the first worksheet; prints the best wall time of RUNS runs in
 * milliseconds and the cell count. */
#include <freexl.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* A monotonic clock is not moved by changes of the system time, so the difference of two calls is
   a duration. 2 s and 500,000,000 ns give 2500 ms. */
static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: xls_freexl FILE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 5;
    /* Larger than any real run, so the first run replaces it. */
    double best = 1e300;
    unsigned long cells = 0, sum = 0;
    for (int run = 0; run < runs; ++run) {
        /* The span covers opening, reading and closing, since each run opens the file anew. */
        double t0 = now_ms();
        const void *handle;
        if (freexl_open(argv[1], &handle) != FREEXL_OK) {
            fprintf(stderr, "freexl_open failed\n");
            return 1;
        }
        unsigned int rows;
        unsigned short cols;
        if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
            fprintf(stderr, "freexl: no worksheet\n");
            return 1;
        }
        /* Both totals start over in each run, so the printed ones belong to the last run and are
           not multiplied by RUNS. */
        cells = 0;
        sum = 0;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                /* A cell that cannot be read is passed over and does not count. */
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                switch (v.type) {
                /* Numbers add their value and texts their length, so the checksum depends on what
                   was read from the cells. */
                case FREEXL_CELL_INT: sum += (unsigned long)v.value.int_value; break;
                case FREEXL_CELL_DOUBLE: sum += (unsigned long)v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: sum += strlen(v.value.text_value); break;
                default: break;
                }
                /* Empty cells are read too but are not counted. */
                if (v.type != FREEXL_CELL_NULL)
                    ++cells;
            }
        }
        freexl_close(handle);
        double ms = now_ms() - t0;
        if (ms < best)
            best = ms;
    }
    printf("%.1f ms %lu cells checksum %lu\n", best, cells, sum);
    return 0;
}
