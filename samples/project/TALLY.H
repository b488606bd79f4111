#ifndef TALLY_H
#define TALLY_H

#include <stdio.h>

#define TALLY_WORD 32
#define TALLY_MAX 500

/* A table of distinct words and their counts. */
struct tally {
    char words[TALLY_MAX][TALLY_WORD];
    int counts[TALLY_MAX];
    int used;
};

void tally_init(struct tally *t);
void tally_add(struct tally *t, const char *word);
void tally_print(const struct tally *t, FILE *out);

#endif
