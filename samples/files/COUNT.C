#include <stdio.h>

/* Counts the lines, words and characters of standard input. */
int main(void)
{
    long lines = 0, words = 0, chars = 0;
    int c, in_word = 0;

    while ((c = getchar()) != EOF) {
        chars++;
        if (c == '\n')
            lines++;
        if (c == ' ' || c == '\t' || c == '\n') {
            in_word = 0;
        } else if (!in_word) {
            in_word = 1;
            words++;
        }
    }
    printf("%ld lines, %ld words, %ld characters\n", lines, words, chars);
    return 0;
}
