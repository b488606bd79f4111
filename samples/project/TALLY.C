#include <string.h>
#include "tally.h"

/* Empties the table. */
void tally_init(struct tally *t)
{
    t->used = 0;
}

/* Counts one more of the word; a new word takes the next free slot, and words
   beyond the table's capacity are not counted. */
void tally_add(struct tally *t, const char *word)
{
    int i;

    for (i = 0; i < t->used; i++) {
        if (strcmp(t->words[i], word) == 0) {
            t->counts[i]++;
            return;
        }
    }
    if (t->used == TALLY_MAX)
        return;
    strncpy(t->words[t->used], word, TALLY_WORD - 1);
    t->words[t->used][TALLY_WORD - 1] = '\0';
    t->counts[t->used] = 1;
    t->used++;
}

/* Prints every word with its count, in the order they first came. */
void tally_print(const struct tally *t, FILE *out)
{
    int i;

    for (i = 0; i < t->used; i++)
        fprintf(out, "%6d  %s\n", t->counts[i], t->words[i]);
}
