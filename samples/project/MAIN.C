#include <stdio.h>
#include "tally.h"

/* Reads words from standard input and prints each with how often it came. */
int main(void)
{
    char word[TALLY_WORD];
    struct tally t;

    tally_init(&t);
    while (scanf("%31s", word) == 1)
        tally_add(&t, word);
    tally_print(&t, stdout);
    return 0;
}
